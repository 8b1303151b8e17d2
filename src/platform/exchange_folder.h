// Where the external programs' exchange files go, and the lock that lets one run at a time use them.
#pragma once

#include <functional>
#include <string>

namespace vornak {

// The folder the exchange files of the programs in appDir go to: appDir itself when canWrite(appDir)
// holds (default: the user may create files there), else the per-user state folder. appDir is made
// absolute; the result is absolute and ends with '/'. Nothing is created here.
std::string ResolveExchangeFolder(const std::string& appDir,
                                  const std::function<bool(const std::string&)>& canWrite = nullptr);

// $XDG_STATE_HOME/Vornak-2w/ when XDG_STATE_HOME is an absolute path, else ~/.local/state/Vornak-2w/.
std::string PerUserStateFolder();

// Whether this user may create and remove files in folder.
bool UserCanWrite(const std::string& folder);

// Makes a path absolute against the current directory, ending with '/'; empty stays empty.
std::string AbsoluteFolder(const std::string& folder);

// An advisory lock (flock) on the lock file of one exchange folder, held from the first input file
// written to the last result read; released when the object ends (or the process does).
class ExchangeLock {
 public:
  enum class State { Held, Busy, Failed };
  ExchangeLock() = default;
  ~ExchangeLock() { Release(); }
  ExchangeLock(const ExchangeLock&) = delete;
  ExchangeLock& operator=(const ExchangeLock&) = delete;

  // Creates the lock file (and, with createFolder, the folder with mode 0700) when missing, then takes
  // the lock if no other run holds it. Failed comes with the reason in error.
  State TryLock(const std::string& folder, bool createFolder, std::string& error);
  bool Held() const { return fd_ >= 0; }
  void Release();

  // The lock file's name inside the folder.
  static constexpr const char* kFileName = ".vornak-run.lock";

 private:
  int fd_ = -1;
};

}  // namespace vornak
