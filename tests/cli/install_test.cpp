// The installed programs used by an ordinary user: cmake --install to a prefix that is then made
// read-only, and a whole design's road run there; the exchange files go to the user's state folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/cli_run.h"

namespace vornak {
namespace {

namespace fs = std::filesystem;

using Result = test_support::Run;

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(e.path().string());
  return names;
}

class InstalledTree : public testing::Test {
 protected:
  fs::path root, prefix, home, work;
  std::vector<std::string> asUser;  // the words before a command that run it as the ordinary user
  uid_t uid = 0;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vornak_install_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    prefix = root / "prefix";
    home = root / "home";
    work = root / "work";
    const Result install =
        test_support::RunArgs({VORNAK_CMAKE, "--install", VORNAK_BUILD_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(install.code, 0) << "cmake --install failed\n" << install.out << install.err;
    fs::create_directories(home);
    fs::create_directories(work);
    // Root may write anywhere: the test runs as nobody then, which may write only its home and work.
    uid = ::getuid();
    if (uid == 0) {
      if (test_support::OnPath("setpriv").empty())
        GTEST_SKIP() << "setpriv is needed to test as another user";
      uid = 65534;
      ASSERT_EQ(::chown(home.c_str(), uid, 65534), 0);
      ASSERT_EQ(::chown(work.c_str(), uid, 65534), 0);
      asUser = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    // Read-only for everyone, as a package leaves it.
    ASSERT_EQ(test_support::RunArgs({"chmod", "-R", "a-w", prefix.string()}).code, 0);
  }
  void TearDown() override {
    if (root.empty()) return;
    test_support::RunArgs({"chmod", "-R", "u+w", root.string()});
    fs::remove_all(root);
  }
  // Runs an installed program as the user, in the work folder, with a bare environment (no
  // XDG_RUNTIME_DIR, no display, nothing of the build).
  Result Run(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = asUser;
    for (const std::string& word : {std::string("env"), std::string("-i"), "HOME=" + home.string(),
                                    std::string("PATH=/usr/bin:/bin"), (prefix / "bin" / program).string()})
      argv.push_back(word);
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::RunArgs(argv, {work.string(), {}});
  }
};

TEST_F(InstalledTree, AnOrdinaryUserRunsTheWholeRoadWithTheInstallFolderReadOnly) {
  const fs::path app = prefix / "lib" / "vornak-2w", built = VORNAK_BIN_DIR;
  if (!fs::exists(built / "opt.exe") || !fs::exists(built / "tree.exe"))
    GTEST_SKIP() << "built without the tools";
  // Everything this build made (the desktop program only with Qt) sits in the one folder.
  for (const char* file : {"vornak", "vornak-cli", "opt.exe", "tree.exe", "Vornak-2w.html"})
    if (fs::exists(built / file)) {
      EXPECT_TRUE(fs::exists(app / file)) << file << " is not installed beside the others";
    }
  const std::set<std::string> installed = Listing(prefix);

  const std::pair<std::vector<std::string>, std::string> road[] = {
      {{"new", "vault", "-o", "d.dvl"}, "new"},
      {{"generate", "tree", "d.dvl"}, "generate tree"},
      {{"optimize", "d.dvl"}, "optimize"},
      {{"report", "d.dvl"}, "report"},
      {{"export-dxf", "d.dvl", "d.dxf"}, "export-dxf"},
      {{"render", "d.dvl", "d.png"}, "render"}};
  for (const auto& [args, what] : road) {
    const Result r = Run("vornak-cli", args);
    ASSERT_EQ(r.code, 0) << what << "\n" << r.err << r.out;
    // In particular no "Cannot write the file" and no Qt warning about XDG_RUNTIME_DIR.
    EXPECT_EQ(r.err.find("Cannot write"), std::string::npos) << what << "\n" << r.err;
    EXPECT_EQ(r.err.find("XDG_RUNTIME_DIR"), std::string::npos) << what << "\n" << r.err;
    if (what == "render") {
      EXPECT_EQ(r.err, "");
    }
    if (what == "report") {
      EXPECT_NE(r.out.find("Thickness"), std::string::npos) << r.out;
    }
  }
  std::string dxf;
  ASSERT_TRUE(ReadWholeFile((work / "d.dxf").string(), dxf));
  EXPECT_NE(dxf.find("3DFACE"), std::string::npos);

  // The exchange files went to the user's own state folder, made for the user alone.
  const fs::path state = home / ".local" / "state" / "Vornak-2w";
  for (const char* file : {"tree.txt", "node.txt", "opt.txt", "out.txt", "optmem.txt"})
    EXPECT_TRUE(fs::exists(state / file)) << file;
  struct stat st {};
  ASSERT_EQ(::stat(state.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, uid);
  EXPECT_EQ(Listing(prefix), installed) << "something was written into the install folder";

  // The desktop program answers without a window.
  if (!fs::exists(app / "vornak")) return;
  const Result version = Run("vornak", {"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "vornak (Vornak-2w) 1.0\n");
  const Result help = Run("vornak", {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("usage: vornak", 0), 0u) << help.out;
}

}  // namespace
}  // namespace vornak
