// Whole-file text helpers.
#include "common/text_file.h"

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

int WriteFileAtomically(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  if (Fault("open")) return 1;
  fs::path target(path);
  std::random_device rd;
  std::string tmp;
  std::FILE* f = nullptr;
  for (int attempt = 0; attempt < 16 && !f; ++attempt) {
    tmp =
        (target.parent_path() / ("." + target.filename().string() + ".tmp" + std::to_string(rd() % 1000000)))
            .string();
    f = std::fopen(tmp.c_str(), "wbx");  // exclusive: never reuse someone else's file
  }
  if (!f) return 1;
  size_t n = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
  bool ok = n == bytes.size() && !Fault("write");
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok && !Fault("close");
  std::error_code ec;
  if (ok && Fault("rename")) ok = false;
  if (ok) {
    fs::rename(tmp, target, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(tmp, ec);
  return ok ? 0 : 1;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace vornak
