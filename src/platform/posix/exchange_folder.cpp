// The exchange folder on POSIX: writability by access(2), the XDG state folder, and flock(2).
#include "platform/exchange_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vornak {

namespace {

std::string WithSlash(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

std::string WithoutSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
  return {};
}

// mkdir -p with mode 0700 for every folder it creates; empty on success, else the reason.
std::string CreateFolders(const std::string& folder) {
  std::string path;
  size_t at = 0;
  while (at < folder.size()) {
    size_t next = folder.find('/', at + 1);
    if (next == std::string::npos) next = folder.size();
    path = folder.substr(0, next);
    at = next;
    if (path.empty() || path == "/") continue;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
      return "Cannot create the folder " + path + ": " + std::strerror(errno) + ".";
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return "The exchange folder " + folder + " is not a folder.";
  return {};
}

}  // namespace

std::string AbsoluteFolder(const std::string& folder) {
  if (folder.empty()) return folder;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(folder, ec);
  if (ec) return WithSlash(folder);
  return WithSlash(p.lexically_normal().string());
}

bool UserCanWrite(const std::string& folder) {
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string PerUserStateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // The base directory rules ignore a relative value.
  if (state && state[0] == '/') return WithSlash(WithoutSlash(state)) + "Vornak-2w/";
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return WithSlash(WithoutSlash(home)) + ".local/state/Vornak-2w/";
}

std::string ResolveExchangeFolder(const std::string& appDir,
                                  const std::function<bool(const std::string&)>& canWrite) {
  const std::string app = AbsoluteFolder(appDir);
  const bool writable = canWrite ? canWrite(app) : UserCanWrite(app);
  if (writable) return app;
  const std::string own = PerUserStateFolder();
  return own.empty() ? app : own;
}

ExchangeLock::State ExchangeLock::TryLock(const std::string& folder, bool createFolder, std::string& error) {
  Release();
  const std::string dir = WithoutSlash(folder);
  if (dir.empty()) {
    error = "There is no folder for the exchange files (no home folder is known).";
    return State::Failed;
  }
  if (createFolder) {
    if (std::string e = CreateFolders(dir); !e.empty()) {
      error = e;
      return State::Failed;
    }
  }
  const std::string path = dir + "/" + kFileName;
  // A link planted under the lock file's name is refused, not followed.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = "Cannot open the lock file " + path + ": " + std::strerror(errno) + ".";
    return State::Failed;
  }
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return State::Busy;
    error = "Cannot lock " + path + ": " + std::strerror(err) + ".";
    return State::Failed;
  }
  fd_ = fd;
  return State::Held;
}

void ExchangeLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor releases the lock
  fd_ = -1;
}

}  // namespace vornak
