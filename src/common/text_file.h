// Whole-file text helpers used for every exchange file: raw bytes, no newline conversion.
#pragma once

#include <cstdio>
#include <string>

namespace vornak {

// 0 written, 1 when the file cannot be opened. Unlike the plain form, a failed write or close also
// returns 1, so callers that report failures see a full disk.
int WriteTextFile(const std::string& path, const std::string& text);

// Empties out; 1 when the file cannot be opened, else 0. Reads 256-byte chunks, each cut at its first
// NUL byte, and stops after a chunk shorter than 256 bytes.
int ReadTextFile(const std::string& path, std::string& out);

// Writes a temporary file beside path and renames it over path, so a failed write (full disk, I/O
// error, a crash before the rename) leaves the old file as it was. 0 written, 1 on any failure.
int WriteFileAtomically(const std::string& path, const std::string& bytes);

// The same, written piece by piece, so a large file never has to be held whole in memory. The target is
// replaced only by Commit; destroying an uncommitted writer removes the temporary file.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  bool Open(const std::string& path);
  bool Write(const char* data, size_t n);
  // 0 when the whole file was written and has replaced the target, 1 otherwise.
  int Commit();

 private:
  void Abandon();
  std::string target_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// Fault injection for tests: when set, it is asked before each stage of WriteFileAtomically ("open",
// "write", "close", "rename") and a true answer makes that stage fail as a full disk or I/O error would.
using FileFaultHook = bool (*)(const char* stage);
void SetFileFaultHookForTesting(FileFaultHook hook);

// Reads every byte of a file (binary formats); false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace vornak
