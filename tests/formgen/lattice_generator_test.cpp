// The lattice generator's chain on fixed cases: the unjittered lattice, merged seams, triangles, normals.
#include "formgen/lattice_generator.h"

#include <gtest/gtest.h>

#include <set>

#include "common/random.h"

namespace vornak {
namespace {

std::unique_ptr<CSurfaceMesh> FlatSurface(double height = 0.0) {
  auto s = std::make_unique<CSurfaceMesh>(2, 2, 3, 3);
  const int cols = s->Cols(), rows = s->Rows();
  s->net.resize(static_cast<size_t>(cols * rows));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) s->SetControlPoint(c, r, {c / (cols - 1.0), r / (rows - 1.0), height});
  return s;
}

TEST(LatticeGenerator, UnjitteredLatticeHas112NodesAndItsSeamsMerge) {
  auto surface = FlatSurface();
  std::vector<BoneNode> nodes, params;
  std::vector<BoneMember> members;
  surface->JitteredLattice(nodes, params, members, 0.01, 0.15, 0.0);
  ASSERT_EQ(nodes.size(), 112u);  // N = 7: 4 quadrants of 28
  // Lower-left quadrant: rows at y = 0, 0.15, ..., 0.75 of 7, 6, ..., 2 nodes, then the apex (0.5, 1).
  size_t k = 0;
  for (int p = 0; p <= 5; ++p)
    for (int i = 0, n = 7 - p; i < n; ++i, ++k) {
      EXPECT_NEAR(params[k].x, 0.5 * i / (n - 1), 1e-15) << p << " " << i;
      EXPECT_NEAR(params[k].y, 0.5 * 0.15 * p, 1e-15) << p << " " << i;
    }
  EXPECT_EQ(params[k].x, 0.25);
  EXPECT_EQ(params[k].y, 0.5);

  LatticeNetwork net;
  ASSERT_TRUE(BuildLatticeNetwork(*surface, 0.15, 0.01, 0.0, net));
  // Shared by two quadrants: 6 + 6 nodes on u = 0.5 and the two apex pairs on v = 0.5.
  EXPECT_EQ(net.nodes.size(), 112u - 14u);
  EXPECT_EQ(net.paramNodes.size(), net.nodes.size());
}

TEST(LatticeGenerator, SeamsAreMergedForAnyJitter) {
  auto surface = FlatSurface();
  for (double b : {0.0, 0.3, 0.8, 2.0}) {
    SharedRandom().Seed(static_cast<uint32_t>(b * 100 + 1));
    LatticeNetwork net;
    ASSERT_TRUE(BuildLatticeNetwork(*surface, 0.15, 1e-9, b, net));
    std::set<std::pair<double, double>> params;
    for (const BoneNode& n : net.paramNodes) params.insert({n.x, n.y});
    EXPECT_EQ(params.size(), net.paramNodes.size()) << b;  // no parameter pair twice
    std::set<std::pair<int, int>> members;
    for (const BoneMember& m : net.members) {
      EXPECT_LE(m.node1, m.node2);
      members.insert({m.node1, m.node2});
    }
    EXPECT_EQ(members.size(), net.members.size()) << b;
    EXPECT_EQ(net.nodes.size(), 112u - 14u) << b;
  }
}

TEST(LatticeGenerator, TrianglesOfTheMemberListExamples) {
  auto surface = FlatSurface();
  std::vector<BoneTriangle> t;
  surface->TrianglesFromMembers({{0, 1}, {1, 2}, {0, 2}}, t);
  EXPECT_EQ(t, (std::vector<BoneTriangle>{{1, 0, 2, 0}}));
  surface->TrianglesFromMembers({{0, 1}, {1, 2}, {2, 3}, {0, 3}, {0, 2}}, t);
  EXPECT_EQ(t, (std::vector<BoneTriangle>{{1, 0, 2, 0}, {3, 2, 0, 0}}));
  // The whole lattice: every triangle's three sides are members.
  LatticeNetwork net;
  ASSERT_TRUE(BuildLatticeNetwork(*surface, 0.15, 0.01, 0.0, net));
  std::set<std::pair<int, int>> members;
  for (const BoneMember& m : net.members) members.insert({m.node1, m.node2});
  auto has = [&](int a, int b) { return members.count({std::min(a, b), std::max(a, b)}) > 0; };
  ASSERT_GT(net.triangles.size(), 100u);
  for (const BoneTriangle& tr : net.triangles)
    EXPECT_TRUE(has(tr.a, tr.b) && has(tr.b, tr.c) && has(tr.a, tr.c));
}

TEST(LatticeGenerator, NormalsOfAFlatNetPointUp) {
  auto surface = FlatSurface(0.3);
  LatticeNetwork net;
  SharedRandom().Seed(9);
  ASSERT_TRUE(BuildLatticeNetwork(*surface, 0.1, 0.01, 0.8, net));
  ASSERT_EQ(net.normals.size(), net.nodes.size());
  for (const Point3D& n : net.normals) {
    EXPECT_NEAR(n.x, 0.0, 1e-9);
    EXPECT_NEAR(n.y, 0.0, 1e-9);
    EXPECT_NEAR(n.z, 1.0, 1e-9);
  }
}

TEST(LatticeGenerator, StepOutsideTheUnitIntervalBuildsNothing) {
  auto surface = FlatSurface();
  for (double a : {0.0, -0.1, 1.5, std::nan("")}) {
    LatticeNetwork net;
    net.nodes.push_back({});
    EXPECT_FALSE(BuildLatticeNetwork(*surface, a, 0.01, 0.8, net)) << a;
    EXPECT_TRUE(net.nodes.empty());
    EXPECT_TRUE(net.members.empty());
  }
  LatticeNetwork net;
  EXPECT_TRUE(BuildLatticeNetwork(*surface, 1.0, 0.01, 0.8, net));  // N = 2
  EXPECT_FALSE(net.nodes.empty());
}

}  // namespace
}  // namespace vornak
