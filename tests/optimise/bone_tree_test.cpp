// CBoneTree: the "tree" record and its old versions, out.txt, member faces, the compaction (against
// the literal algorithm on random networks) and the small queries.
#include "optimise/bone_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "common/archive.h"
#include "literal_compact.h"
#include "tests/support/archive_bytes.h"

namespace vornak {
namespace {

using Bytes = test_support::ArchiveBytes;

void ExpectSameLists(const CBoneTree& a, const CBoneTree& b) {
  EXPECT_EQ(a.m_aNodes, b.m_aNodes);
  EXPECT_EQ(a.m_aRestraints, b.m_aRestraints);
  EXPECT_EQ(a.m_aNormals, b.m_aNormals);
  EXPECT_EQ(a.m_aMembers, b.m_aMembers);
  EXPECT_EQ(a.m_aLoads, b.m_aLoads);
  EXPECT_EQ(a.m_aTriangles, b.m_aTriangles);
  EXPECT_EQ(a.m_aSections, b.m_aSections);
}

// CBoneTree owns its faces and is neither copied nor moved; tests build networks in place.
using Tree = std::unique_ptr<CBoneTree>;

void CopyLists(const CBoneTree& from, CBoneTree& to) {
  to.m_aNodes = from.m_aNodes;
  to.m_aRestraints = from.m_aRestraints;
  to.m_aNormals = from.m_aNormals;
  to.m_aMembers = from.m_aMembers;
  to.m_aLoads = from.m_aLoads;
  to.m_aTriangles = from.m_aTriangles;
  to.m_aSections = from.m_aSections;
}

Tree SmallTree() {
  auto p = std::make_unique<CBoneTree>();
  CBoneTree& t = *p;
  t.m_aNodes = {{0.0, 0.0, 0.0, 3}, {0.5, 0.25, 0.125, -1}};
  t.m_aMembers = {{0, 1}};
  t.m_aLoads = {{1, 0, 1, 0.0, -2.5, 10.0}};
  t.m_aSections = {{0, 1, 0.05}};
  t.m_aRestraints = {255, 0};
  t.m_aNormals = {{0.0, 0.0, 1.0}};
  t.m_aTriangles = {{0, 1, 1, 7}};
  return p;
}

Bytes SmallTreeBytes() {
  Bytes e;
  e.str("4").i32(2).f64(0.0).f64(0.0).f64(0.0).i32(3).f64(0.5).f64(0.25).f64(0.125).i32(-1);
  e.i32(1).i32(0).i32(1);
  e.i32(1).i32(1).i32(0).i32(1).f64(0.0).f64(-2.5).f64(10.0);
  e.i32(1).i32(0).i32(1).f64(0.05);
  e.i32(2).i32(255).i32(0);
  e.i32(1).f64(0.0).f64(0.0).f64(1.0);
  e.i32(1).i32(0).i32(1).i32(1).i32(7);
  return e;
}

TEST(BoneTreeRecord, StoredFormIsByteExact) {
  Tree p = SmallTree();
  CBoneTree& t = *p;
  ArchiveWriter w;
  t.Write(w);
  EXPECT_EQ(w.bytes(), SmallTreeBytes().b);

  CBoneTree empty;
  ArchiveWriter we;
  empty.Write(we);
  EXPECT_EQ(we.bytes(), Bytes().str("4").i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).b);
}

TEST(BoneTreeRecord, RoundTripsByteForByte) {
  std::mt19937 rng(5);
  std::vector<Tree> trees;
  trees.push_back(std::make_unique<CBoneTree>());
  trees.push_back(SmallTree());
  auto bigTree = std::make_unique<CBoneTree>();
  CBoneTree& big = *bigTree;
  std::uniform_real_distribution<double> u(-5.0, 5.0);
  for (int i = 0; i < 300; ++i) {
    big.m_aNodes.push_back({u(rng), u(rng), u(rng), static_cast<int32_t>(rng())});
    big.m_aMembers.push_back({static_cast<int32_t>(rng()), static_cast<int32_t>(rng() % 300)});
    if (i % 3 == 0) big.m_aRestraints.push_back(static_cast<int32_t>(rng()));
    if (i % 5 == 0) big.m_aNormals.push_back({u(rng), u(rng), u(rng)});
    if (i % 7 == 0) big.m_aLoads.push_back({i, i, i + 3, u(rng), u(rng), u(rng)});
    if (i % 2 == 0) big.m_aSections.push_back({i, i + 1, u(rng)});
    if (i % 4 == 0) big.m_aTriangles.push_back({i, i + 1, i + 2, -i});
  }
  trees.push_back(std::move(bigTree));
  for (Tree& p : trees) {
    CBoneTree& src = *p;
    ArchiveWriter w;
    src.Write(w);
    CBoneTree back;
    ArchiveReader r(w.bytes());
    back.Read(r);
    EXPECT_TRUE(r.AtEnd());
    ExpectSameLists(src, back);
    EXPECT_EQ(back.m_aNodes.size(), src.m_aNodes.size());
    EXPECT_EQ(back.m_aTriangles.size(), src.m_aTriangles.size());
    ArchiveWriter again;
    back.Write(again);
    EXPECT_EQ(again.bytes(), w.bytes());
  }
}

TEST(BoneTreeRecord, OlderVersions) {
  // Node (1, 2, 3) and (4, 5, 6) without tags, member (0, 1), no loads, one section.
  auto body = [](Bytes& e) {
    e.i32(2).f64(1).f64(2).f64(3).f64(4).f64(5).f64(6);
    e.i32(1).i32(0).i32(1).i32(0).i32(1).i32(1).i32(0).f64(0.5);
  };
  Bytes v1;
  v1.str("1");
  body(v1);
  Bytes v2;
  v2.str("2");
  body(v2);
  v2.i32(2).i32(255).i32(0).i32(1).f64(0).f64(0).f64(1);
  Bytes v3;
  v3.str("3");
  body(v3);
  v3.i32(1).i32(7).i32(2).f64(0).f64(1).f64(0).f64(1).f64(0).f64(0);
  v3.i32(1).i32(0).i32(1).i32(0).i32(9);

  const std::vector<BoneNode> nodes{{1, 2, 3, 0}, {4, 5, 6, 0}};
  struct Case {
    const Bytes* bytes;
    std::vector<int32_t> restraints;
    std::vector<Point3D> normals;
    std::vector<BoneTriangle> triangles;
  };
  const Case cases[] = {
      {&v1, {}, {}, {}},
      {&v2, {255, 0}, {{0, 0, 1}}, {}},
      {&v3, {7}, {{0, 1, 0}, {1, 0, 0}}, {{0, 1, 0, 9}}},
  };
  for (const Case& c : cases) {
    CBoneTree t;
    t.m_aNodes = {{9, 9, 9, 9}};  // replaced by every version
    ArchiveReader r(c.bytes->b);
    t.Read(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(t.m_aNodes, nodes);
    EXPECT_EQ(t.m_aMembers, (std::vector<BoneMember>{{0, 1}}));
    EXPECT_TRUE(t.m_aLoads.empty());
    EXPECT_EQ(t.m_aSections, (std::vector<MemberSection>{{1, 0, 0.5}}));
    EXPECT_EQ(t.m_aRestraints, c.restraints);
    EXPECT_EQ(t.m_aNormals, c.normals);
    EXPECT_EQ(t.m_aTriangles, c.triangles);
  }
  // A version below 1 reads nothing beyond the version string.
  Tree zero = SmallTree();
  const std::string versionOnly = Bytes().str("0").b;
  ArchiveReader r(versionOnly);
  zero->Read(r);
  ExpectSameLists(*zero, *SmallTree());
}

TEST(BoneTreeRecord, TruncationsAndOversizedCountsAreRefusedAndChangeNothing) {
  const std::string all = SmallTreeBytes().b;
  for (size_t n = 0; n < all.size(); ++n) {
    Tree t = SmallTree();
    t->m_aNodes.push_back({7, 7, 7, 7});
    Tree before = SmallTree();
    before->m_aNodes.push_back({7, 7, 7, 7});
    ArchiveReader r(std::string_view(all).substr(0, n));
    EXPECT_THROW(t->Read(r), ArchiveError) << n;
    ExpectSameLists(*t, *before);
  }
  // Offsets of the seven counts in the small record.
  const size_t nodes = 2, members = nodes + 4 + 2 * 28, loads = members + 4 + 8, sections = loads + 4 + 36,
               restraints = sections + 4 + 16, normals = restraints + 4 + 8, triangles = normals + 4 + 24;
  for (size_t at : {nodes, members, loads, sections, restraints, normals, triangles}) {
    for (int32_t count : {100, 0x7FFFFFFF, -1}) {
      std::string bad = all;
      std::memcpy(&bad[at], &count, 4);
      CBoneTree t;
      ArchiveReader r(bad);
      EXPECT_THROW(t.Read(r), ArchiveError) << at << " " << count;
      EXPECT_TRUE(t.m_aNodes.empty());
    }
  }
}

TEST(BoneTreeText, EmptyNetworkIsFourLines) {
  CBoneTree t;
  std::string out = "old";
  t.WriteText(out);
  EXPECT_EQ(out, "   0\r\n   0\r\n\r\n   0\r\n");
}

TEST(BoneTreeText, SmallNetwork) {
  CBoneTree t;
  t.m_aNodes = {{0.0, 0.0, 0.0, 0}, {0.5, 0.25, 0.125, -1}, {1.0, 1.0, 0.0078125, 2}};
  t.m_aMembers = {{0, 1}, {1, 2}, {2, 12344}};
  t.m_aRestraints = {255, 0x55};  // the third node has no flags: no lines for it
  t.m_aNormals = {{0.0, 0.0, 1.0}};
  t.m_aTriangles = {{0, 1, 2, -3}};
  std::string out;
  t.WriteText(out);
  EXPECT_EQ(out,
            "   3\r\n"
            "   1    2\r\n"
            "   2    3\r\n"
            "   3 12345\r\n"
            "   3\r\n"
            "   1    1    1    1    1    1\r\n"
            "   1    0    1    1    0    1\r\n"
            "0.000000 0.000000 0.000000 0\r\n"
            "0.500000 0.250000 0.125000 -1\r\n"
            "\r\n"
            "0.000000 0.000000 1.000000\r\n"
            "   1\r\n"
            "   1    2    3   -3\r\n");
  // More normals than flagged nodes: only the flagged ones are written; the exact half rounds up.
  t.m_aNormals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  t.m_aRestraints = {1, 2, 4};
  t.m_aMembers.clear();
  t.m_aTriangles.clear();
  t.WriteText(out);
  EXPECT_EQ(out,
            "   0\r\n   3\r\n"
            "   1    0    0    0    0    0\r\n"
            "   0    1    0    0    0    0\r\n"
            "   0    0    1    0    0    0\r\n"
            "0.000000 0.000000 0.000000 0\r\n"
            "0.500000 0.250000 0.125000 -1\r\n"
            "1.000000 1.000000 0.007813 2\r\n"
            "\r\n"
            "0.000000 0.000000 1.000000\r\n"
            "0.000000 1.000000 0.000000\r\n"
            "1.000000 0.000000 0.000000\r\n"
            "   0\r\n");
}

TEST(BoneTreeFaces, CornersNormalsAttributesAndSkippedSections) {
  CBoneTree t;
  t.m_aNodes = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 2, 0}};
  t.m_aNormals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};  // node 3 has none
  t.m_aSections = {{0, 1, 0.2}, {0, 5, 0.1}, {-1, 0, 0.1}, {1, 3, 0.1}, {1, 2, 0.5}};
  t.m_aViolations = {{2, 1}, {1, 2}};
  t.m_aFaces.push_back(std::make_unique<CFacet>(std::vector<Point3D>{{9, 9, 9}}));
  ASSERT_EQ(t.BuildMemberFaces(2.0), 2);
  ASSERT_EQ(t.m_aFaces.size(), 2u);
  const CFacet& a = *t.m_aFaces[0];
  EXPECT_EQ(a.count, 5);
  EXPECT_EQ(a.vertices,
            (std::vector<Point3D>{{0, -0.05, 0}, {1, -0.05, 0}, {1, 0.05, 0}, {0, 0.05, 0}, {0, -0.05, 0}}));
  EXPECT_EQ(a.normal, (Point3D{0, 0, 1}));
  EXPECT_EQ(a.attribute, 0);
  const CFacet& b = *t.m_aFaces[1];
  EXPECT_EQ(b.vertices, (std::vector<Point3D>{
                            {1.125, 0, 0}, {1.125, 1, 0}, {0.875, 1, 0}, {0.875, 0, 0}, {1.125, 0, 0}}));
  EXPECT_EQ(b.attribute, 1);
  EXPECT_TRUE(t.IsViolating(4));
  EXPECT_FALSE(t.IsViolating(0));
  EXPECT_FALSE(t.IsViolating(5));
  EXPECT_FALSE(t.IsViolating(-1));
}

