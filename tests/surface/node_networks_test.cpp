// Node networks on the surface: the lattice, merging, triangles, normals and the unused samplers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "common/random.h"
#include "literal_reference.h"
#include "surface/initial_shapes.h"
#include "surface/surface_mesh.h"

namespace vornak {
namespace {

// Net (c, r) at (c / (cols - 1), r / (rows - 1), z(c, r)).
std::unique_ptr<CSurfaceMesh> Flat(double (*z)(int c, int r) = nullptr) {
  auto s = std::make_unique<CSurfaceMesh>(2, 2, 3, 3);
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c) s->SetControlPoint(c, r, {c / 6.0, r / 6.0, z ? z(c, r) : 0.0});
  return s;
}

std::unique_ptr<CSurfaceMesh> Vault() { return std::move(BuildInitialShape(0, 3, 3, 2, 0).surface); }

Point3D At(const BoneNode& n) { return {n.x, n.y, n.z}; }

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Lattice {
  std::vector<BoneNode> nodes, params;
  std::vector<BoneMember> members;
};

Lattice MakeLattice(const CSurfaceMesh& s, double a, double b, uint32_t seed = 1) {
  Lattice l;
  SharedRandom().Seed(seed);
  const_cast<CSurfaceMesh&>(s).JitteredLattice(l.nodes, l.params, l.members, 0.01, a, b);
  return l;
}

TEST(JitteredLattice, WithoutJitterRowsAreEven) {
  auto s = Vault();
  Lattice l = MakeLattice(*s, 0.15, 0.0);
  ASSERT_EQ(l.nodes.size(), 112u);
  ASSERT_EQ(l.params.size(), 112u);
  // Quadrant 0: rows y = 0.15 p with 7 - p nodes from x = 0 to 1, then the apex.
  size_t i = 0;
  auto patch0 = s->GetPatch(0);
  for (int p = 0; p <= 5; ++p) {
    const int n = 6 - p;
    for (int k = 0; k <= n; ++k, ++i) {
      const double x = k == 0 ? 0.0 : (k == n ? 1.0 : k / double(n));
      const double y = 0.15 * p;
      EXPECT_EQ(l.params[i].x, x / 2) << i;
      EXPECT_EQ(l.params[i].y, y / 2) << i;
      EXPECT_EQ(l.params[i].z, 0.0);
      EXPECT_EQ(At(l.nodes[i]), patch0->Evaluate(x, y)) << i;
      EXPECT_EQ(l.nodes[i].tag, 0);
    }
  }
  EXPECT_EQ(l.params[i].x, 0.25);
  EXPECT_EQ(l.params[i].y, 0.5);
  // Upper quadrants start with their apex on v = 0.5; every node of a quadrant stays in it.
  EXPECT_EQ(l.params[56].x, 0.25);
  EXPECT_EQ(l.params[56].y, 0.5);
  for (size_t q = 0; q < 4; ++q)
    for (size_t k = q * 28; k < q * 28 + 28; ++k) {
      const double ou = q % 2 ? 0.5 : 0.0, ov = q / 2 ? 0.5 : 0.0;
      EXPECT_GE(l.params[k].x, ou);
      EXPECT_LE(l.params[k].x, ou + 0.5);
      EXPECT_GE(l.params[k].y, ov);
      EXPECT_LE(l.params[k].y, ov + 0.5);
    }
  // Every member joins two nodes of one quadrant; each quadrant is a strip triangulation.
  for (const BoneMember& m : l.members) {
    EXPECT_EQ(m.node1 / 28, m.node2 / 28);
    EXPECT_NE(m.node1, m.node2);
  }
  // V - E + T = 1 with 28 nodes and 36 triangles per quadrant.
  EXPECT_EQ(l.members.size(), 4u * 63u);
}

TEST(JitteredLattice, RowCountAndDrawOrder) {
  auto s = Vault();
  struct Case {
    double a;
    int N;
  } cases[] = {{0.15, 7}, {0.1, 11}, {1.0, 2}, {0.3, 4}, {0.5, 3}};
  for (const Case& c : cases) {
    Lattice l = MakeLattice(*s, c.a, 0.8, 99);
    EXPECT_EQ(l.nodes.size(), static_cast<size_t>(2 * c.N * (c.N + 1))) << c.a;
    // Four edge tables, then g1 and g2 for every interior node; twelve draws per Bell.
    const int bells = 4 * c.N + 4 * (c.N - 1) * (c.N - 2);
    RandomGenerator g;
    g.Seed(99);
    for (int k = 0; k < 12 * bells; ++k) g.Draw();
    EXPECT_EQ(SharedRandom().state(), g.state()) << c.a;
  }
}

TEST(JitteredLattice, StepsOutsideTheUnitIntervalAreRefused) {
  auto s = Vault();
  for (double a : {0.0, -0.15, 1.0000001, 2.0, kNaN, kInf, 1e-300}) {
    std::vector<BoneNode> nodes(3), params(3);
    std::vector<BoneMember> members(3);
    EXPECT_EQ(s->JitteredLattice(nodes, params, members, 0.01, a, 0.8), 0) << a;
    EXPECT_TRUE(nodes.empty());
    EXPECT_TRUE(params.empty());
    EXPECT_TRUE(members.empty());
  }
}

// Seam nodes made twice, once by each neighbouring quadrant, at the same parameters.
std::vector<std::pair<int, int>> SeamPairs(int N) {
  const int q = N * (N + 1) / 2;
  std::vector<std::pair<int, int>> pairs;
  int first = 0;
  for (int p = 0; p <= N - 2; ++p) {  // lower rows: last of quadrant 0, first of quadrant 1
    pairs.push_back({first + N - p - 1, q + first});
    first += N - p;
  }
  pairs.push_back({q - 1, 2 * q});  // apex pairs on v = 0.5
  pairs.push_back({2 * q - 1, 3 * q});
  first = 1;
  for (int p = 1; p <= N - 1; ++p) {  // upper rows: last of quadrant 2, first of quadrant 3
    pairs.push_back({2 * q + first + p, 3 * q + first});
    first += p + 1;
  }
  return pairs;
}

TEST(JitteredLattice, SeamNodesCoincideAndMerge) {
  for (int shape : {0, 1, 3}) {
    auto s = std::move(BuildInitialShape(shape, 3, 3, 2, 0).surface);
    Lattice l = MakeLattice(*s, 0.15, 0.8, 7 + shape);
    const auto pairs = SeamPairs(7);
    ASSERT_EQ(pairs.size(), 14u);
    for (auto [i, j] : pairs) {
      EXPECT_EQ(l.params[i], l.params[j]) << i << " " << j;
      EXPECT_EQ(l.nodes[i], l.nodes[j]) << i << " " << j;
    }
    if (shape == 1) continue;  // the dome's apex row and folded seams merge more nodes
    EXPECT_EQ(s->MergeCloseNodes(l.params, l.nodes, l.members, 1e-9), 98);
    EXPECT_EQ(l.nodes.size(), 98u);
    std::set<std::pair<int, int>> seen;
    for (const BoneMember& m : l.members) {
      EXPECT_LE(m.node1, m.node2);
      EXPECT_TRUE(seen.insert({m.node1, m.node2}).second) << "duplicate " << m.node1 << "," << m.node2;
      EXPECT_LT(m.node2, 98);
    }
    // Along u = 0.5 the lower and the upper quadrants each made 5 members twice.
    EXPECT_EQ(l.members.size(), 4u * 63u - 10u);
  }
}

TEST(MergeCloseNodes, DistanceExactlyTheToleranceKeepsBoth) {
  auto s = Vault();
  std::vector<BoneNode> nodes = {{0, 0, 0, 0}, {0.25, 0, 0, 0}, {0.25, 0.25, 0, 0}};
  std::vector<BoneNode> params = nodes;
  std::vector<BoneMember> members = {{0, 1}, {1, 2}};
  EXPECT_EQ(s->MergeCloseNodes(params, nodes, members, 0.25), 3);
  // A hair more and node 1 joins node 0; node 2 is farther from node 0 and stays.
  EXPECT_EQ(s->MergeCloseNodes(params, nodes, members, std::nextafter(0.25, 1.0)), 2);
  EXPECT_EQ(members, (std::vector<BoneMember>{{0, 0}, {0, 1}}));
}

TEST(MergeCloseNodes, ChainsMergeIntoTheFirstSurvivor) {
  auto s = Vault();
  // 1 is close to 0; 2 is close to 1 but not to 0, so it stays (1 went first); 3 is close to 0 and 2.
  std::vector<BoneNode> nodes = {
      {0, 0, 0, 0}, {0.6, 0, 0, 0}, {1.2, 0, 0, 0}, {0.3, 0.1, 0, 0}, {5, 5, 5, 0}};
  std::vector<BoneNode> params = nodes;
  for (size_t i = 0; i < params.size(); ++i) params[i].tag = static_cast<int>(i);
  std::vector<BoneMember> members = {{4, 3}, {2, 1}, {1, 0}, {0, 3}, {2, 4}, {3, 2}, {9, -1}};
  EXPECT_EQ(s->MergeCloseNodes(params, nodes, members, 1.0), 3);
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(params[0].tag, 0);
  EXPECT_EQ(params[1].tag, 2);
  EXPECT_EQ(params[2].tag, 4);
  const std::vector<BoneMember> expected = {{0, 2}, {0, 1}, {0, 0}, {1, 2}, {-1, 7}};
  EXPECT_EQ(members, expected);
}

// Random clouds, some on a lattice of the tolerance so that distances exactly t occur, others with
// members that name nodes outside the lists.
TEST(MergeCloseNodes, MatchesTheNodeByNodeForm) {
  auto s = Vault();
  RandomGenerator g;
  g.Seed(2024);
  for (int trial = 0; trial < 60; ++trial) {
    const bool onLattice = trial % 2 == 0;
    const int n = 5 + static_cast<int>(g.Draw() % 400);
    const double t = onLattice ? 0.25 : 0.002 + g.Draw() / 32767.0 * 0.05;
    std::vector<BoneNode> nodes;
    for (int i = 0; i < n; ++i) {
      if (onLattice)
        nodes.push_back({(g.Draw() % 9) * 0.125, (g.Draw() % 9) * 0.125, (g.Draw() % 3) * 0.125, 0});
      else
        nodes.push_back({g.Draw() / 32767.0 * 0.3, g.Draw() / 32767.0 * 0.3, g.Draw() / 32767.0 * 0.1, 0});
    }
    std::vector<BoneNode> params = nodes;
    for (int i = 0; i < n; ++i) params[static_cast<size_t>(i)] = {i * 1.0, -i * 1.0, 0, i};
    std::vector<BoneMember> members;
    const int m = static_cast<int>(g.Draw() % 600);
    for (int k = 0; k < m; ++k) {
      int a = static_cast<int>(g.Draw() % (n + 3)) - 1, b = static_cast<int>(g.Draw() % (n + 3)) - 1;
      members.push_back({a, b});
      if (k % 7 == 0) members.push_back({b, a});
    }
    auto nodes2 = nodes, params2 = params;
    auto members2 = members;
    int fast = s->MergeCloseNodes(params, nodes, members, t);
    int slow = literal::MergeCloseNodes(params2, nodes2, members2, t);
    ASSERT_EQ(fast, slow) << trial;
    ASSERT_EQ(params, params2) << trial;
    ASSERT_EQ(nodes, nodes2) << trial;
    ASSERT_EQ(members, members2) << trial;
  }
}

TEST(MergeCloseNodes, MatchesTheNodeByNodeFormOnALargeLattice) {
  auto s = std::move(BuildInitialShape(1, 3, 3, 2, 0).surface);
  Lattice l = MakeLattice(*s, 0.02, 0.8, 3);
  ASSERT_EQ(l.nodes.size(), 2u * 51u * 52u);
  Lattice copy = l;
  // A tolerance of half the step merges jittered neighbours as well as the seams.
  const double t = 0.01;
  EXPECT_EQ(s->MergeCloseNodes(l.params, l.nodes, l.members, t),
            literal::MergeCloseNodes(copy.params, copy.nodes, copy.members, t));
  EXPECT_EQ(l.params, copy.params);
  EXPECT_EQ(l.nodes, copy.nodes);
  EXPECT_EQ(l.members, copy.members);
  EXPECT_LT(l.nodes.size(), 2u * 51u * 51u);
}

TEST(MergeCloseNodes, DegenerateTolerancesAndPoints) {
  auto s = Vault();
  std::vector<BoneNode> nodes = {
      {0, 0, 0, 0}, {0, 0, 0, 0}, {kNaN, 0, 0, 0}, {kInf, 0, 0, 0}, {1e300, 0, 0, 0}};
  for (double t : {0.0, -1.0, 1e-9, 1.0, 1e301, kInf, kNaN}) {
    auto n1 = nodes, p1 = nodes, n2 = nodes, p2 = nodes;
    std::vector<BoneMember> m1 = {{0, 1}, {2, 3}, {3, 4}, {1, 4}}, m2 = m1;
    EXPECT_EQ(s->MergeCloseNodes(p1, n1, m1, t), literal::MergeCloseNodes(p2, n2, m2, t)) << t;
    EXPECT_EQ(m1, m2) << t;
  }
}

TEST(TrianglesFromMembers, Examples) {
  auto s = Vault();
  std::vector<BoneTriangle> t;
  EXPECT_EQ(s->TrianglesFromMembers({{0, 1}, {1, 2}, {0, 2}}, t), 1);
  EXPECT_EQ(t, (std::vector<BoneTriangle>{{1, 0, 2, 0}}));
  EXPECT_EQ(s->TrianglesFromMembers({{0, 1}, {1, 2}, {2, 3}, {0, 3}, {0, 2}}, t), 2);
  EXPECT_EQ(t, (std::vector<BoneTriangle>{{1, 0, 2, 0}, {3, 2, 0, 0}}));
  EXPECT_EQ(s->TrianglesFromMembers({}, t), 0);
  EXPECT_TRUE(t.empty());
}

TEST(TrianglesFromMembers, MatchesTheEdgeByEdgeForm) {
  auto s = Vault();
  RandomGenerator g;
  g.Seed(77);
  for (int trial = 0; trial < 300; ++trial) {
    const int nodes = 3 + static_cast<int>(g.Draw() % 12);
    const int count = static_cast<int>(g.Draw() % 60);
    std::vector<BoneMember> members;
    for (int k = 0; k < count; ++k)
      members.push_back({static_cast<int>(g.Draw() % nodes) - (trial % 5 == 0 ? 1 : 0),
                         static_cast<int>(g.Draw() % nodes)});
    std::vector<BoneTriangle> fast, slow;
    ASSERT_EQ(s->TrianglesFromMembers(members, fast), literal::TrianglesFromMembers(members, slow));
    ASSERT_EQ(fast, slow) << trial;
  }
  Lattice l = MakeLattice(*s, 0.05, 0.8, 5);
  s->MergeCloseNodes(l.params, l.nodes, l.members, 1e-9);
  std::vector<BoneTriangle> fast, slow;
  EXPECT_EQ(s->TrianglesFromMembers(l.members, fast), literal::TrianglesFromMembers(l.members, slow));
  EXPECT_EQ(fast, slow);
  EXPECT_GE(fast.size(), 4u * 20u * 20u);
}

TEST(NodeNormals, FlatNetPointsUp) {
  auto s = Flat();
  std::vector<BoneNode> params;
  for (double u : {0.0, 0.1, 0.5, 0.7, 1.0})
    for (double v : {0.0, 0.3, 0.5, 0.9, 1.0}) params.push_back({u, v, 0, 0});
  std::vector<Point3D> normals = {{1, 1, 1}};
  ASSERT_EQ(s->NodeNormals(params, normals), static_cast<int>(params.size()));
  for (const Point3D& n : normals) EXPECT_EQ(n, (Point3D{0, 0, 1}));
}

// At u = 0.5 the node belongs to the left patch, evaluated at local 1 and 1.002.
TEST(NodeNormals, SeamNodesUseTheLowerOrLeftPatch) {
  auto s = Flat([](int c, int r) { return c > 3 ? (c - 3) * 0.2 : 0.0; });
  auto p0 = s->GetPatch(0);
  const double u = 0.5, v = 0.3;
  const Point3D p = p0->Evaluate(2 * (u - 0), 2 * (v - 0));
  const Point3D pu = p0->Evaluate(2 * ((u + 0.001) - 0), 2 * (v - 0));
  const Point3D pv = p0->Evaluate(2 * (u - 0), 2 * ((v + 0.001) - 0));
  const Point3D expected = Normalise(Cross(Normalise(pu - p), Normalise(pv - p)));
  std::vector<Point3D> normals;
  ASSERT_EQ(s->NodeNormals({{u, v, 0, 0}, {0.5000001, v, 0, 0}}, normals), 2);
  EXPECT_EQ(normals[0], expected);
  EXPECT_EQ(normals[0], (Point3D{0, 0, 1}));
  EXPECT_LT(normals[1].z, 0.99);  // the right patch is tilted

  CSurfaceMesh broken;
  broken.net.pop_back();
  EXPECT_EQ(broken.NodeNormals({{0.2, 0.2, 0, 0}}, normals), 0);
  EXPECT_TRUE(normals.empty());
}

TEST(SurfaceSamplers, RandomSurfaceNodes) {
  auto s = Vault();
  SharedRandom().Seed(10);
  std::vector<Point3D> out;
  EXPECT_EQ(s->RandomSurfaceNodes(5, nullptr, out), 20);
  RandomGenerator g;
  g.Seed(10);
  for (int k = 0; k < 4; ++k) {
    auto patch = s->GetPatch(k);
    for (int i = 0; i < 5; ++i) {
      double u = g.Draw() / 32767.0, v = g.Draw() / 32767.0;
      EXPECT_EQ(out[static_cast<size_t>(5 * k + i)], patch->Evaluate(u, v));
    }
  }
}

TEST(SurfaceSamplers, RandomParameterNodesAvoidGlobalHoles) {
  auto s = Vault();
  std::vector<Point3D> holes = {{0.25, 0.25, 0.2}, {0.75, 0.6, 0.1}};
  std::vector<BoneNode> params, nodes;
  EXPECT_EQ(s->RandomParameterNodes(400, &holes, params, nodes), 405);
  ASSERT_EQ(params.size(), 405u);
  EXPECT_EQ(params[4], (BoneNode{0.5, 0.5, 0, 0}));
  for (size_t i = 0; i < params.size(); ++i) {
    EXPECT_NEAR(nodes[i].x, s->PointAt(params[i].x, params[i].y).x, 1e-12);
    EXPECT_NEAR(nodes[i].z, s->PointAt(params[i].x, params[i].y).z, 1e-12);
    if (i < 5) continue;
    for (const Point3D& h : holes)
      EXPECT_GE(std::hypot(params[i].x - h.x, params[i].y - h.y), h.z - 1e-12) << i;
    const size_t k = (i - 5) / 100;
    EXPECT_EQ(params[i].x >= 0.5, k % 2 == 1) << i;
    EXPECT_EQ(params[i].y >= 0.5, k / 2 == 1) << i;
  }
}

TEST(SurfaceSamplers, CentreNodes) {
  auto s = Vault();
  std::vector<BoneNode> params, nodes;
  EXPECT_EQ(s->CentreNodes(params, nodes), 4);
  const double c[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(params[k], (BoneNode{c[k][0], c[k][1], 0, 0}));
    EXPECT_EQ(At(nodes[k]), s->GetPatch(k)->Evaluate(0.5, 0.5));
  }
}

TEST(SurfaceSamplers, ConnectNodesOnAGrid) {
  auto s = Flat();
  // A 3 x 3 grid of spacing 0.25; the 3D nodes are the parameters themselves.
  std::vector<BoneNode> grid;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) grid.push_back({0.25 + 0.25 * c, 0.25 + 0.25 * r, 0, 0});
  for (double reach : {0.4, 0.6}) {
    std::vector<BoneMember> members = {{7, 7}};
    // Sides (0.25) and one diagonal per cell (0.354; the crossing one goes); at 0.6 the members of two
    // steps run on top of shorter ones and the knight moves cross them.
    EXPECT_EQ(s->ConnectNodes(grid, grid, members, reach), 16) << reach;
    std::set<std::pair<int, int>> got;
    for (const BoneMember& m : members) got.insert({m.node1, m.node2});
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 2; ++c) EXPECT_TRUE(got.count({3 * r + c, 3 * r + c + 1}));
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 2; ++r) EXPECT_TRUE(got.count({3 * r + c, 3 * r + c + 3}));
    // Each cell keeps exactly one of its diagonals: the first by node order.
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        const int a = 3 * r + c;
        EXPECT_TRUE(got.count({a, a + 4})) << a;
        EXPECT_FALSE(got.count({a + 1, a + 3})) << a;
      }
  }
  std::vector<BoneMember> members;
  EXPECT_EQ(s->ConnectNodes(grid, grid, members, 0.2), 0);
}

