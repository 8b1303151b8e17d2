// Where the exchange files go (the application directory, else the per-user state folder), that the
// programs still start from the application directory, and the lock that keeps runs apart.
#include "platform/exchange_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/session.h"
#include "common/text_file.h"
#include "resources/command_ids.h"

namespace vornak {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope.
class Env {
 public:
  Env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~Env() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct ExchangeFolderTest : testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vornak_exchange_" + std::to_string(::getpid()) + "_" +
                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "app");
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string D(const std::string& rel) const { return (dir / rel).string(); }
};

TEST_F(ExchangeFolderTest, TheApplicationDirectoryWhenWritableElseThePerUserStateFolder) {
  const auto yes = [](const std::string&) { return true; };
  const auto no = [](const std::string&) { return false; };
  Env state("XDG_STATE_HOME", D("state").c_str());
  EXPECT_EQ(ResolveExchangeFolder(D("app"), yes), D("app") + "/");
  EXPECT_EQ(ResolveExchangeFolder(D("app"), no), D("state") + "/Vornak-2w/");
  {
    // A relative application directory is made absolute first.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    EXPECT_EQ(ResolveExchangeFolder("app", yes), D("app") + "/");
    fs::current_path(cwd);
  }
  {
    // The base directory rules ignore a relative XDG_STATE_HOME; then the home folder decides.
    Env relative("XDG_STATE_HOME", "state");
    Env home("HOME", D("home").c_str());
    EXPECT_EQ(ResolveExchangeFolder(D("app"), no), D("home") + "/.local/state/Vornak-2w/");
    Env unset("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(PerUserStateFolder(), D("home") + "/.local/state/Vornak-2w/");
  }
  // The real check: this user may write a folder it made, not one that does not exist.
  EXPECT_TRUE(UserCanWrite(D("app")));
  EXPECT_FALSE(UserCanWrite(D("missing")));
  EXPECT_EQ(ResolveExchangeFolder(D("missing")), D("state") + "/Vornak-2w/");
}

TEST_F(ExchangeFolderTest, RelativeAppDirFromTheEnvironmentIsMadeAbsolute) {
  const fs::path cwd = fs::current_path();
  fs::current_path(dir);
  {
    Env app("VORNAK_APPDIR", "app");
    EXPECT_EQ(ResolveAppDir("/elsewhere"), D("app") + "/");
  }
  Env unset("VORNAK_APPDIR", nullptr);
  EXPECT_EQ(ResolveAppDir("/elsewhere"), "/elsewhere/");
  fs::current_path(cwd);
}

// The exchange files, the child's working directory and the lock are in the per-user folder, which is
// made on first use with mode 0700; the program itself is started from the application directory.
TEST_F(ExchangeFolderTest, RunsUseThePerUserFolderButStartTheProgramOfTheApplicationDirectory) {
  MemoryProfile profile;
  ScriptedHost host;
  Session s(profile, host, D("app"));
  const std::string own = D("state") + "/deeper/Vornak-2w/";
  s.App().m_strExchangeDir = own;  // as ResolveExchangeFolder gives it for a folder the user may not write
  fs::copy_file(fs::path(VORNAK_TEST_BIN_DIR) / "fake_child", dir / "app" / "tree.exe");
  std::string started, cwd;
  host.onChild = [&](const ChildRun& run) {
    started = run.program;
    cwd = run.workingDirectory;
    // The fake reads its mode from its working directory, which exists by now.
    WriteTextFile(cwd + "fake_mode.txt", "tree");
    return RunChildProcess(run, [](const std::string&) { return true; });
  };
  host.onDialog = [](DialogModel& m) { return !m.Validate().has_value(); };
  s.NewDocument(0);
  s.Execute(ID_GENERATE);
  EXPECT_TRUE(host.messages.empty()) << host.messages.front();
  EXPECT_EQ(started, D("app") + "/tree.exe");
  EXPECT_EQ(cwd, own);
  for (const char* file : {"tree.txt", "surf.txt", "fake_args.txt", ExchangeLock::kFileName})
    EXPECT_TRUE(fs::exists(own + file)) << file;
  EXPECT_FALSE(fs::exists(dir / "app" / "tree.txt"));
  struct stat st {};
  ASSERT_EQ(::stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((D("state") + "/deeper").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(s.Doc().m_pBoneTree->m_aNodes.size(), 3u);
}

TEST_F(ExchangeFolderTest, OneHolderAtATimeAndNoPlantedLinkIsFollowed) {
  std::string error;
  ExchangeLock first, second;
  ASSERT_EQ(first.TryLock(D("app"), false, error), ExchangeLock::State::Held) << error;
  EXPECT_EQ(second.TryLock(D("app"), false, error), ExchangeLock::State::Busy);
  first.Release();
  EXPECT_EQ(second.TryLock(D("app"), false, error), ExchangeLock::State::Held) << error;
  second.Release();
  // A missing application directory is not created; a link planted as the lock file is refused.
  EXPECT_EQ(first.TryLock(D("missing"), false, error), ExchangeLock::State::Failed);
  EXPECT_FALSE(fs::exists(D("missing")));
  fs::create_directories(dir / "planted");
  fs::create_symlink(D("target"), dir / "planted" / ExchangeLock::kFileName);
  EXPECT_EQ(first.TryLock(D("planted"), false, error), ExchangeLock::State::Failed);
  EXPECT_NE(error.find(ExchangeLock::kFileName), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(D("target")));
}

// A second run waits, telling the user, and goes on when the first is done; a user who gives up
// waiting leaves the design and the folder alone.
TEST_F(ExchangeFolderTest, ASecondRunWaitsAndCancelGivesUp) {
  MemoryProfile profile;
  ScriptedHost host;
  Session s(profile, host, D("app"));
  fs::copy_file(fs::path(VORNAK_TEST_BIN_DIR) / "fake_child", dir / "app" / "tree.exe");
  WriteTextFile(D("app/fake_mode.txt"), "tree");
  host.onDialog = [](DialogModel& m) { return !m.Validate().has_value(); };
  s.NewDocument(0);
  ExchangeLock other;
  std::string error;
  ASSERT_EQ(other.TryLock(D("app"), false, error), ExchangeLock::State::Held);
  host.onWait = [] { return false; };  // Cancel
  s.Execute(ID_GENERATE);
  ASSERT_EQ(host.waits, std::vector<std::string>{"waiting for another run in " + D("app")});
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(fs::exists(D("app/tree.txt")));
  EXPECT_FALSE(s.Doc().IsModified());
  int asked = 0;
  host.onWait = [&] {
    if (++asked == 3) other.Release();
    return true;
  };
  s.Execute(ID_GENERATE);
  EXPECT_EQ(host.waits.size(), 2u);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(s.Doc().m_pBoneTree->m_aNodes.size(), 3u);
}

}  // namespace
}  // namespace vornak
