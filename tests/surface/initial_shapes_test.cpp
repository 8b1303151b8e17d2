// The starting shapes: default nets, link tags, ground lines, and sound nets for other degrees.
#include "surface/initial_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace vornak {
namespace {

// Checks the nets, link tags and ground lines that BuildInitialShape returns for the shapes
// numbered here. The cubic nets are compared with literal values; other degrees up to 10 are
// checked by formulas, symmetry, coincident points and, for the closed shapes, an unchanged
// surface. A net is stored row by row, so point (c, r) has index c + r * (2 * uN + 1), and link
// tags and edge points use that same index.
enum Shape { kVault = 0, kDome = 1, kTorus = 2, kTwisted = 3 };

TEST(InitialShapes, EveryShapeHasTheDefaultNetAndTessellation) {
  for (int shape : {kVault, kDome, kTorus, kTwisted}) {
    InitialShape s = BuildInitialShape(shape, 3, 3, 10, 1);
    ASSERT_TRUE(s.surface) << shape;
    EXPECT_EQ(s.surface->Cols(), 7);
    EXPECT_EQ(s.surface->Rows(), 7);
    // A count of 10 gives 9 x 9 cells per patch with four facets each, so the four patches hold 4
    // * 4 * 81 = 1296.
    EXPECT_EQ(s.surface->facets.size(), 1296u) << shape;
    for (const Point3D& p : s.surface->net) {
      EXPECT_GE(p.x, 0.0);
      EXPECT_LE(p.x, 1.0);
      EXPECT_GE(p.y, 0.0);
      EXPECT_LE(p.y, 1.0);
      EXPECT_GE(p.z, 0.0);
      EXPECT_LE(p.z, 1.0);
    }
  }
  for (int shape : {-1, 4}) EXPECT_FALSE(BuildInitialShape(shape, 3, 3, 10, 1).surface) << shape;
  for (auto [u, v] : {std::pair{2, 3}, {3, 11}, {0, 0}})
    EXPECT_FALSE(BuildInitialShape(kVault, u, v, 10, 1).surface) << u << "x" << v;
}

TEST(InitialShapes, DefaultVault) {
  InitialShape s = BuildInitialShape(kVault, 3, 3, 10, 0);
  const double h = 1.0 / 6;
  const double profile[7][2] = {{0, 0}, {0, 0.5}, {0.3, 0.75}, {0.5, 0.75}, {0.7, 0.75}, {1, 0.5}, {1, 0}};
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c)
      EXPECT_EQ(s.surface->GetControlPoint(c, r), (Point3D{c * h, profile[r][0], profile[r][1]}))
          << c << "," << r;
  EXPECT_EQ(s.keepConnections, 0);
  EXPECT_TRUE(s.linkTags.empty());
}

TEST(InitialShapes, GroundLinesOfOpenShapes) {
  for (int shape : {kVault, kTwisted}) {
    InitialShape s = BuildInitialShape(shape, 4, 3, 10, 1);
    std::vector<int> expected;
    // Degrees 4 x 3 give 9 columns and 7 rows, so row 0 is points 0 to 8 and the last row starts
    // at 6 * 9 = 54.
    for (int i = 0; i <= 8; ++i) expected.push_back(i);
    for (int i = 54; i <= 62; ++i) expected.push_back(i);
    EXPECT_EQ(s.edgePoints, expected);
    EXPECT_EQ(s.edgeConstraint, 1);
    // The ground lines are recorded even while the constraint is off; the flag decides whether they hold.
    InitialShape off = BuildInitialShape(shape, 4, 3, 10, 0);
    EXPECT_EQ(off.edgePoints, expected);
    EXPECT_EQ(off.edgeConstraint, 0);
    for (int i : expected) EXPECT_EQ(s.surface->net[static_cast<size_t>(i)].z, 0.0);
  }
  for (int shape : {kDome, kTorus}) {
    InitialShape s = BuildInitialShape(shape, 3, 3, 10, 1);
    // The last argument asked for the constraint, but a closed shape has no ground lines to hold,
    // so it comes back as 0 and keepConnections is set instead.
    EXPECT_EQ(s.edgeConstraint, 0);
    EXPECT_TRUE(s.edgePoints.empty());
    EXPECT_EQ(s.keepConnections, 1);
  }
}

