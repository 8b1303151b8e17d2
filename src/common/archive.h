// Binary archive value encodings of the .dvl format: little-endian int32, binary64, length-prefixed strings.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vornak {

// The one error an archive read throws; the document turns it into its message.
class ArchiveError : public std::runtime_error {
 public:
  enum class Kind { Truncated, Format };
  ArchiveError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

class ArchiveWriter {
 public:
  // With a sink, the bytes go out in pieces of a megabyte instead of collecting in memory; the sink
  // returns false on a failed write. Flush sends what is left.
  using Sink = std::function<bool(const char* data, size_t n)>;
  ArchiveWriter() = default;
  explicit ArchiveWriter(Sink sink) : sink_(std::move(sink)), chunk_(new char[kChunk]) {}
  bool Flush();
  bool ok() const { return ok_; }

  // Inline, since a large network is written a few bytes at a time, millions of times.
  void WriteInt32(int32_t v) { WriteBytes(&v, 4); }
  void WriteDouble(double v) { WriteBytes(&v, 8); }
  void WriteString(std::string_view s);
  void WriteBytes(const void* data, size_t n) {
    if (chunk_ && n <= kChunk - used_) {
      std::memcpy(chunk_.get() + used_, data, n);
      used_ += n;
      return;
    }
    WriteBytesSlowly(data, n);
  }
  // Without a sink: everything written so far.
  const std::string& bytes() const { return buf_; }
  std::string& bytes() { return buf_; }

 private:
  static constexpr size_t kChunk = size_t{1} << 20;
  void WriteBytesSlowly(const void* data, size_t n);
  std::string buf_;
  Sink sink_;
  std::unique_ptr<char[]> chunk_;  // with a sink: the piece being filled
  size_t used_ = 0;
  bool ok_ = true;
};

class ArchiveReader {
 public:
  explicit ArchiveReader(std::string_view data) : data_(data) {}

  int32_t ReadInt32();
  double ReadDouble();
  // Every stored form, the UTF-16 one included; UTF-16 text comes back as UTF-8.
  std::string ReadString();
  void ReadBytes(void* out, size_t n);
  void Skip(size_t n);

  // A count of elements of elementBytes each: negative counts and counts the remaining bytes cannot
  // hold are format errors, so no file can make us allocate what it does not contain.
  int32_t ReadCount(size_t elementBytes);

  size_t remaining() const { return data_.size() - pos_; }
  size_t position() const { return pos_; }
  bool AtEnd() const { return pos_ >= data_.size(); }

 private:
  void Need(size_t n) const;
  uint32_t ReadLength();
  std::string_view data_;
  size_t pos_ = 0;
};

// UTF-16LE code units to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const std::u16string& s);

}  // namespace vornak
