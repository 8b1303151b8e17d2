// The growth in parameters: what must hold for every input (no crossing, the limits, the regions, a
// connected network standing on the lower edge and reaching the upper one), reproducibility, and the
// zones.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <set>

#include "common/plane_geometry.h"
#include "tree_support.h"

namespace vornak::tree {
namespace {

using testing::Grow;
using testing::ParametersOf;

double SegmentDistance(const Point3D& p, const Point3D& a, const Point3D& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

int Parts(size_t nodes, const std::vector<std::array<int, 2>>& members) {
  std::vector<int> up(nodes);
  std::iota(up.begin(), up.end(), 0);
  std::function<int(int)> root = [&](int x) {
    return up[static_cast<size_t>(x)] == x ? x : root(up[static_cast<size_t>(x)]);
  };
  for (const auto& m : members) up[static_cast<size_t>(root(m[0]))] = root(m[1]);
  int parts = 0;
  for (size_t i = 0; i < nodes; ++i) parts += root(static_cast<int>(i)) == static_cast<int>(i);
  return parts;
}

// Everything a grown network must satisfy, whatever the input.
void ExpectSound(const TreeParameters& p, const GrownNetwork& n, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_LE(n.nodes.size(), static_cast<size_t>(p.npmax));
  for (const Point3D& q : n.nodes) {
    ASSERT_TRUE(q.x >= 0 && q.x <= 1 && q.y >= 0 && q.y <= 1) << q.x << " " << q.y;
    ASSERT_EQ(q.z, 0.0);
    for (const Circle& c : p.avoidRegions)
      ASSERT_GE(std::hypot(q.x - c.x, q.y - c.y), c.z) << "inside an avoid circle";
    if (!p.allowedRegions.empty()) {
      bool inside = false;
      for (const Circle& c : p.allowedRegions) inside = inside || std::hypot(q.x - c.x, q.y - c.y) <= c.z;
      ASSERT_TRUE(inside) << "outside every allowed circle: " << q.x << " " << q.y;
    }
  }
  std::set<std::pair<int, int>> seen;
  const int count = static_cast<int>(n.nodes.size());
  for (const auto& m : n.members) {
    ASSERT_TRUE(m[0] >= 0 && m[0] < count && m[1] >= 0 && m[1] < count);
    ASSERT_NE(m[0], m[1]);
    ASSERT_TRUE(seen.insert({std::min(m[0], m[1]), std::max(m[0], m[1])}).second) << "a member twice";
    const Point3D& a = n.nodes[static_cast<size_t>(m[0])];
    const Point3D& b = n.nodes[static_cast<size_t>(m[1])];
    ASSERT_GT(std::hypot(a.x - b.x, a.y - b.y), 1e-9);
    for (const Circle& c : p.avoidRegions)
      ASSERT_GE(SegmentDistance(c, a, b), c.z * (1 - 1e-9)) << "enters an avoid circle";
  }
  for (size_t i = 0; i < n.members.size(); ++i)
    for (size_t j = i + 1; j < n.members.size(); ++j) {
      const auto& m = n.members[i];
      const auto& k = n.members[j];
      const Point3D &a = n.nodes[static_cast<size_t>(m[0])], &b = n.nodes[static_cast<size_t>(m[1])];
      const Point3D &c = n.nodes[static_cast<size_t>(k[0])], &d = n.nodes[static_cast<size_t>(k[1])];
      ASSERT_NE(SegmentsCross(a, b, c, d, nullptr), 1) << "members " << i << " and " << j << " cross";
      // No node lies on a member it does not end.
      for (int e : {k[0], k[1]}) {
        if (e != m[0] && e != m[1]) {
          ASSERT_GT(SegmentDistance(n.nodes[static_cast<size_t>(e)], a, b), 1e-9) << "a node on member " << i;
        }
      }
    }
  for (size_t i = 0; i < n.nodes.size(); ++i)
    for (size_t j = i + 1; j < n.nodes.size(); ++j)
      ASSERT_FALSE(n.nodes[i] == n.nodes[j]) << "two nodes in one place";
  // Every usable starting point is a node on the lower edge.
  for (double x : p.startPoints) {
    const Point3D s{x, 0.0, 0.0};
    bool usable = x >= 0 && x <= 1;
    for (const Circle& c : p.avoidRegions) usable = usable && std::hypot(x - c.x, c.y) >= c.z;
    if (!p.allowedRegions.empty()) {
      bool inside = false;
      for (const Circle& c : p.allowedRegions) inside = inside || std::hypot(x - c.x, c.y) <= c.z;
      usable = usable && inside;
    }
    if (usable && n.nodes.size() < static_cast<size_t>(p.npmax)) {
      EXPECT_NE(std::find(n.nodes.begin(), n.nodes.end(), s), n.nodes.end()) << "starting point " << x;
    }
  }
  EXPECT_EQ(Parts(n.nodes.size(), n.members), n.components);
}

bool ReachesTheTop(const GrownNetwork& n) {
  return std::any_of(n.nodes.begin(), n.nodes.end(), [](const Point3D& q) { return q.y == 1.0; });
}

TEST(TreeGrowth, EveryInputGivesASoundConnectedNetworkFromEdgeToEdge) {
  struct Case {
    const char* name;
    std::function<void(TreeInput&)> set;
  };
  const Case cases[] = {
      {"defaults", [](TreeInput&) {}},
      {"surface design", [](TreeInput& t) { t.ymax = 3.0; }},
      {"twenty even points",
       [](TreeInput& t) {
         t.startPoints.clear();
         for (int i = 1; i <= 20; ++i) t.startPoints.push_back(i / 21.0);
       }},
      {"one point", [](TreeInput& t) { t.startPoints = {0.5}; }},
      {"edges",
       [](TreeInput& t) {
         t.startPoints = {0.0, 1.0};
       }},
      {"narrow angle", [](TreeInput& t) { t.angle = 1.0; }},
      {"wide angle", [](TreeInput& t) { t.angle = 180.0; }},
      {"full scatter",
       [](TreeInput& t) {
         t.ddelta = 1.0;
         t.dangle = 1.0;
         t.dminlen = 0.0;
         t.dminang = 0.0;
       }},
      {"short members",
       [](TreeInput& t) {
         t.delta = {0.02, 0.02, 0.02, 0.02};
         t.npmax = 6000;
       }},
      {"long members",
       [](TreeInput& t) {
         t.delta = {1.0, 1.0, 1.0, 1.0};
       }},
      {"zones",
       [](TreeInput& t) {
         t.ymax = 3.0;
         t.delta = {0.03, 0.2, 0.05, 0.15};
       }},
  };
  for (const Case& c : cases)
    for (int seed : {0, 1, 200, 4711}) {
      TreeInput in;
      in.initran = seed;
      c.set(in);
      TreeParameters p = ParametersOf(in);
      GrownNetwork n = Grow(p);
      const std::string what = std::string(c.name) + ", seed " + std::to_string(seed);
      ExpectSound(p, n, what);
      if (::testing::Test::HasFatalFailure()) return;
      EXPECT_EQ(n.components, 1) << what;
      EXPECT_FALSE(n.limitReached) << what;
      EXPECT_TRUE(ReachesTheTop(n)) << what;
      EXPECT_GT(n.members.size(), 0u) << what;
    }
}

TEST(TreeGrowth, TheSameInputGivesTheSameNetworkAndTheSeedChangesIt) {
  TreeParameters p = ParametersOf(TreeInput());
  GrownNetwork a = Grow(p);
  RandomGenerator used;
  used.Seed(12345);
  used.Draw();
  GrownNetwork b = GrowNetwork(p, used, {});  // the generator is seeded by the run itself
  ASSERT_EQ(a.nodes.size(), b.nodes.size());
  for (size_t i = 0; i < a.nodes.size(); ++i) EXPECT_EQ(a.nodes[i], b.nodes[i]);
  EXPECT_EQ(a.members, b.members);
  p.initran += 1;
  GrownNetwork c = Grow(p);
  EXPECT_TRUE(c.nodes.size() != a.nodes.size() ||
              !std::equal(a.nodes.begin(), a.nodes.end(), c.nodes.begin()));
}

TEST(TreeGrowth, TheNodeCountNeverPassesNpmax) {
  for (int npmax : {1, 3, 7, 8, 25, 60, 200, 1000}) {
    TreeInput in;
    in.npmax = npmax;
    TreeParameters p = ParametersOf(in);
    std::vector<std::string> notes;
    GrowthReport report;
    report.note = [&](const std::string& s) { notes.push_back(s); };
    RandomGenerator random;
    GrownNetwork n = GrowNetwork(p, random, report);
    ExpectSound(p, n, "npmax " + std::to_string(npmax));
    EXPECT_LE(n.nodes.size(), static_cast<size_t>(npmax));
    EXPECT_EQ(n.limitReached, npmax < 1000) << npmax;
    if (npmax < 7) {
      // The starting points fill the limit, from u = 0 on.
      ASSERT_EQ(n.nodes.size(), static_cast<size_t>(npmax));
      EXPECT_EQ(n.nodes.back(), (Point3D{p.startPoints[static_cast<size_t>(npmax) - 1], 0, 0}));
      EXPECT_EQ(notes, std::vector<std::string>{"npmax is reached by the starting points alone"});
    }
  }
}

TEST(TreeGrowth, AvoidCirclesStopBranchesAtTheirEdge) {
  const std::vector<std::vector<Point3D>> layouts = {
      {{0.5, 0.5, 0.2}},
      {{0.3, 0.3, 0.1}, {0.7, 0.6, 0.15}},
      {{0.5, 0.0, 0.1}},  // over the lower edge: starting point 0.48 is left out
      {{0.5, 1.0, 0.3}},  // over the upper edge
      {{0.2, 0.5, 0.12}, {0.4, 0.5, 0.12}, {0.6, 0.5, 0.12}, {0.8, 0.5, 0.12}},  // a row of holes
      {{0.5, 0.5, 0.0}},                                                         // radius 0 keeps nothing out
  };
  for (size_t k = 0; k < layouts.size(); ++k)
    for (int seed : {200, 3, 99}) {
      TreeInput in;
      in.initran = seed;
      in.ymax = 3.0;
      in.avoidRegions = layouts[k];
      TreeParameters p = ParametersOf(in);
      GrownNetwork n = Grow(p);
      ExpectSound(p, n, "layout " + std::to_string(k) + ", seed " + std::to_string(seed));
      if (::testing::Test::HasFatalFailure()) return;
      if (k == 0) {
        // Branches ended on the edge of the big circle.
        int onEdge = 0;
        for (const Point3D& q : n.nodes) onEdge += std::hypot(q.x - 0.5, q.y - 0.5) < 0.2 + 1e-6;
        EXPECT_GE(onEdge, 2) << seed;
      }
    }
}

TEST(TreeGrowth, AllowedCirclesHoldEveryNode) {
  TreeInput in;
  in.allowedRegions = {{0.3, 0.2, 0.35}, {0.6, 0.6, 0.3}};
  TreeParameters p = ParametersOf(in);
  std::vector<std::string> notes;
  GrowthReport report;
  report.note = [&](const std::string& s) { notes.push_back(s); };
  RandomGenerator random;
  GrownNetwork n = GrowNetwork(p, random, report);
  ExpectSound(p, n, "two allowed circles");
  // 0.68 and beyond lie outside both circles on the lower edge.
  EXPECT_EQ(std::count_if(n.nodes.begin(), n.nodes.end(), [](const Point3D& q) { return q.y == 0.0; }), 4);
  EXPECT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0],
            "the starting point 0.68 lies in an avoid region or outside the allowed regions; it is left out");
  // No allowed circle at all leaves the whole square open.
  in.allowedRegions.clear();
  GrownNetwork open = Grow(ParametersOf(in));
  EXPECT_TRUE(ReachesTheTop(open));
}

TEST(TreeGrowth, UnusableStartingPointsAreLeftOutWithANote) {
  TreeInput in;
  in.startPoints = {-0.2, 0.3, 0.3, 1.5, 0.7};
  TreeParameters p = ParametersOf(in);
  std::vector<std::string> notes;
  GrowthReport report;
  report.note = [&](const std::string& s) { notes.push_back(s); };
  RandomGenerator random;
  GrownNetwork n = GrowNetwork(p, random, report);
  ExpectSound(p, n, "off the edge");
  EXPECT_EQ(std::count_if(n.nodes.begin(), n.nodes.end(), [](const Point3D& q) { return q.y == 0.0; }), 2);
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "the starting point -0.20 lies off the lower edge (0 to 1); it is left out",
                       "the starting point 1.50 lies off the lower edge (0 to 1); it is left out"}));
  in.startPoints = {-1.0};
  EXPECT_TRUE(Grow(ParametersOf(in)).nodes.empty());
  in.startPoints.clear();
  EXPECT_TRUE(Grow(ParametersOf(in)).nodes.empty());
}