TEST(InitialShapes, DefaultTwisted) {
  InitialShape s = BuildInitialShape(kTwisted, 3, 3, 10, 0);
  const CSurfaceMesh& m = *s.surface;
  auto near = [](const Point3D& p, const Point3D& q) {
    return std::fabs(p.x - q.x) < 1e-15 && std::fabs(p.y - q.y) < 1e-15 && std::fabs(p.z - q.z) < 1e-15;
  };
  // Here x = q + s * r and z = 0.5 - 2 * (y - 0.5)^2 + s / 2, with q = c / 6, s = (1 - 2q) / 6 and
  // y = r / 6. For c = 0, r = 1, z is 0.5 - 2/9 + 1/12 = 13/36; column 6 has s = -1/6 and gives
  // 7/36.
  EXPECT_TRUE(near(m.GetControlPoint(0, 1), {1 / 6.0, 1 / 6.0, 13 / 36.0}));
  EXPECT_TRUE(near(m.GetControlPoint(6, 1), {5 / 6.0, 1 / 6.0, 7 / 36.0}));
  for (int c = 0; c < 7; ++c) EXPECT_NEAR(m.GetControlPoint(c, 3).x, 0.5, 1e-15);
  // Column 0 runs from x = 0 to x = 1 and column 6 the other way, which is the twist. The ground
  // rows lie at z = 0, without the s / 2 term that row 1 carries.
  EXPECT_EQ(m.GetControlPoint(0, 0), (Point3D{0, 0, 0}));
  EXPECT_EQ(m.GetControlPoint(6, 0), (Point3D{1, 0, 0}));
  EXPECT_EQ(m.GetControlPoint(0, 6), (Point3D{1, 1, 0}));
  EXPECT_EQ(m.GetControlPoint(6, 6), (Point3D{0, 1, 0}));
  EXPECT_EQ(s.keepConnections, 0);
  EXPECT_TRUE(s.linkTags.empty());
}

// The cubic nets of the closed shapes as the table lists them.
std::vector<Point3D> RoundTable(bool dome) {
  // k is the handle length of a cubic quarter circle of radius 0.5, 0.5 * 4/3 * (sqrt(2) - 1) =
  // 0.2761, so a is about 0.2239 and c about 0.3475. The two shapes differ only in the apex
  // height.
  const double k = (std::sqrt(2.0) - 1.0) * 0.6666666666666666;
  const double a = 0.5 - k, c = 0.5 - 2 * k * k, apex = dome ? 0.5 : 0.0;
  const Point3D rows[4][7] = {
      {{0, 0.5, 0}, {0, a, 0}, {a, 0, 0}, {0.5, 0, 0}, {1 - a, 0, 0}, {1, a, 0}, {1, 0.5, 0}},
      {{0, 0.5, k}, {0, a, k}, {a, 0, k}, {0.5, 0, k}, {1 - a, 0, k}, {1, a, k}, {1, 0.5, k}},
      {{a, 0.5, 0.5},
       {a, c, 0.5},
       {c, a, 0.5},
       {0.5, a, 0.5},
       {1 - c, a, 0.5},
       {1 - a, c, 0.5},
       {1 - a, 0.5, 0.5}},
  };
  std::vector<Point3D> net(49);
  for (int r = 0; r < 7; ++r)
    for (int col = 0; col < 7; ++col) {
      // Rows 0 to 2 come from the table, row 3 collapses into the apex, and rows 4 to 6 mirror
      // rows 2 to 0 in y. Columns 0 and 6 have y = 0.5, so they fold onto themselves.
      Point3D p;
      if (r < 3)
        p = rows[r][col];
      else if (r == 3)
        p = {0.5, 0.5, apex};
      else
        p = {rows[6 - r][col].x, 1 - rows[6 - r][col].y, rows[6 - r][col].z};
      net[static_cast<size_t>(col + 7 * r)] = p;
    }
  return net;
}

