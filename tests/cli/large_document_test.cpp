// A design of 1,000,000 nodes opens, saves and reopens equal, with the memory of the program that does
// it within three times the file's size.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "app/session.h"
#include "common/text_file.h"

namespace vornak {
namespace {

namespace fs = std::filesystem;

// Peak resident memory of a run of vornak-cli, in bytes; -1 when it failed.
long long PeakMemoryOf(const std::vector<std::string>& args) {
  std::string program = std::string(VORNAK_BIN_DIR) + "/vornak-cli";
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // fork, not posix_spawn: a child that shares this process's memory until exec inherits its peak.
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

TEST(LargeDocument, MillionNodesOpenSaveAndReopenEqualWithinThreeTimesTheFileSize) {
  fs::path dir = fs::temp_directory_path() / ("vornak_large_document_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  MemoryProfile profile;
  ScriptedHost host;
  const int n = 1000000;
  std::string big = (dir / "big.dvl").string(), again = (dir / "again.dvl").string();
  {
    Session s(profile, host, dir.string());
    s.NewDocument(0);
    CBoneTree& net = s.Doc().ReplaceNetwork();
    net.m_aNodes.reserve(n);
    for (int i = 0; i < n; ++i) {
      net.m_aNodes.push_back({(i % 1000) * 0.001, (i / 1000) * 0.001, 0.01 * (i % 7), 0});
      net.m_aRestraints.push_back(i < 1000 ? 255 : 0);
      net.m_aNormals.push_back({0, 0, 1});
      if (i + 1 < n) net.m_aMembers.push_back({i, i + 1});
    }
    ASSERT_EQ(s.Save(big), nullptr);
  }
  const auto size = static_cast<long long>(fs::file_size(big));
  ASSERT_GT(size, 50'000'000);

  std::string small = (dir / "small.dvl").string();
  {
    Session s(profile, host, dir.string());
    s.NewDocument(0);
    ASSERT_EQ(s.Save(small), nullptr);
  }
  // A forked child starts with what this process holds: give the big design's memory back first.
  malloc_trim(0);
  long long baseline = PeakMemoryOf({"resave", small, (dir / "small2.dvl").string()});
  long long peak = PeakMemoryOf({"resave", big, again});
  ASSERT_GT(baseline, 0);
  ASSERT_GT(peak, 0);
  std::printf("resave of %lld bytes: peak memory %lld, baseline %lld (%.2f x the file size)\n", size, peak,
              baseline, static_cast<double>(peak - baseline) / static_cast<double>(size));
  EXPECT_LE(peak - baseline, 3 * size) << "peak " << peak << " baseline " << baseline << " file " << size;

  std::string a, b;
  ASSERT_TRUE(ReadWholeFile(big, a));
  ASSERT_TRUE(ReadWholeFile(again, b));
  // The view record may differ: reading a network switches its displays on.
  ASSERT_EQ(a.size(), b.size());
  EXPECT_TRUE(a.compare(0, a.size() - 1638, b, 0, b.size() - 1638) == 0) << "the resaved design differs";
  Session reopened(profile, host, dir.string());
  ASSERT_EQ(reopened.Open(again), nullptr);
  ASSERT_EQ(reopened.Doc().m_pBoneTree->m_aNodes.size(), static_cast<size_t>(n));
  EXPECT_EQ(reopened.Doc().m_pBoneTree->m_aNodes[n - 1], (BoneNode{0.999, 0.999, 0.01 * ((n - 1) % 7), 0}));
  EXPECT_EQ(reopened.Doc().m_pBoneTree->m_aMembers.size(), static_cast<size_t>(n - 1));
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace vornak
