// Archive value encodings; the byte layout is fixed by the file format, independent of the host.
#include "common/archive.h"

#include <bit>
#include <cstring>

namespace vornak {

static_assert(std::endian::native == std::endian::little, "archive code assumes a little-endian host");

void ArchiveWriter::WriteBytesSlowly(const void* data, size_t n) {
  if (!chunk_) {
    buf_.append(static_cast<const char*>(data), n);
    return;
  }
  Flush();
  if (n >= kChunk) {
    if (ok_ && !sink_(static_cast<const char*>(data), n)) ok_ = false;
    return;
  }
  std::memcpy(chunk_.get(), data, n);
  used_ = n;
}

bool ArchiveWriter::Flush() {
  if (chunk_ && used_ > 0) {
    if (ok_ && !sink_(chunk_.get(), used_)) ok_ = false;
    used_ = 0;
  }
  return ok_;
}

void ArchiveWriter::WriteString(std::string_view s) {
  size_t len = s.size();
  const unsigned char mark8 = 0xFF;
  if (len < 255) {
    const unsigned char l8 = static_cast<unsigned char>(len);
    WriteBytes(&l8, 1);
  } else if (len < 0xFFFE) {
    WriteBytes(&mark8, 1);
    uint16_t l16 = static_cast<uint16_t>(len);
    WriteBytes(&l16, 2);
  } else {
    WriteBytes(&mark8, 1);
    uint16_t mark = 0xFFFF;
    WriteBytes(&mark, 2);
    uint32_t l32 = static_cast<uint32_t>(len);
    WriteBytes(&l32, 4);
  }
  if (len > 0) WriteBytes(s.data(), len);
}

void ArchiveReader::Need(size_t n) const {
  if (n > remaining()) throw ArchiveError(ArchiveError::Kind::Truncated, "archive ends inside a value");
}

void ArchiveReader::ReadBytes(void* out, size_t n) {
  Need(n);
  std::memcpy(out, data_.data() + pos_, n);
  pos_ += n;
}

void ArchiveReader::Skip(size_t n) {
  Need(n);
  pos_ += n;
}

int32_t ArchiveReader::ReadInt32() {
  int32_t v;
  ReadBytes(&v, 4);
  return v;
}

double ArchiveReader::ReadDouble() {
  double v;
  ReadBytes(&v, 8);
  return v;
}

int32_t ArchiveReader::ReadCount(size_t elementBytes) {
  int32_t n = ReadInt32();
  if (n < 0) throw ArchiveError(ArchiveError::Kind::Format, "negative count");
  if (elementBytes > 0 && static_cast<uint64_t>(n) * elementBytes > remaining())
    throw ArchiveError(ArchiveError::Kind::Truncated, "count larger than the rest of the file");
  return n;
}

// The length prefix without the UTF-16 mark: 0xFFFE is returned as is for the caller to see.
uint32_t ArchiveReader::ReadLength() {
  uint8_t b;
  ReadBytes(&b, 1);
  if (b < 0xFF) return b;
  uint16_t l16;
  ReadBytes(&l16, 2);
  if (l16 < 0xFFFE) return l16;
  if (l16 == 0xFFFE) return 0xFFFFFFFFu;  // marker, never a real length here
  uint32_t l32;
  ReadBytes(&l32, 4);
  return l32;
}

std::string ArchiveReader::ReadString() {
  uint32_t len = ReadLength();
  if (len == 0xFFFFFFFFu) {
    // UTF-16 text: a second prefix of the same form counts code units.
    uint32_t units = ReadLength();
    if (units == 0xFFFFFFFFu) throw ArchiveError(ArchiveError::Kind::Format, "nested UTF-16 mark");
    Need(static_cast<uint64_t>(units) * 2);
    std::u16string s(units, u'\0');
    for (uint32_t i = 0; i < units; ++i) {
      uint8_t lo = static_cast<uint8_t>(data_[pos_ + 2 * i]);
      uint8_t hi = static_cast<uint8_t>(data_[pos_ + 2 * i + 1]);
      s[i] = static_cast<char16_t>(lo | (hi << 8));
    }
    pos_ += static_cast<size_t>(units) * 2;
    return Utf16ToUtf8(s);
  }
  Need(len);
  std::string s(data_.substr(pos_, len));
  pos_ += len;
  return s;
}

std::string Utf16ToUtf8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  auto put = [&out](uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  };
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      put(0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      put(0xFFFD);
    } else {
      put(c);
    }
  }
  return out;
}

}  // namespace vornak