TEST(InitialShapes, DefaultDomeAndTorus) {
  std::vector<int> tags(49, 0);
  for (int c = 0; c < 7; ++c) tags[static_cast<size_t>(c + 21)] = 1;
  // Each seam point shares its tag with its mirror across the apex row: for r = 1, points 7 and 35
  // get tag 3 on the left, and 13 and 41 get tag 6 on the right.
  for (int r = 0; r < 3; ++r) {
    tags[static_cast<size_t>(7 * r)] = tags[static_cast<size_t>(7 * (6 - r))] = 2 + r;
    tags[static_cast<size_t>(6 + 7 * r)] = tags[static_cast<size_t>(6 + 7 * (6 - r))] = 5 + r;
  }
  for (int shape : {kDome, kTorus}) {
    InitialShape s = BuildInitialShape(shape, 3, 3, 10, 0);
    const std::vector<Point3D> expected = RoundTable(shape == kDome);
    for (size_t i = 0; i < 49; ++i) EXPECT_EQ(s.surface->net[i], expected[i]) << shape << " point " << i;
    EXPECT_EQ(s.linkTags, tags);
    // The base ring is a circle of radius 0.5 at the corners and midpoints of each side.
    const Point3D mid = s.surface->PointAt(0.25, 0);
    EXPECT_NEAR(mid.x, 0.5 - 0.5 * std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(mid.y, 0.5 - 0.5 * std::sqrt(0.5), 1e-15);
    EXPECT_EQ(mid.z, 0.0);
  }
}

// For each shape and degree pair: equal points carry one positive tag per group, and distinct tags or tag
// 0 never hide a coincidence.
void ExpectTagsAreTheCoincidentGroups(const InitialShape& s) {
  const std::vector<Point3D>& net = s.surface->net;
  ASSERT_EQ(s.linkTags.size(), net.size());
  std::map<std::tuple<double, double, double>, std::vector<size_t>> groups;
  // The key is the exact coordinates, so seam points that differ in the last bit count as lone
  // points and are then expected to have tag 0.
  for (size_t i = 0; i < net.size(); ++i) groups[{net[i].x, net[i].y, net[i].z}].push_back(i);
  std::map<int, size_t> groupOfTag;
  for (const auto& [point, members] : groups) {
    if (members.size() == 1) {
      EXPECT_EQ(s.linkTags[members[0]], 0) << "lone point " << members[0];
      continue;
    }
    const int tag = s.linkTags[members[0]];
    EXPECT_GT(tag, 0) << "coincident point " << members[0] << " untagged";
    for (size_t m : members) EXPECT_EQ(s.linkTags[m], tag) << "point " << m;
    // emplace reports false when the tag is already a key, which exposes one tag used for two
    // groups.
    EXPECT_TRUE(groupOfTag.emplace(tag, members[0]).second) << "tag " << tag << " on two groups";
  }
}

TEST(InitialShapes, ClosedShapesOfAnyDegree) {
  for (int shape : {kDome, kTorus}) {
    InitialShape cubic = BuildInitialShape(shape, 3, 3, 2, 0);
    for (int uN = 3; uN <= 10; ++uN)
      for (int vN = 3; vN <= 10; ++vN) {
        SCOPED_TRACE(testing::Message() << "shape " << shape << " degrees " << uN << "x" << vN);
        InitialShape s = BuildInitialShape(shape, uN, vN, 2, 1);
        const CSurfaceMesh& m = *s.surface;
        ASSERT_EQ(m.Cols(), 2 * uN + 1);
        ASSERT_EQ(m.Rows(), 2 * vN + 1);
        EXPECT_EQ(s.keepConnections, 1);
        EXPECT_EQ(s.edgeConstraint, 0);
        const int M = 2 * vN, last = 2 * uN;
        // Apex row collapsed, seams folded onto themselves.
        for (int c = 0; c <= last; ++c)
          EXPECT_EQ(m.GetControlPoint(c, vN), (Point3D{0.5, 0.5, shape == kDome ? 0.5 : 0.0}));
        for (int r = 0; r < vN; ++r) {
          EXPECT_EQ(m.GetControlPoint(0, r), m.GetControlPoint(0, M - r));
          EXPECT_EQ(m.GetControlPoint(last, r), m.GetControlPoint(last, M - r));
        }
        // Mirror symmetric in x and y; the base on the ground.
        for (int r = 0; r <= M; ++r)
          for (int c = 0; c <= last; ++c) {
            Point3D p = m.GetControlPoint(c, r), mx = m.GetControlPoint(last - c, r),
                    my = m.GetControlPoint(c, M - r);
            // Only the mirrored coordinate gets a tolerance, because 1 - p.x may round; the other
            // two must match exactly.
            EXPECT_NEAR(mx.x, 1 - p.x, 1e-15);
            EXPECT_EQ(mx.y, p.y);
            EXPECT_EQ(mx.z, p.z);
            EXPECT_EQ(my.x, p.x);
            EXPECT_NEAR(my.y, 1 - p.y, 1e-15);
            EXPECT_EQ(my.z, p.z);
          }
        for (int c = 0; c <= last; ++c) EXPECT_EQ(m.GetControlPoint(c, 0).z, 0.0);
        ExpectTagsAreTheCoincidentGroups(s);
        if (uN == 3 && vN == 3) {
          EXPECT_EQ(s.linkTags, cubic.linkTags);
        }
        // Degree elevation keeps the surface.
        double worst = 0;
        for (int i = 0; i <= 20; ++i)
          for (int j = 0; j <= 20; ++j) {
            Point3D a = m.PointAt(i / 20.0, j / 20.0), b = cubic.surface->PointAt(i / 20.0, j / 20.0);
            worst = std::max({worst, std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
          }
        EXPECT_LT(worst, 1e-12);
      }
  }
}

TEST(InitialShapes, VaultProfileForOtherDegrees) {
  // The step of 7 tries only uN = 3 and 10, since uN just sets the column spacing, while vN
  // changes the profile.
  for (int uN = 3; uN <= 10; uN += 7)
    for (int vN = 3; vN <= 10; ++vN) {
      SCOPED_TRACE(testing::Message() << "degrees " << uN << "x" << vN);
      InitialShape s = BuildInitialShape(kVault, uN, vN, 2, 1);
      const CSurfaceMesh& m = *s.surface;
      const int M = 2 * vN, half = vN, cols = 2 * uN + 1;
      const double h = 1.0 / (cols - 1);
      std::vector<double> y(static_cast<size_t>(M + 1)), z(static_cast<size_t>(M + 1));
      for (int r = 0; r <= M; ++r) {
        Point3D p0 = m.GetControlPoint(0, r);
        y[static_cast<size_t>(r)] = p0.y;
        z[static_cast<size_t>(r)] = p0.z;
        for (int c = 0; c < cols; ++c) EXPECT_EQ(m.GetControlPoint(c, r), (Point3D{c * h, p0.y, p0.z}));
      }
      // The rows the table gives.
      const std::pair<int, std::pair<double, double>> fixed[] = {
          {0, {0, 0}},         {1, {0, 0.5}},           {half - 1, {0.3, 0.75}},
          {half, {0.5, 0.75}}, {half + 1, {0.7, 0.75}}, {M - 1, {1, 0.5}},
          {M, {1, 0}}};
      // At vN = 3 these seven rows are the whole net. At vN = 10 they are rows 0, 1, 9, 10, 11, 19
      // and 20, and the rows between are held by the shape checks that follow.
      for (const auto& [r, yz] : fixed) {
        EXPECT_EQ(y[static_cast<size_t>(r)], yz.first) << "row " << r;
        EXPECT_EQ(z[static_cast<size_t>(r)], yz.second) << "row " << r;
      }
      // Symmetric about y = 0.5 and convex: the cross-section turns one way only, with no step back.
      for (int r = 0; r <= M; ++r) {
        EXPECT_NEAR(y[static_cast<size_t>(M - r)], 1 - y[static_cast<size_t>(r)], 1e-15) << r;
        EXPECT_EQ(z[static_cast<size_t>(M - r)], z[static_cast<size_t>(r)]) << r;
      }
      for (int r = 1; r < M; ++r) {
        double dy1 = y[r] - y[r - 1], dz1 = z[r] - z[r - 1], dy2 = y[r + 1] - y[r], dz2 = z[r + 1] - z[r];
        // A cross product at or below zero means a clockwise turn or none: for the cubic at r = 1
        // it is 0 * 0.25 - 0.5 * 0.3 = -0.15. A repeated point also gives zero, so the step length
        // is checked separately.
        EXPECT_LE(dy1 * dz2 - dz1 * dy2, 1e-15) << "row " << r;
        EXPECT_GT(std::hypot(dy2, dz2), 1e-3) << "row " << r << " repeats";
        EXPECT_GE(dy2, -1e-15) << r;
      }
      for (int r = 0; r < half; ++r) EXPECT_LE(z[r], z[r + 1]) << r;
      EXPECT_TRUE(s.linkTags.empty());
      EXPECT_EQ(s.edgePoints.size(), static_cast<size_t>(2 * cols));
    }
}

TEST(InitialShapes, TwistedForOtherDegrees) {
  for (auto [uN, vN] : {std::pair{5, 4}, {10, 10}, {3, 7}}) {
    InitialShape s = BuildInitialShape(kTwisted, uN, vN, 2, 0);
    const CSurfaceMesh& m = *s.surface;
    const int M = 2 * vN, last = 2 * uN;
    EXPECT_EQ(m.GetControlPoint(0, 0), (Point3D{0, 0, 0}));
    EXPECT_EQ(m.GetControlPoint(last, 0), (Point3D{1, 0, 0}));
    EXPECT_EQ(m.GetControlPoint(0, M), (Point3D{1, 1, 0}));
    EXPECT_EQ(m.GetControlPoint(last, M), (Point3D{0, 1, 0}));
    // At r = M / 2, q + (1 - 2q) / M * r is 0.5 for any q, so all columns cross in the middle.
    for (int c = 0; c <= last; ++c) EXPECT_NEAR(m.GetControlPoint(c, vN).x, 0.5, 1e-15);
    // One interior point by the formula.
    const double q = 1.0 / last, sl = (1 - 2 * q) / M, y = 1.0 / M;
    // For degrees 5 x 4, q = 0.1, sl = 0.1 and y = 0.125, which puts the point at (0.2, 0.125,
    // 0.26875).
    Point3D p = m.GetControlPoint(1, 1);
    EXPECT_EQ(p, (Point3D{q + sl * 1, y, 0.5 - 2 * ((y - 0.5) * (y - 0.5)) + sl / 2}));
  }
}

}  // namespace
}  // namespace vornak
