// The growth generator's stages on small hand-made fronts and lists, each rule on a case that shows it.
#include <gtest/gtest.h>

#include <cmath>

#include "common/plane_geometry.h"
#include "formgen/growth_generator.h"

namespace vornak {
namespace {

// A plane z = 0 over the unit square whose patches map parameters to themselves.
std::unique_ptr<CSurfaceMesh> FlatSurface() {
  auto s = std::make_unique<CSurfaceMesh>(2, 2, 3, 3);
  const int cols = s->Cols(), rows = s->Rows();
  s->net.resize(static_cast<size_t>(cols * rows));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) s->SetControlPoint(c, r, {c / (cols - 1.0), r / (rows - 1.0), 0.0});
  return s;
}

struct GrowthFixture : testing::Test {
  std::vector<BoneNode> surfaceNodes, nodes, prevNodes;
  std::vector<BoneMember> members, prevMembers;
  std::vector<Point3D> normals;
  std::vector<BoneTriangle> triangles, prevTriangles;
  TreeInput input;
  std::unique_ptr<CSurfaceMesh> surface = FlatSurface();
  RandomGenerator random;
  GrowthGenerator gen{
      GrowthLists{surfaceNodes, nodes, members, normals, triangles, prevNodes, prevMembers, prevTriangles},
      input, surface.get(), random};

  int Node(double u, double v) {
    nodes.push_back({u, v, 0.0, 0});
    return static_cast<int>(nodes.size()) - 1;
  }
  // A growing tip with its node; children are given by the test.
  FrontRecord Tip(double u, double v) {
    FrontRecord f;
    f.node = Node(u, v);
    f.pos = {u, v, 0};
    f.dir = {0, 1, 0};
    return f;
  }
};

TEST(GrowthAngles, CcwAngleAndWedge) {
  const double pi = 3.141592653589793;
  EXPECT_DOUBLE_EQ(CcwAngle({1, 0, 0}, {0, 1, 0}), pi / 2);
  EXPECT_DOUBLE_EQ(CcwAngle({0, 1, 0}, {1, 0, 0}), 3 * pi / 2);
  EXPECT_EQ(CcwAngle({0.3, 0.4, 0}, {0.3, 0.4, 0}), 0.0);
  EXPECT_EQ(CcwAngle({0, 0, 0}, {1, 0, 0}), 0.0);
  EXPECT_EQ(CcwAngle({-0.0, -0.0, 0}, {1, 0, 0}), 0.0);
  // The free wedge runs counter-clockwise from the next side b to the previous side a.
  const Point3D a{-1, 0, 0}, b{1, 0, 0};
  EXPECT_TRUE(GrowthGenerator::InsideWedge(a, b, {0.1, 1, 0}));
  EXPECT_FALSE(GrowthGenerator::InsideWedge(a, b, {0.1, -1, 0}));
  EXPECT_TRUE(GrowthGenerator::InsideWedge(a, b, {0, 0, 0}));
  EXPECT_TRUE(GrowthGenerator::InsideWedge(a, b, {-1, 0, 0}));  // on the previous side: theta1 = theta2
}

TEST_F(GrowthFixture, SingleSeedGrowsNothingAndTheNetworkIsEmpty) {
  input.startPoints = {0.4};
  gen.Run();
  EXPECT_TRUE(nodes.empty());
  EXPECT_TRUE(members.empty());
  EXPECT_TRUE(triangles.empty());
  EXPECT_TRUE(surfaceNodes.empty());
  EXPECT_EQ(prevNodes.size(), 1u);  // the lower pass's lone seed, dropped by the compaction
}

TEST_F(GrowthFixture, GenerationsRunOnlyForAPositiveTruncatedQuotient) {
  // 1 / (cos(angle) * dminlen) truncated: 90 degrees and beyond run none; at 60 degrees a dminlen of
  // 1.9 runs exactly one generation (four draws per tip), 2 none (cos gives 0.5000000000000001).
  struct Case {
    double angle, dminlen;
    int draws;
  } cases[] = {{90, 0.02, 0}, {120, 0.02, 0}, {60, 1.9, 12}, {60, 2.0, 0}, {60, 2.5, 0}, {40, 0.0, 0}};
  for (const Case& c : cases) {
    nodes.clear();
    members.clear();
    triangles.clear();
    input.startPoints = {0.2, 0.5, 0.8};
    input.angle = c.angle;
    input.dminlen = c.dminlen;
    random.Seed(5);
    gen.GrowPass(0);
    RandomGenerator expected;
    expected.Seed(5);
    for (int k = 0; k < c.draws; ++k) expected.Draw();
    EXPECT_EQ(random.state(), expected.state()) << c.angle << " " << c.dminlen;
    if (c.draws == 0) {
      EXPECT_EQ(nodes.size(), 3u);
      EXPECT_TRUE(members.empty());
    }
  }
}

TEST_F(GrowthFixture, SeedsOfTheUpperPassRunInReverse) {
  input.startPoints = {0.1, 0.3, 0.9};
  input.angle = 90;  // seeds only
  gen.GrowPass(1);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].x, 0.9);
  EXPECT_EQ(nodes[2].x, 0.1);
  EXPECT_EQ(nodes[0].y, 1.0);
}