TEST(BoneTreeFaces, NormalIsTheMeanOfTheNodeNormals) {
  CBoneTree t;
  t.m_aNodes = {{0, 0, 0, 0}, {0, 0, 1, 0}};
  t.m_aNormals = {{1, 0, 0}, {0, 1, 0}};
  t.m_aSections = {{0, 1, 1.0}};
  ASSERT_EQ(t.BuildMemberFaces(1.0), 1);
  const double s = 0.5 / std::sqrt(0.5);
  EXPECT_EQ(t.m_aFaces[0]->normal, (Point3D{s, s, 0}));
  // d = (0, 0, 1), c = d x n, along (-1, 1, 0): the face lies across the normal, half a width each side.
  const Point3D c1 = t.m_aFaces[0]->vertices[0];
  EXPECT_NEAR(c1.x, -0.5 * s, 1e-15);
  EXPECT_NEAR(c1.y, 0.5 * s, 1e-15);
  EXPECT_EQ(c1.z, 0.0);
  EXPECT_EQ(t.m_aFaces[0]->vertices[2], (Point3D{-c1.x, -c1.y, 1}));
  // A zero width and zero-length member still give a (degenerate) face.
  t.m_aSections = {{0, 0, 0.0}};
  ASSERT_EQ(t.BuildMemberFaces(1.0), 1);
  for (const Point3D& v : t.m_aFaces[0]->vertices) EXPECT_EQ(v, (Point3D{0, 0, 0}));
}

