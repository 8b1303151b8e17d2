// Whole-file text helpers.
#include "common/text_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace vornak {

int WriteTextFile(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 1;
  size_t n = text.empty() ? 0 : std::fwrite(text.data(), 1, text.size(), f);
  int closed = std::fclose(f);
  return (n == text.size() && closed == 0) ? 0 : 1;
}

int ReadTextFile(const std::string& path, std::string& out) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 1;
  char buf[256];
  for (;;) {
    size_t n = std::fread(buf, 1, sizeof buf, f);
    const void* nul = std::memchr(buf, 0, n);
    size_t keep = nul ? static_cast<size_t>(static_cast<const char*>(nul) - buf) : n;
    out.append(buf, keep);
    if (n < sizeof buf) break;
  }
  std::fclose(f);
  return 0;
}

namespace {
FileFaultHook g_faultHook = nullptr;
bool Fault(const char* stage) { return g_faultHook && g_faultHook(stage); }
}  // namespace

void SetFileFaultHookForTesting(FileFaultHook hook) { g_faultHook = hook; }

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

void AtomicFileWriter::Abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
    temp_.clear();
  }
}

bool AtomicFileWriter::Open(const std::string& path) {
  namespace fs = std::filesystem;
  Abandon();
  failed_ = false;
  target_ = path;
  if (Fault("open")) return false;
  fs::path target(path);
  std::random_device rd;
  for (int attempt = 0; attempt < 16 && !file_; ++attempt) {
    temp_ =
        (target.parent_path() / ("." + target.filename().string() + ".tmp" + std::to_string(rd() % 1000000)))
            .string();
    file_ = std::fopen(temp_.c_str(), "wbx");  // exclusive: never reuse someone else's file
  }
  if (!file_) temp_.clear();
  return file_ != nullptr;
}

bool AtomicFileWriter::Write(const char* data, size_t n) {
  if (!file_ || failed_) return false;
  if (n > 0 && (std::fwrite(data, 1, n, file_) != n || Fault("write"))) failed_ = true;
  return !failed_;
}

int AtomicFileWriter::Commit() {
  if (!file_) return 1;
  bool ok = !failed_ && !Fault("write");
  ok = (std::fflush(file_) == 0) && ok;
  ok = (std::fclose(file_) == 0) && ok && !Fault("close");
  file_ = nullptr;
  std::error_code ec;
  if (ok && Fault("rename")) ok = false;
  if (ok) {
    std::filesystem::rename(temp_, target_, ec);
    ok = !ec;
  }
  if (ok) temp_.clear();
  Abandon();
  return ok ? 0 : 1;
}

int WriteFileAtomically(const std::string& path, const std::string& bytes) {
  AtomicFileWriter w;
  if (!w.Open(path)) return 1;
  w.Write(bytes.data(), bytes.size());
  return w.Commit();
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // Read straight into a string of the file's size: a large model is neither copied through a small
  // buffer nor held twice while it is read. A file that grows or shrinks meanwhile is read as it is.
  std::error_code ec;
  size_t size = 0;
  if (std::filesystem::is_regular_file(path, ec)) {
    auto s = std::filesystem::file_size(path, ec);
    if (!ec) size = static_cast<size_t>(s);
  }
  size_t have = 0;
  for (;;) {
    if (out.size() - have < 65536) out.resize(std::max(have + 65536, size + 1));
    size_t n = std::fread(out.data() + have, 1, out.size() - have, f);
    have += n;
    if (n == 0 || std::feof(f) || std::ferror(f)) break;
  }
  out.resize(have);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace vornak
