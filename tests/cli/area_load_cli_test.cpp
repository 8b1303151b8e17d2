// vornak-cli load --area: the roof's load per square metre on every node of a design's network.
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/session.h"
#include "document/model_scale.h"
#include "optimise/tributary_area.h"
#include "tests/support/cli_run.h"

namespace vornak {
namespace {

using test_support::Cli;
namespace fs = std::filesystem;

TEST(CliAreaLoad, SpreadsQOverTheNetworkByTributaryArea) {
  const fs::path dir = fs::temp_directory_path() / ("vornak_cli_area_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string design = (dir / "dome.dvl").string(), loaded = (dir / "loaded.dvl").string();
  ASSERT_EQ(Cli({"new", "stl", VORNAK_TEST_DATA "/stl/dome.stl", "-o", design}).code, 0);
  auto run = Cli({"load", design, "--area", "0.6", "--plan", "-o", loaded});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("kN/m2"), std::string::npos) << run.out;
  EXPECT_EQ(Cli({"load", design, "--area", "heavy"}).code, 2);

  MemoryProfile profile;
  ScriptedHost host;
  Session s(profile, host, dir.string());
  ASSERT_EQ(s.Open(loaded, false), nullptr);
  const CBoneTree& tree = *s.Doc().m_pBoneTree;
  double area = 0, total = 0;
  for (double a : TributaryAreas(tree, MetresPerUnit(s.Doc()), true)) area += a;
  for (const BoneLoad& l : tree.m_aLoads) total -= l.pz;
  ASSERT_GT(area, 0);
  EXPECT_NEAR(total, 0.6 * area, 1e-9 * area);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vornak