TEST(BoneTreeCompact, EdgeCases) {
  struct Case {
    const char* name;
    Tree in;
    std::vector<BoneNode> nodes;
    std::vector<BoneMember> members;
    std::vector<BoneTriangle> triangles;
    std::vector<BoneLoad> loads;
  };
  auto net = [](std::vector<BoneNode> nodes, std::vector<BoneMember> members,
                std::vector<BoneTriangle> triangles, std::vector<BoneLoad> loads) {
    auto t = std::make_unique<CBoneTree>();
    t->m_aNodes = std::move(nodes);
    t->m_aMembers = std::move(members);
    t->m_aTriangles = std::move(triangles);
    t->m_aLoads = std::move(loads);
    t->m_aRestraints.assign(t->m_aNodes.size(), 0);
    t->m_aNormals.assign(t->m_aNodes.size(), Point3D{0, 0, 1});
    return t;
  };
  const std::vector<BoneNode> line{{0, 0, 0, 5}, {1, 0, 0, 6},  {2, 0, 0, 7},  {3, 0, 0, 8},
                                   {4, 0, 0, 9}, {5, 0, 0, 10}, {6, 0, 0, 11}, {7, 0, 0, 12}};
  auto tag = [&line](int i, int t) {
    BoneNode n = line[static_cast<size_t>(i)];
    n.tag = t;
    return n;
  };
  std::vector<Case> cases;
  cases.push_back({"single member", net(line, {{0, 1}}, {}, {}), {}, {}, {}, {}});
  cases.push_back({"two isolated members", net(line, {{0, 1}, {2, 3}}, {}, {}), {}, {}, {}, {}});
  cases.push_back({"chain keeps its nodes, renumbered in old order",
                   net(line, {{4, 2}, {2, 6}}, {}, {}),
                   {tag(2, 0), tag(4, 0), tag(6, 0)},
                   {{1, 0}, {0, 2}},
                   {},
                   {}});
  cases.push_back({"load-only node keeps its tag, triangle-only node gets -1",
                   net(line, {{0, 1}, {1, 2}}, {{3, 4, 5, 42}}, {{1, 7, 7, 0, 0, -1}}),
                   {tag(0, 0), tag(1, 0), tag(2, 0), tag(3, -1), tag(4, -1), tag(5, -1), line[7]},
                   {{0, 1}, {1, 2}},
                   {{3, 4, 5, 42}},
                   {{1, 6, 6, 0, 0, -1}}});
  cases.push_back({"a load range is remapped on its ends only",
                   net(line, {{0, 3}, {3, 7}}, {}, {{2, 3, 7, 1, 2, 3}}),
                   {tag(0, 0), tag(3, 0), tag(7, 0)},
                   {{0, 1}, {1, 2}},
                   {},
                   {{2, 1, 2, 1, 2, 3}}});
  cases.push_back({"degenerate members go after the touch test",
                   net({{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 5e-7, 0}, {2, 0, 0, 0}},
                       {{0, 0}, {0, 1}, {1, 2}, {2, 3}}, {}, {}),
                   // (2, 3) touches only the coincident (1, 2), and survives it.
                   {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 5e-7, 0}, {2, 0, 0, 0}},
                   {{0, 1}, {2, 3}},
                   {},
                   {}});
  cases.push_back({"closer than 1e-6 is the Euclidean distance",
                   // Each axis differs by 6e-7: the sum of the differences is above 1e-6, the distance not.
                   net({{0, 0, 0, 0}, {6e-7, 6e-7, 0, 0}, {5, 5, 5, 0}}, {{0, 1}, {1, 2}}, {}, {}),
                   {{6e-7, 6e-7, 0, 0}, {5, 5, 5, 0}},
                   {{0, 1}},
                   {},
                   {}});
  cases.push_back({"degenerate triangles",
                   net(line, {{0, 1}, {1, 2}}, {{0, 0, 1, 1}, {0, 1, 2, 2}, {2, 1, 2, 3}}, {}),
                   {tag(0, 0), tag(1, 0), tag(2, 0)},
                   {{0, 1}, {1, 2}},
                   {{0, 1, 2, 2}},
                   {}});
  cases.push_back({"indices outside the node list are dropped",
                   net(line, {{0, 1}, {1, 8}, {1, 2}, {-1, 2}}, {{0, 1, 9, 0}, {-5, 0, 1, 0}, {0, 1, 2, 0}},
                       {{1, 0, 8, 1, 1, 1}, {2, -1, 2, 1, 1, 1}, {3, 2, 2, 1, 1, 1}}),
                   {tag(0, 0), tag(1, 0), tag(2, 0)},
                   {{0, 1}, {1, 2}},
                   {{0, 1, 2, 0}},
                   {{3, 2, 2, 1, 1, 1}}});
  for (Case& c : cases) {
    CBoneTree& t = *c.in;
    t.CompactNetwork();
    EXPECT_EQ(t.m_aNodes, c.nodes) << c.name;
    EXPECT_EQ(t.m_aMembers, c.members) << c.name;
    EXPECT_EQ(t.m_aTriangles, c.triangles) << c.name;
    EXPECT_EQ(t.m_aLoads, c.loads) << c.name;
    EXPECT_EQ(t.m_aRestraints.size(), t.m_aNodes.size()) << c.name;
    EXPECT_EQ(t.m_aNormals.size(), t.m_aNodes.size()) << c.name;
  }
}