TEST(SurfaceSamplers, SubdivideLongMembers) {
  auto s = Flat();
  std::vector<BoneNode> params = {{0.1, 0.1, 0, 0}, {0.9, 0.1, 0, 0}, {0.1, 0.2, 0, 0}};
  std::vector<BoneNode> nodes = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0.1, 0, 0}};
  const std::vector<BoneMember> members = {{0, 1}, {0, 2}, {0, 5}, {-1, 1}};
  EXPECT_EQ(s->SubdivideLongMembers(params, nodes, members, 0.3), 3);
  ASSERT_EQ(params.size(), 6u);
  const double us[3] = {0.1 + 0.8 * 0.25, 0.1 + 0.8 * 0.5, 0.1 + 0.8 * 0.75};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(params[3 + k].x, us[k], 1e-15);
    EXPECT_EQ(params[3 + k].y, 0.1);
    EXPECT_NEAR(nodes[3 + k].x, us[k], 1e-12);  // the flat net maps parameters to themselves
    EXPECT_NEAR(nodes[3 + k].y, 0.1, 1e-12);
  }
  EXPECT_EQ(s->SubdivideLongMembers(params, nodes, members, 0.0), 0);
  EXPECT_EQ(s->SubdivideLongMembers(params, nodes, members, 5.0), 0);
}

}  // namespace
}  // namespace vornak
