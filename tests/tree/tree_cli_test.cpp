// vornak-cli generate tree as a user runs it: a new vault, its network from tree.exe, sized by opt.exe.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "tree_support.h"

namespace vornak::tree {
namespace {

using testing::ProgramRun;
using testing::Quote;
using testing::ScratchDir;
namespace fs = std::filesystem;

// vornak-cli with the scratch folder as its application directory.
ProgramRun Cli(const ScratchDir& app, const std::string& args) {
  return test_support::RunCommand(Quote(test_support::CliPath()) + " " + args, {}, app.path().string());
}

TEST(TreeCli, ANewVaultGetsAConnectedGroundedNetworkThatTheOptimiserSizes) {
  ScratchDir app;
  for (const char* program : {"tree.exe", "opt.exe"})
    fs::copy_file(fs::path(VORNAK_BIN_DIR) / program, app.path() / program);
  const std::string design = Quote(app.File("vault.dvl"));
  ASSERT_EQ(Cli(app, "new vault -o " + design).code, 0);
  ProgramRun generated = Cli(app, "generate tree " + design);
  ASSERT_EQ(generated.code, 0) << generated.err;
  ASSERT_TRUE(app.Has("node.txt"));

  MemoryProfile profile;
  ScriptedHost host;
  {
    Session s(profile, host, app.path().string());
    ASSERT_EQ(s.Open(app.File("vault.dvl"), false), nullptr);
    CBoneTree& tree = *s.Doc().m_pBoneTree;
    const size_t nodes = tree.m_aNodes.size();
    ASSERT_GT(nodes, 7u);
    tree.CompactNetwork();
    EXPECT_EQ(tree.m_aNodes.size(), nodes);
    std::vector<int> up(nodes);
    std::iota(up.begin(), up.end(), 0);
    std::function<int(int)> root = [&](int x) {
      return up[static_cast<size_t>(x)] == x ? x : root(up[static_cast<size_t>(x)]);
    };
    for (const BoneMember& m : tree.m_aMembers) up[static_cast<size_t>(root(m.node1))] = root(m.node2);
    int parts = 0, front = 0, back = 0;
    for (size_t i = 0; i < nodes; ++i) {
      parts += root(static_cast<int>(i)) == static_cast<int>(i);
      if (tree.m_aRestraints[i] != 0) (tree.m_aNodes[i].y < 0.5 ? front : back) += 1;
    }
    EXPECT_EQ(parts, 1);
    EXPECT_GE(front, 7);
    EXPECT_GE(back, 2);
  }

  ProgramRun optimised = Cli(app, "optimize " + design);
  ASSERT_EQ(optimised.code, 0) << optimised.err << optimised.out;
  EXPECT_NE(optimised.out.find("Stopped because"), std::string::npos) << optimised.out;
  Session s(profile, host, app.path().string());
  ASSERT_EQ(s.Open(app.File("vault.dvl"), false), nullptr);
  const CBoneTree& tree = *s.Doc().m_pBoneTree;
  EXPECT_EQ(tree.m_aSections.size(), tree.m_aMembers.size());
  for (const MemberSection& m : tree.m_aSections) EXPECT_GT(m.size, 0.0);
}

}  // namespace
}  // namespace vornak::tree