TEST(BoneTreeCompact, NodesFromTheExternalGeneratorAreCompleted) {
  CBoneTree t;
  t.m_aNodes = {{0, 0, 0.0, 0}, {1, 0, 0.009, 0}, {1, 1, 0.01, 0}, {0, 1, 0.5, 0}};
  t.m_aMembers = {{0, 1}, {1, 2}, {2, 3}};
  t.m_aRestraints = {7};                  // only the first node has a flag
  t.m_aNormals = {{1, 0, 0}, {0, 1, 0}};  // and only two have normals
  t.CompactNetwork();
  EXPECT_EQ(t.m_aRestraints, (std::vector<int32_t>{7, 255, 0, 0}));
  EXPECT_EQ(t.m_aNormals, (std::vector<Point3D>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 1}}));
}

// A random network with repeated and coincident nodes, stray indices and partial flag and normal lists.
void RandomNetwork(std::mt19937& rng, CBoneTree& t) {
  const int n = static_cast<int>(rng() % 14);
  auto pick = [&](int spread) {
    return static_cast<double>(static_cast<int>(rng() % 3)) * 0.5 + (rng() % spread == 0 ? 4e-7 : 0.0);
  };
  for (int i = 0; i < n; ++i)
    t.m_aNodes.push_back(
        {pick(4), pick(4), rng() % 4 == 0 ? 0.005 : pick(3), static_cast<int32_t>(rng() % 5) - 2});
  auto index = [&]() -> int32_t {
    const unsigned r = rng() % 40;
    if (r == 0) return -1;
    if (r == 1) return n;
    if (r == 2) return 1000000;
    return n > 0 ? static_cast<int32_t>(rng() % static_cast<unsigned>(n)) : static_cast<int32_t>(r % 3);
  };
  const int m = static_cast<int>(rng() % 25);
  for (int i = 0; i < m; ++i) t.m_aMembers.push_back({index(), index()});
  const int tr = static_cast<int>(rng() % 8);
  for (int i = 0; i < tr; ++i)
    t.m_aTriangles.push_back({index(), index(), index(), static_cast<int32_t>(rng() % 9)});
  const int l = static_cast<int>(rng() % 6);
  for (int i = 0; i < l; ++i) {
    int32_t a = index(), b = index();
    t.m_aLoads.push_back({i + 1, std::min(a, b), std::max(a, b), 0.0, 0.0, -1.0 * i});
  }
  const int flags = n > 0 ? static_cast<int>(rng() % static_cast<unsigned>(n + 1)) : 0;
  for (int i = 0; i < flags; ++i) t.m_aRestraints.push_back(static_cast<int32_t>(rng() % 256));
  const int normals = n > 0 ? static_cast<int>(rng() % static_cast<unsigned>(n + 1)) : 0;
  for (int i = 0; i < normals; ++i) t.m_aNormals.push_back({0.0, static_cast<double>(i), 1.0});
}