TEST_F(GrowthFixture, NarrowCornerIsClosedAndItsNeighboursRelinked) {
  std::vector<FrontRecord> front(4);
  const Point3D p[4] = {{0, 0, 0}, {0.5, -2, 0}, {1, 0, 0}, {1.5, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    front[k].node = Node(p[k].x, p[k].y);
    front[k].pos = p[k];
  }
  for (int k = 0; k < 4; ++k) {
    front[k].prev = k > 0 ? k - 1 : -1;
    front[k].next = k < 3 ? k + 1 : -1;
    if (k > 0) front[k].prevPos = p[k - 1];
    if (k < 3) front[k].nextPos = p[k + 1];
  }
  gen.CloseCorners(front);
  // Record 1's opening is 28 degrees (< 40): closed. Record 2 then has prev 0 but keeps the recorded
  // prevPos of node 1, so its opening is still measured against (0.5, -2) and it stays.
  ASSERT_EQ(front.size(), 3u);
  EXPECT_EQ(triangles, (std::vector<BoneTriangle>{{1, 0, 2, 0}}));
  EXPECT_EQ(members, (std::vector<BoneMember>{{1, 0}, {1, 2}}));
  EXPECT_EQ(front[0].next, 2);
  EXPECT_EQ(front[1].node, 2);
  EXPECT_EQ(front[1].prev, 0);
  EXPECT_EQ(front[1].prevPos, (Point3D{0.5, -2, 0}));
}

TEST_F(GrowthFixture, RecordsWithoutNeighboursOrWithEqualNeighboursAreDropped) {
  std::vector<FrontRecord> front(1);
  front[0].node = Node(0.5, 0);
  gen.CloseCorners(front);
  EXPECT_TRUE(front.empty());
  EXPECT_TRUE(triangles.empty());
}

TEST_F(GrowthFixture, ExactlyOneChildInsideTheWedgeTakesSlotOne) {
  // A tip whose free wedge is the upper half plane; the children of PlaceChildren depend on draws, so
  // the rule is checked on whatever falls: the kept child is the one inside the wedge.
  for (int seed = 1; seed < 200; ++seed) {
    FrontRecord f = Tip(0.5, 0.2);
    f.prev = f.next = 0;  // interior
    f.prevPos = {0.3, 0.2, 0};
    f.nextPos = {0.7, 0.2, 0};
    f.dir = {0.9, 0.1, 0};  // leaning, so one candidate can fall below the front
    input.dangle = 1;
    random.Seed(static_cast<uint32_t>(seed));
    RandomGenerator copy = random;
    Point3D c1, c2;
    GrowthGenerator probe(
        GrowthLists{surfaceNodes, nodes, members, normals, triangles, prevNodes, prevMembers, prevTriangles},
        input, surface.get(), copy);
    probe.PlaceChildren(f.pos, f.dir, c1, c2);
    const bool in1 = c1.y - 0.2 >= 0, in2 = c2.y - 0.2 >= 0;
    const int n = gen.GrowNode(f);
    if (in1 != in2) {
      EXPECT_EQ(n, 1);
      EXPECT_EQ(f.child1, in1 ? c1 : c2);
      EXPECT_EQ(f.child2, c2);
    } else if (!in1) {
      EXPECT_EQ(n, 0);
    } else {
      EXPECT_EQ(n, 2);  // opening 180 degrees: trunc(180 / 40) = 4, limited to 2
    }
  }
}

TEST_F(GrowthFixture, ChildrenCrossingAMemberAreDropped) {
  // A wall of members right above an end tip: both candidates cross it.
  const int a = Node(0.0, 0.21), b = Node(1.0, 0.21);
  members.push_back({a, b});
  FrontRecord f = Tip(0.5, 0.2);  // prev = next = -1: an end record, no wedge test
  random.Seed(3);
  EXPECT_EQ(gen.GrowNode(f), 0);
  EXPECT_TRUE(gen.CrossesMember({0.5, 0.2, 0}, {0.5, 0.3, 0}));
  EXPECT_FALSE(gen.CrossesMember({0.5, 0.2, 0}, {0.5, 0.205, 0}));
  EXPECT_FALSE(gen.CrossesMember({0.0, 0.21, 0}, {0.5, 0.3, 0}));  // shares an end: -2, not a crossing
}

TEST_F(GrowthFixture, BranchesMeetingBeyondDShareOneNodeAtTheCrossing) {
  input.dminlen = 0.02;
  std::vector<FrontRecord> front{Tip(0.2, 0.1), Tip(0.6, 0.1)};
  front[0].count = 1;
  front[0].child1 = {0.5, 0.4, 0};
  front[1].count = 1;
  front[1].child1 = {0.3, 0.4, 0};
  const size_t before = nodes.size();
  gen.ResolveMeetings(front);
  ASSERT_EQ(nodes.size(), before + 1);
  EXPECT_EQ(front[0].child1Node, static_cast<int>(before));
  EXPECT_EQ(front[1].child1Node, static_cast<int>(before));
  EXPECT_NEAR(nodes[before].x, 0.4, 1e-12);
  EXPECT_NEAR(nodes[before].y, 0.3, 1e-12);
  EXPECT_EQ(front[1].count, 1);
}

TEST_F(GrowthFixture, BranchesCrossingWithinDOfATipCostTheLaterTipItsFirstChild) {
  input.dminlen = 0.1;
  std::vector<FrontRecord> front{Tip(0.2, 0.1), Tip(0.45, 0.26)};
  front[0].count = 1;
  front[0].child1 = {0.5, 0.4, 0};  // crosses B's first branch 0.064 from B
  front[1].count = 2;
  front[1].child1 = {0.35, 0.36, 0};
  front[1].child2 = {0.6, 0.3, 0};
  gen.ResolveMeetings(front);
  EXPECT_EQ(front[1].count, 1);
  EXPECT_EQ(front[1].child1.x, 0.6);  // the second child moved into slot 1
  EXPECT_EQ(front[0].count, 1);
  EXPECT_NE(front[0].child1Node, front[1].child1Node);
}

TEST_F(GrowthFixture, MiddleLineCutsAndStretchesBranchesAndStopsTheMerge) {
  input.dminlen = 0.02;
  struct Case {
    Point3D p, q;
    Point3D expected;
  } cases[] = {
      {{0.2, 0.45, 0}, {0.3, 0.55, 0}, {0.2 + (0.5 - 0.45) / (0.55 - 0.45) * (0.3 - 0.2), 0.5, 0}},  // cut
      {{0.2, 0.4, 0}, {0.3, 0.49, 0}, {0.2 + (0.5 - 0.4) / (0.49 - 0.4) * (0.3 - 0.2), 0.5, 0}},  // stretch
      {{0.2, 0.5 - 1e-7, 0}, {0.4, 0.5 + 1e-7, 0}, {(0.4 + 0.2) / 2, 0.5, 0}},                    // flat cut
      {{0.2, 0.3, 0}, {0.3, 0.4, 0}, {0.3, 0.4, 0}},                                              // untouched
  };
  for (const Case& c : cases) {
    nodes.clear();
    std::vector<FrontRecord> front{Tip(c.p.x, c.p.y), Tip(0.9, 0.1)};
    front[0].count = 1;
    front[0].child1 = c.q;
    front[1].count = 1;
    front[1].child1 = {0.9, 0.2, 0};
    gen.ResolveMeetings(front);
    EXPECT_EQ(front[0].child1, c.expected) << c.q.x << " " << c.q.y;
    EXPECT_EQ(nodes[static_cast<size_t>(front[0].child1Node)].x, c.expected.x);
  }
  // A merge of two children beside the line is undone by the stretch: two nodes on the line.
  nodes.clear();
  std::vector<FrontRecord> front{Tip(0.3, 0.4), Tip(0.32, 0.4)};
  front[0].count = 1;
  front[0].child1 = {0.305, 0.495, 0};
  front[1].count = 1;
  front[1].child1 = {0.31, 0.495, 0};
  gen.ResolveMeetings(front);
  EXPECT_NE(front[0].child1Node, front[1].child1Node);
  EXPECT_EQ(front[0].child1.y, 0.5);
  EXPECT_EQ(front[1].child1.y, 0.5);
}

TEST(GrowthProjection, FootAndInsideness) {
  Point3D foot;
  EXPECT_TRUE(GrowthGenerator::ProjectOnSegment({0, 0, 0}, {1, 0, 0}, {0.25, 0.5, 0}, foot));
  EXPECT_EQ(foot, (Point3D{0.25, 0, 0}));
  EXPECT_FALSE(GrowthGenerator::ProjectOnSegment({0, 0, 0}, {1, 0, 0}, {1.5, 0.5, 0}, foot));
  EXPECT_FALSE(GrowthGenerator::ProjectOnSegment({0, 0, 0}, {1, 0, 0}, {0, 0.5, 0}, foot));  // t = 0
  // p = q has no segment: not inside, and no division by zero.
  EXPECT_FALSE(GrowthGenerator::ProjectOnSegment({0.3, 0.3, 0}, {0.3, 0.3, 0}, {0.3, 0.4, 0}, foot));
}

TEST_F(GrowthFixture, CrossingBranchesOfEarlierTipsRemoveChildren) {
  // U forks into (0.25, 0.5) and (0.45, 0.5); V lies above and to the right of it. V's branches are
  // tested against U's two branches and the gap between U's children.
  struct Case {
    Point3D c1, c2;
    int count;
    int expected;
  } cases[] = {
      {{0.35, 0.45, 0}, {}, 1, 0},             // single branch crosses the gap: lost
      {{0.7, 0.7, 0}, {0.7, 0.5, 0}, 2, 2},    // neither crosses
      {{0.7, 0.7, 0}, {0.35, 0.45, 0}, 2, 1},  // second crosses the gap only: keeps child1
      {{0.7, 0.7, 0}, {0.2, 0.35, 0}, 2, 0},   // second crosses the gap and U's left branch
      {{0.35, 0.45, 0}, {0.7, 0.7, 0}, 2, 0},  // first crosses: both lost
  };
  for (const Case& c : cases) {
    nodes.clear();
    std::vector<FrontRecord> front{Tip(0.3, 0.3), Tip(0.55, 0.6)};
    FrontRecord& u = front[0];
    u.count = 2;
    u.child1 = {0.25, 0.5, 0};
    u.child2 = {0.45, 0.5, 0};
    u.child1Node = Node(0.25, 0.5);
    u.child2Node = Node(0.45, 0.5);
    FrontRecord& v = front[1];
    v.count = c.count;
    v.child1 = c.c1;
    v.child2 = c.c2;
    v.child1Node = Node(c.c1.x, c.c1.y);
    v.child2Node = c.count == 2 ? Node(c.c2.x, c.c2.y) : -1;
    gen.RemoveCrossingBranches(front);
    EXPECT_EQ(front[1].count, c.expected) << c.c1.x << " " << c.c2.x;
    if (c.expected == 1 && c.count == 2) {
      EXPECT_EQ(front[1].child2Node, -1);
    }
    EXPECT_EQ(front[0].count, 2);
  }
}

TEST_F(GrowthFixture, GenerationMembersAndGapFaces) {
  // F forks; G has one child of its own: two members and a triangle for F, one member for G, and the
  // quadrilateral gap G, G's child, F's last child, F in two triangles.
  const FrontRecord base = Tip(0.2, 0.0);
  std::vector<FrontRecord> front{base, Tip(0.4, 0.0)};
  front[0].count = 2;
  front[0].child1Node = Node(0.15, 0.1);
  front[0].child2Node = Node(0.25, 0.1);
  front[1].count = 1;
  front[1].child1Node = Node(0.4, 0.1);
  gen.BuildGenerationMembers(front);
  EXPECT_EQ(members, (std::vector<BoneMember>{{0, 2}, {0, 3}, {1, 4}}));
  // Gap polygon [G=1, 4, 3, F=0] is convex and counter-clockwise: a fan ending at its last entry.
  EXPECT_EQ(triangles, (std::vector<BoneTriangle>{{0, 2, 3, 0}, {0, 1, 4, 0}, {0, 4, 3, 0}}));
}

TEST_F(GrowthFixture, SharedChildGivesOneGapTriangleAndStoppedTipsJoinTheGap) {
  std::vector<FrontRecord> front{Tip(0.2, 0.0), Tip(0.3, 0.0), Tip(0.4, 0.0)};
  const int shared = Node(0.3, 0.1);
  front[0].count = 1;
  front[0].child1Node = shared;
  front[1].count = 0;  // stopped between them
  front[2].count = 1;
  front[2].child1Node = shared;
  gen.BuildGenerationMembers(front);
  // Polygon G=2, (its child is F's last: left out), shared, F=0, stopped 1.
  ASSERT_EQ(members.size(), 2u);
  ASSERT_EQ(triangles.size(), 2u);
  triangles.clear();
  front.erase(front.begin() + 1);
  gen.BuildGenerationMembers(front);
  EXPECT_EQ(triangles, (std::vector<BoneTriangle>{{2, 3, 0, 0}}));
}

TEST_F(GrowthFixture, EarChoiceAndTriangulation) {
  // Convex square: a fan around its second entry.
  for (auto [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) Node(u, v);
  EXPECT_EQ(gen.ChooseEar({0, 1, 2, 3}), -1);
  gen.TriangulatePolygon({0, 1, 2, 3});
  EXPECT_EQ(triangles, (std::vector<BoneTriangle>{{3, 0, 1, 0}, {3, 1, 2, 0}}));
  // A notch at entry 1: the first convex corner after the reflex one is clipped first.
  nodes.clear();
  triangles.clear();
  for (auto [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.5}, {2.0, 0.0}, {2.0, 2.0}, {0.0, 2.0}}) Node(u, v);
  EXPECT_EQ(gen.ChooseEar({0, 1, 2, 3, 4}), 1);
  gen.TriangulatePolygon({0, 1, 2, 3, 4});
  EXPECT_EQ(triangles, (std::vector<BoneTriangle>{{1, 2, 3, 0}, {0, 1, 3, 0}, {0, 3, 4, 0}}));
  // Entries -1 drop out; two entries add nothing.
  triangles.clear();
  gen.TriangulatePolygon({-1, 0, 1});
  gen.TriangulatePolygon({2, -1, 0, 1});
  EXPECT_EQ(triangles, (std::vector<BoneTriangle>{{2, 0, 1, 0}}));
}

TEST_F(GrowthFixture, TrimKeepsMembersOnTheLineAndTiesLooseNodesToIt) {
  const int a = Node(0.1, 0.49), b = Node(0.1, 0.5), c = Node(0.2, 0.5000000001);
  members = {{a, b}, {a, c}};
  gen.TrimPassAtMiddle(0, 0, 0, 0);
  EXPECT_EQ(members, (std::vector<BoneMember>{{a, b}}));

  nodes.clear();
  members.clear();
  const int n0 = Node(0.1, 0.45), n1 = Node(0.3, 0.45), n2 = Node(0.5, 0.52), n3 = Node(0.7, 0.45);
  members = {{n0, n2}, {n1, n2}, {n0, n1}};
  triangles = {{n0, n1, n2, 0}, {n3, n2, n3, 0}};
  gen.TrimPassAtMiddle(0, 0, 0, 0);
  // Nodes 2 and 3 lost their members but keep triangles: each gains members to the other corners (the
  // first matching corner decides) and moves onto the line at the mean u of the corners, counting each
  // triangle once and using positions as they are when the node's turn comes.
  EXPECT_EQ(members,
            (std::vector<BoneMember>{{n0, n1}, {n0, n2}, {n1, n2}, {n3, n2}, {n2, n3}, {n3, n2}, {n3, n3}}));
  double s2 = 0;
  s2 = s2 + 0.1 + 0.3 + 0.5;
  s2 = s2 + 0.7 + 0.5 + 0.7;
  const double u2 = s2 / 6;
  EXPECT_EQ(nodes[2].x, u2);
  EXPECT_EQ(nodes[2].y, 0.5);
  EXPECT_EQ(nodes[3].x, (0.0 + 0.7 + u2 + 0.7) / 3);

  // Pass 1 removes towards the other side, and triangles with two corners across the line.
  nodes.clear();
  members.clear();
  triangles.clear();
  const int m0 = Node(0.1, 0.55), m1 = Node(0.3, 0.45), m2 = Node(0.5, 0.45), m3 = Node(0.2, 0.6);
  members = {{m0, m3}, {m0, m1}};
  triangles = {{m0, m1, m2, 0}, {m0, m3, m1, 0}};
  gen.TrimPassAtMiddle(1, 0, 0, 0);
  // m1 is loose now and still a corner of the kept triangle; m2 has no triangle left and stays put.
  EXPECT_EQ(members, (std::vector<BoneMember>{{m0, m3}, {m0, m1}, {m3, m1}}));
  EXPECT_EQ(nodes[static_cast<size_t>(m2)].y, 0.45);
  EXPECT_EQ(triangles, (std::vector<BoneTriangle>{{m0, m3, m1, 0}}));
}

TEST_F(GrowthFixture, NormaliseMembersOrdersSortsAndDeduplicates) {
  for (int i = 0; i < 6; ++i) Node(0.1 * i, 0.2);
  members = {{5, 2}, {2, 5}, {3, 3}, {4, 1}, {1, 0}};
  gen.NormaliseMembers();
  EXPECT_EQ(members, (std::vector<BoneMember>{{0, 1}, {1, 4}, {2, 5}}));
  // Ends with the same surface point go too.
  Node(0.5, 0.2 + 1e-9);
  members = {{5, 6}, {0, 6}};
  gen.NormaliseMembers();
  EXPECT_EQ(members, (std::vector<BoneMember>{{0, 6}}));
}

TEST_F(GrowthFixture, MiddleNodesMergeBelowDAndStayApartAtD) {
  input.dminlen = 0.25;
  const int a = Node(0.25, 0.5), b = Node(0.375, 0.5), c = Node(0.625, 0.5), d = Node(0.875, 0.5);
  const int far = Node(0.3, 0.76);  // outside the band
  members = {{a, b}, {b, c}, {c, d}, {d, far}};
  triangles = {{a, b, c, 0}};
  gen.MergeMiddleNodes();
  // b is 0.125 from a: merged into a. c is exactly 0.25 from b and d from c: they stay.
  EXPECT_EQ(members, (std::vector<BoneMember>{{a, a}, {a, c}, {c, d}, {d, far}}));
  EXPECT_EQ(triangles, (std::vector<BoneTriangle>{{a, a, c, 0}}));
}

TEST_F(GrowthFixture, MiddleNodesChooseTheClosestAndRenameInPairOrder) {
  input.dminlen = 0.1;
  const int a = Node(0.5, 0.5), b = Node(0.56, 0.5), c = Node(0.53, 0.5), d = Node(0.58, 0.5);
  members = {{a, b}, {b, c}, {c, d}};
  gen.MergeMiddleNodes();
  // a takes its closest later node c; then b takes d (0.02) and c (merged away) takes d again, which
  // has no effect any more: the renames are not chained.
  EXPECT_EQ(members, (std::vector<BoneMember>{{a, b}, {b, a}, {a, b}}));
}

TEST_F(GrowthFixture, CoincidentSurfacePointsMergeIntoTheEarlierNode) {
  // Collapse the lower edge of the surface to one point.
  for (int c = 0; c < surface->Cols(); ++c) surface->SetControlPoint(c, 0, {0.5, 0, 0});
  const int a = Node(0.1, 0.0), b = Node(0.2, 0.3), c = Node(0.9, 0.0);
  members = {{b, c}, {a, b}};
  triangles = {{a, b, c, 0}};
  gen.MergeCoincidentNodes();
  EXPECT_EQ(members, (std::vector<BoneMember>{{b, a}, {a, b}}));
  EXPECT_EQ(triangles, (std::vector<BoneTriangle>{{a, b, a, 0}}));
}

TEST_F(GrowthFixture, DegenerateTrianglesAreRemoved) {
  const int a = Node(0.1, 0.1), b = Node(0.2, 0.2), c = Node(0.3, 0.3), d = Node(0.1, 0.3);
  triangles = {{a, b, c, 0}, {a, b, d, 0}, {a, a, d, 0}, {b, d, b, 0}};
  gen.RemoveDegenerateTriangles();
  EXPECT_EQ(triangles, (std::vector<BoneTriangle>{{a, b, d, 0}}));
}

TEST_F(GrowthFixture, CompactionKeepsUsedNodesInOrderAndDropsTrianglesOnUnusedOnes) {
  for (int i = 0; i < 6; ++i) Node(0.1 * i, 0.1);
  members = {{1, 3}, {3, 5}};
  triangles = {{1, 3, 5, 7}, {0, 1, 3, 0}};
  gen.CompactNodes();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].x, 0.1);
  EXPECT_EQ(nodes[2].x, 0.5);
  EXPECT_EQ(members, (std::vector<BoneMember>{{0, 1}, {1, 2}}));
  EXPECT_EQ(triangles, (std::vector<BoneTriangle>{{0, 1, 2, 7}}));
}

TEST_F(GrowthFixture, DefaultRunStaysInsideTheSquareAndEveryNodeIsUsed) {
  gen.Run();
  ASSERT_GT(members.size(), 100u);
  std::vector<int> uses(nodes.size(), 0);
  for (const BoneMember& m : members) {
    ASSERT_LT(m.node1, m.node2);
    ++uses[static_cast<size_t>(m.node1)];
    ++uses[static_cast<size_t>(m.node2)];
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_GT(uses[i], 0) << i;
    EXPECT_GE(nodes[i].x, 0.0);
    EXPECT_LE(nodes[i].x, 1.0);
  }
  for (const BoneTriangle& t : triangles)
    for (int c : {t.a, t.b, t.c}) ASSERT_LT(static_cast<size_t>(c), nodes.size());
  // The flat surface maps parameters to themselves.
  ASSERT_EQ(surfaceNodes.size(), nodes.size());
  ASSERT_EQ(normals.size(), nodes.size());
  EXPECT_NEAR(surfaceNodes[7].x, nodes[7].x, 1e-12);
  EXPECT_NEAR(normals[7].z, 1.0, 1e-12);
}

}  // namespace
}  // namespace vornak
