// Runs the built programs (vornak-cli, tree.exe) as a user would, capturing their output and exit code.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/text_append.h"
#include "common/text_file.h"

namespace vornak::test_support {

struct Run {
  int code = -1;
  std::string out;
  std::string err;
};

// s as one word for the shell.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string CliPath() { return std::string(VORNAK_BIN_DIR) + "/vornak-cli"; }

// Runs a command line whose words are already quoted, in cwd (when given) with VORNAK_APPDIR=appDir
// (when given). The output goes through files outside cwd, so the program's folder holds only its own.
inline Run RunCommand(const std::string& commandLine, const std::string& cwd = {},
                      const std::string& appDir = {}) {
  namespace fs = std::filesystem;
  static std::atomic<int> counter{0};
  const std::string tmp = (fs::temp_directory_path() / ("vornak_test_run_" + std::to_string(::getpid()) +
                                                        "_" + std::to_string(++counter)))
                              .string();
  std::string cmd = cwd.empty() ? std::string() : "cd " + Quote(cwd) + " && ";
  if (!appDir.empty()) cmd += "VORNAK_APPDIR=" + Quote(appDir) + " ";
  cmd += commandLine + " >" + Quote(tmp + ".out") + " 2>" + Quote(tmp + ".err");
  Run r;
  const int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ReadWholeFile(tmp + ".out", r.out);
  ReadWholeFile(tmp + ".err", r.err);
  fs::remove(tmp + ".out");
  fs::remove(tmp + ".err");
  return r;
}

// vornak-cli with the arguments one by one (quoted here).
inline Run Cli(const std::vector<std::string>& args, const std::string& appDir = {},
               const std::string& cwd = {}) {
  std::string line = Quote(CliPath());
  for (const auto& a : args) Append(line, " ", Quote(a));
  return RunCommand(line, cwd, appDir);
}

}  // namespace vornak::test_support