TEST(BoneTreeCompact, MatchesTheLiteralAlgorithmOnRandomNetworks) {
  std::mt19937 rng(20240601);
  for (int round = 0; round < 20000; ++round) {
    CBoneTree fast, slow;
    RandomNetwork(rng, fast);
    CopyLists(fast, slow);
    fast.CompactNetwork();
    literal::CompactNetwork(slow);
    ExpectSameLists(fast, slow);
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "round " << round;
      break;
    }
    const int n = static_cast<int>(fast.m_aNodes.size());
    auto ok = [n](int32_t i) { return i >= 0 && i < n; };
    for (const BoneMember& mb : fast.m_aMembers) ASSERT_TRUE(ok(mb.node1) && ok(mb.node2));
    for (const BoneTriangle& t : fast.m_aTriangles) ASSERT_TRUE(ok(t.a) && ok(t.b) && ok(t.c));
    for (const BoneLoad& ld : fast.m_aLoads) ASSERT_TRUE(ok(ld.node1) && ok(ld.node2));
  }
}

TEST(BoneTreeQueries, BoundsEndsAndLoads) {
  CBoneTree t;
  Point3D lo, hi;
  t.GetBounds(lo, hi);
  const double f = 3.4028234663852886e+38;
  EXPECT_EQ(lo, (Point3D{f, f, f}));
  EXPECT_EQ(hi, (Point3D{-f, -f, -f}));
  t.m_aNodes = {{1, -2, 3, 0}, {-1, 5, 0.5, 0}, {0, 0, 7, 0}};
  t.GetBounds(lo, hi);
  EXPECT_EQ(lo, (Point3D{-1, -2, 0.5}));
  EXPECT_EQ(hi, (Point3D{1, 5, 7}));

  t.m_aSections = {{0, 2, 0.25}, {0, 3, 0.1}, {-1, 0, 0.1}};
  Point3D pair[2];
  double size = 0;
  EXPECT_EQ(t.GetSectionEnds(0, pair, size), 0);
  EXPECT_EQ(pair[0], (Point3D{1, -2, 3}));
  EXPECT_EQ(pair[1], (Point3D{0, 0, 7}));
  EXPECT_EQ(size, 0.25);
  for (int i : {1, 2, 3, -1}) EXPECT_EQ(t.GetSectionEnds(i, pair, size), -1) << i;

  t.m_aMembers = {{1, 0}, {2, 3}};
  Point3D a, b;
  EXPECT_TRUE(t.GetMemberEnds(0, a, b));
  EXPECT_EQ(a, (Point3D{-1, 5, 0.5}));
  EXPECT_EQ(b, (Point3D{1, -2, 3}));
  EXPECT_FALSE(t.GetMemberEnds(1, a, b));
  EXPECT_FALSE(t.GetMemberEnds(2, a, b));
  EXPECT_FALSE(t.GetMemberEnds(-1, a, b));

  t.m_aLoads = {{1, 0, 2, 1, 0, 0}, {2, 1, 1, 0, 1, 0}, {3, 2, 0, 0, 0, 1}, {4, 1, 5, 0, 0, 2}};
  EXPECT_EQ(t.LoadsAt(0), (std::vector<Point3D>{{1, 0, 0}}));
  EXPECT_EQ(t.LoadsAt(1), (std::vector<Point3D>{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}));
  EXPECT_EQ(t.LoadsAt(2), (std::vector<Point3D>{{1, 0, 0}, {0, 0, 2}}));
  EXPECT_TRUE(t.LoadsAt(3).empty());  // outside the node list although the last load covers it
  EXPECT_TRUE(t.LoadsAt(-1).empty());
}

}  // namespace
}  // namespace vornak
