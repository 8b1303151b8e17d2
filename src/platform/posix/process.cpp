// Child processes without a shell: posix_spawn with an argument vector, the working directory set in
// the child only, output read line by line so a host can show progress and cancel.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ui_host.h"

extern char** environ;

namespace vornak {

namespace {

ChildResult::Start CauseOf(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return ChildResult::Start::NotFound;
    case E2BIG:
      return ChildResult::Start::ArgumentsTooLong;
    case ENOEXEC:
    case EACCES:
    case EISDIR:
      return ChildResult::Start::NotExecutable;
    case ENOMEM:
      return ChildResult::Start::NoMemory;
    case EINVAL:
      return ChildResult::Start::InvalidMode;
    default:
      return ChildResult::Start::Other;
  }
}

}  // namespace

ChildResult RunChildProcess(const ChildRun& run, const std::function<bool(const std::string& line)>& onLine) {
  ChildResult result;
  // posix_spawn reports a missing or non-executable file only through the child's exit; check first so
  // the cause reaches the user.
  struct stat st {};
  if (::stat(run.program.c_str(), &st) != 0) {
    result.start = CauseOf(errno);
    return result;
  }
  if (S_ISDIR(st.st_mode) || ::access(run.program.c_str(), X_OK) != 0) {
    result.start = ChildResult::Start::NotExecutable;
    return result;
  }
  if (!run.workingDirectory.empty() && ::access(run.workingDirectory.c_str(), X_OK) != 0) {
    result.start = ChildResult::Start::NoWorkingDirectory;
    return result;
  }

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    result.start = ChildResult::Start::NoMemory;
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!run.workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions, run.workingDirectory.c_str());

  std::vector<char*> argv;
  for (const auto& a : run.argv) argv.push_back(const_cast<char*>(a.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(run.program.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  int err = ::posix_spawn(&pid, run.program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (err != 0) {
    ::close(fds[0]);
    result.start = CauseOf(err);
    return result;
  }
  result.start = ChildResult::Start::Started;

  std::string pending;
  auto deliver = [&](const std::string& line) {
    if (!line.empty()) result.lastLine = line;
    if (!result.cancelled && !onLine(line)) {
      result.cancelled = true;
      ::kill(pid, SIGKILL);
    }
  };
  char buf[4096];
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    int r = ::poll(&p, 1, 100);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) {
      // Let a host that watches for Cancel be asked even while the child is silent.
      if (!result.cancelled && !onLine(std::string())) {
        result.cancelled = true;
        ::kill(pid, SIGKILL);
      }
      continue;
    }
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    size_t nl;
    while ((nl = pending.find_first_of("\r\n")) != std::string::npos) {
      std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      if (!line.empty()) deliver(line);
    }
    if (pending.size() > 65536) pending.erase(0, pending.size() - 4096);
  }
  if (!pending.empty()) deliver(pending);
  ::close(fds[0]);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace vornak
