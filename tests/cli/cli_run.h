// Runs vornak-cli as a user would, capturing its output and exit code.
#pragma once

#include <sys/wait.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/text_append.h"
#include "common/text_file.h"

namespace vornak::testing_cli {

struct Run {
  int code = -1;
  std::string out;
  std::string err;
};

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// args are passed one by one (quoted for the shell that runs the test command).
inline Run Cli(const std::vector<std::string>& args, const std::string& appDir = {}) {
  namespace fs = std::filesystem;
  static std::atomic<int> counter{0};
  fs::path tmp = fs::temp_directory_path() /
                 ("vornak_cli_run_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  std::string cmd = (appDir.empty() ? std::string() : "VORNAK_APPDIR=" + Quote(appDir) + " ") +
                    Quote(std::string(VORNAK_BIN_DIR) + "/vornak-cli");
  for (const auto& a : args) Append(cmd, " ", Quote(a));
  cmd += " >" + Quote(tmp.string() + ".out") + " 2>" + Quote(tmp.string() + ".err");
  Run r;
  int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ReadWholeFile(tmp.string() + ".out", r.out);
  ReadWholeFile(tmp.string() + ".err", r.err);
  fs::remove(tmp.string() + ".out");
  fs::remove(tmp.string() + ".err");
  return r;
}

}  // namespace vornak::testing_cli
