// The growth generator's fast steps against the plain ones on random surfaces and parameters: the same
// networks, node for node and member for member.
#include <gtest/gtest.h>

#include <random>

#include "formgen/node_renames.h"
#include "formgen/segment_index.h"
#include "literal_growth.h"

namespace vornak {
namespace {

using testing_literal::LiteralGrowth;

// Runs the fast growth code and a literal counterpart on equal inputs, each writing through Refs
// into its own Lists, and then compares those lists whole. The first tests do this for complete
// runs, the crowded-list test for single steps called in sequence. Two further tests check the
// helpers, folded renames and the segment index, against direct loops over the same data. Every
// test draws its cases from an engine with a fixed seed, and the messages carry the round, so a
// failing case can be found again. A Lists object must outlive the generator built on its Refs.
struct Lists {
  std::vector<BoneNode> surfaceNodes, nodes, prevNodes;
  std::vector<BoneMember> members, prevMembers;
  std::vector<Point3D> normals;
  std::vector<BoneTriangle> triangles, prevTriangles;
  GrowthLists Refs() {
    return {surfaceNodes, nodes, members, normals, triangles, prevNodes, prevMembers, prevTriangles};
  }
  // Compares all eight lists in order, so the same network with its nodes or members in another
  // order counts as different.
  bool operator==(const Lists&) const = default;
};

// A surface over the unit square with its net points scattered in plan and height.
std::unique_ptr<CSurfaceMesh> RandomSurface(std::mt19937& rng, int du, int dv) {
  auto s = std::make_unique<CSurfaceMesh>(2, 2, du, dv);
  std::uniform_real_distribution<double> jitter(-0.3, 0.3), height(-0.2, 0.8);
  const int cols = s->Cols(), rows = s->Rows();
  s->net.resize(static_cast<size_t>(cols * rows));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // Spacing of the net points in the unit square. Jitter is at most 0.3 of a spacing either
      // way, so neighbours stay at least 0.4 of a spacing apart and never swap places.
      const double h = 1.0 / (cols - 1), k = 1.0 / (rows - 1);
      s->SetControlPoint(c, r, {(c + jitter(rng)) * h, (r + jitter(rng)) * k, height(rng)});
    }
  return s;
}

TreeInput RandomParameters(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  TreeInput t;
  // Gives 0 to 64000, the seed range the full dialog accepts.
  t.initran = static_cast<int>(rng() % 64001);
  const int seeds = 1 + static_cast<int>(rng() % 20);
  t.startPoints.clear();
  // The first draw picks the kind: about one seed in twenty is spread over -0.2 to 1.2 and may
  // fall off the edge of the surface, the others stay within 0 to 1.
  for (int i = 0; i < seeds; ++i)
    t.startPoints.push_back(unit(rng) < 0.05 ? unit(rng) * 1.4 - 0.2 : unit(rng));
  // About three cases in ten keep their seeds unsorted, so ascending order isn't taken for
  // granted.
  if (unit(rng) < 0.7) std::sort(t.startPoints.begin(), t.startPoints.end());
  // 15 to 70 degrees keeps the cosine positive. With dminlen below 0.045, 1 / (cos(angle) *
  // dminlen) stays above 20, so generations do run.
  t.angle = 15 + 55 * unit(rng);
  t.dangle = unit(rng);
  t.dminang = unit(rng) * 5;
  t.delta[0] = 0.03 + 0.12 * unit(rng);
  t.ddelta = unit(rng);
  t.dminlen = 0.005 + 0.04 * unit(rng);
  return t;
}

TEST(GrowthEquivalence, FastStepsGiveTheLiteralNetworkOnRandomCases) {
  std::mt19937 rng(20240611);
  int grown = 0;
  for (int round = 0; round < 150; ++round) {
    auto surface = RandomSurface(rng, 2 + static_cast<int>(rng() % 3), 2 + static_cast<int>(rng() % 3));
    const TreeInput t = RandomParameters(rng);
    Lists fast, literal;
    // One generator each: with a shared one, the second run would start where the first stopped
    // and see other draws.
    RandomGenerator r1, r2;
    GrowthGenerator(fast.Refs(), t, surface.get(), r1).Run();
    LiteralGrowth(literal.Refs(), t, surface.get(), r2).Run();
    // Checked first because a failure here prints both sizes, while the whole comparison below can
    // only say false.
    ASSERT_EQ(fast.nodes.size(), literal.nodes.size()) << "round " << round;
    ASSERT_TRUE(fast == literal) << "round " << round;
    // Equal lists could still hide a surplus draw that left no trace in the network; equal states
    // exclude that.
    EXPECT_EQ(r1.state(), r2.state());
    if (fast.members.size() > 50) ++grown;
  }
  // More than half of the 150 rounds must grow over 50 members.
  EXPECT_GT(grown, 75);  // the cases are not trivially empty
}

TEST(GrowthEquivalence, LongRunsWithManySeedsAndShortMembers) {
  std::mt19937 rng(7);
  for (int round = 0; round < 4; ++round) {
    auto surface = RandomSurface(rng, 3, 3);
    TreeInput t;
    t.initran = round * 1000 + 17;
    t.startPoints.clear();
    // Twenty even seeds from 1/21 to 20/21, the largest count the dialog allows.
    for (int i = 1; i <= 20; ++i) t.startPoints.push_back(i / 21.0);
    t.delta[0] = 0.02;
    t.dminlen = 0.01;
    Lists fast, literal;
    RandomGenerator r1, r2;
    GrowthGenerator(fast.Refs(), t, surface.get(), r1).Run();
    LiteralGrowth(literal.Refs(), t, surface.get(), r2).Run();
    ASSERT_TRUE(fast == literal) << "round " << round;
    EXPECT_GT(fast.members.size(), 1000u);
  }
}

// Coincident surface points and nodes in the middle band in numbers, to exercise ties and chains of
// renames that random growth rarely produces.
TEST(GrowthEquivalence, MergesAndCompactionOnCrowdedLists) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 40; ++round) {
    // A surface whose lower edge collapses to one point, so many nodes coincide in 3D.
    auto surface = RandomSurface(rng, 3, 3);
    const int cols = surface->Cols();
    for (int c = 0; c < cols; ++c) surface->SetControlPoint(c, 0, {0.5, 0.0, 0.0});
    TreeInput t;
    // Every fourth round uses 0.25, which is exact in binary like the lattice steps of 1/8. Nodes
    // two steps apart then lie exactly at the merging distance, where a wrong choice between < and
    // <= shows.
    t.dminlen = round % 4 == 0 ? 0.25 : 0.01 + 0.05 * unit(rng);
    Lists base;
    const int n = 50 + static_cast<int>(rng() % 150);
    for (int i = 0; i < n; ++i) {
      const double pick = unit(rng);
      // Nodes on a coarse lattice give exact ties in distance.
      double u = std::floor(unit(rng) * 8) / 8, v = 0.5 + (std::floor(unit(rng) * 5) - 2) * t.dminlen / 2;
      // About three nodes in ten go to the collapsed edge and one in ten anywhere; the rest stay
      // within dminlen of the middle line.
      if (pick < 0.3) v = 0.0;                       // on the collapsed edge
      if (pick > 0.9) u = unit(rng), v = unit(rng);  // anywhere
      base.nodes.push_back({u, v, 0.0, 0});
    }
    // Ends are drawn freely, so self-loops and repeated pairs occur and give NormaliseMembers
    // something to remove.
    for (int i = 0; i < 3 * n; ++i)
      base.members.push_back({static_cast<int32_t>(rng() % n), static_cast<int32_t>(rng() % n)});
    for (int i = 0; i < n; ++i)
      base.triangles.push_back({static_cast<int32_t>(rng() % n), static_cast<int32_t>(rng() % n),
                                static_cast<int32_t>(rng() % n), 0});
    Lists fast = base, literal = base;
    RandomGenerator r;
    GrowthGenerator f(fast.Refs(), t, surface.get(), r);
    LiteralGrowth l(literal.Refs(), t, surface.get(), r);
    // Each step works on what the previous one left in the lists. Comparing after every step names
    // the first one that diverges.
    f.MergeMiddleNodes();
    l.MergeMiddleNodes();
    ASSERT_TRUE(fast == literal) << "middle, round " << round;
    f.MergeCoincidentNodes();
    l.MergeCoincidentNodes();
    ASSERT_TRUE(fast == literal) << "coincident, round " << round;
    f.NormaliseMembers();
    l.NormaliseMembers();
    ASSERT_TRUE(fast == literal) << "normalise, round " << round;
    f.CompactNodes();
    l.CompactNodes();
    ASSERT_TRUE(fast == literal) << "compact, round " << round;
  }
}