TEST(TreeGrowth, ZoneLengthsFollowVOverYmax) {
  TreeParameters p;
  p.delta = {0.1, 0.2, 0.4, 0.8};
  struct Case {
    double ymax, v, length;
  };
  for (Case c : {Case{3.0, 0.0, 0.1},
                 {3.0, 0.5, 0.3},
                 {3.0, 1.0, 0.8},
                 {3.0, 1.0 / 6.0, 0.15},
                 {1.0, 1.0, 0.2},
                 {1.0, 0.5, 0.15},
                 {6.0, 0.75, 0.8},
                 {6.0, 0.25, 0.3},
                 {3.0, -0.5, 0.1}}) {
    p.ymax = c.ymax;
    EXPECT_NEAR(ZoneLength(p, c.v), c.length, 1e-12) << c.ymax << " " << c.v;
  }
  // The members are shorter where the zone length is: mean lengths in the lower and upper thirds.
  TreeInput in;
  in.ymax = 3.0;
  in.delta = {0.04, 0.04, 0.15, 0.15};
  GrownNetwork n = Grow(ParametersOf(in));
  double sum[2] = {0, 0};
  int count[2] = {0, 0};
  for (const auto& m : n.members) {
    const Point3D& a = n.nodes[static_cast<size_t>(m[0])];
    const Point3D& b = n.nodes[static_cast<size_t>(m[1])];
    const double v = std::min(a.y, b.y);
    if (v <= 0.0 || (v > 1.0 / 3.0 && v < 2.0 / 3.0) || std::max(a.y, b.y) >= 1.0) continue;
    const int k = v < 0.5 ? 0 : 1;
    sum[k] += std::hypot(a.x - b.x, a.y - b.y);
    ++count[k];
  }
  ASSERT_GT(count[0], 0);
  ASSERT_GT(count[1], 0);
  EXPECT_LT(sum[0] / count[0] * 2.0, sum[1] / count[1]);
}

}  // namespace
}  // namespace vornak::tree