TEST(GrowthEquivalence, RenamesFoldedInOneSweepMatchRenamesOneByOne) {
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    // Only 2 to 13 labels for twenty members, so renames hit often and form chains, cycles and
    // renames to themselves.
    const int labels = 2 + static_cast<int>(rng() % 12);
    std::vector<BoneMember> members(20), expected;
    for (BoneMember& m : members)
      m = {static_cast<int32_t>(rng() % labels), static_cast<int32_t>(rng() % labels)};
    std::vector<BoneTriangle> triangles, expectedTriangles;
    expected = members;
    NodeRenames renames;
    for (int k = 0, n = static_cast<int>(rng() % 15); k < n; ++k) {
      const int32_t from = static_cast<int32_t>(rng() % labels), to = static_cast<int32_t>(rng() % labels);
      renames.Add(from, to);
      // The reference applies each rename at once, so order counts: 1 to 2 and then 2 to 3 takes 1
      // to 3, but in the opposite order 1 ends at 2.
      for (BoneMember& m : expected) {
        if (m.node1 == from) m.node1 = to;
        if (m.node2 == from) m.node2 = to;
      }
    }
    renames.Apply(members, triangles);
    ASSERT_EQ(members, expected) << round;
  }
}

// Segments that nearly touch or run nearly parallel: the index must offer every segment the crossing
// test accepts.
TEST(GrowthEquivalence, SegmentIndexOffersEveryCrossingSegment) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0), tiny(-1e-12, 1e-12);
  for (int round = 0; round < 30; ++round) {
    SegmentIndex index(0.02 + 0.2 * unit(rng));
    std::vector<std::pair<Point3D, Point3D>> segs;
    for (int i = 0; i < 400; ++i) {
      Point3D a{unit(rng) * 2 - 0.5, unit(rng) * 2 - 0.5, 0};
      const double ang = unit(rng) * 6.283185307179586, len = unit(rng) * 0.1;
      Point3D b{a.x + len * std::cos(ang), a.y + len * std::sin(ang), 0};
      if (i % 7 == 0 && !segs.empty()) {
        // Continue a previous segment almost collinearly, nearly touching it.
        const auto& s = segs[rng() % segs.size()];
        const Point3D d{s.second.x - s.first.x, s.second.y - s.first.y, 0};
        // For a segment 0.1 long the gap is about 1e-10, with noise of up to 1e-12 in each
        // coordinate.
        a = {s.second.x + d.x * 1e-9 + tiny(rng), s.second.y + d.y * 1e-9 + tiny(rng), 0};
        b = {a.x + d.x * (1 + tiny(rng)), a.y + d.y * (1 + tiny(rng)), 0};
      }
      if (i % 50 == 0) b = {5, 5, 0};  // beyond the grid
      segs.push_back({a, b});
      index.Insert(i, a, b);
    }
    for (int k = 0; k < 400; ++k) {
      const auto& q = segs[static_cast<size_t>(k)];
      std::vector<char> offered(segs.size(), 0);
      // Counts offers instead of setting a flag, so a segment handed out twice for one query is
      // caught below.
      index.Candidates(q.first, q.second, [&](int id) { ++offered[static_cast<size_t>(id)]; });
      for (size_t i = 0; i < segs.size(); ++i) {
        ASSERT_LE(offered[i], 1);
        // Checks one direction only: the index may offer segments that don't cross, but missing
        // one that does would lose a crossing. Results other than 1 demand nothing.
        if (SegmentsCross(q.first, q.second, segs[i].first, segs[i].second, nullptr) == 1) {
          ASSERT_TRUE(offered[i]) << round << " " << k << " " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vornak
