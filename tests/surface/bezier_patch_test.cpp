// Facets and single patches: evaluation bits, tessellation counts and holes, random sampling.
#include "surface/bezier_patch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/random.h"
#include "literal_reference.h"
#include "surface/facet.h"

namespace vornak {
namespace {

// A patch with uneven control points so that every weight matters.
std::unique_ptr<CBezierPatch> MakeWavy(int du, int dv, uint32_t seed) {
  auto made = std::make_unique<CBezierPatch>(du, dv);
  CBezierPatch& p = *made;
  RandomGenerator g;
  g.Seed(seed);
  for (int j = 0; j < p.nv; ++j)
    for (int i = 0; i < p.nu; ++i)
      p.Point(i, j) = {i / double(du) + g.Draw() / 327670.0, j / double(dv) - g.Draw() / 327670.0,
                       g.Draw() / 32767.0 - 0.5};
  return made;
}

TEST(Facet, NormalAndCentroid) {
  const Point3D a{0, 0, 0}, b{1, 0, 0}, c{0, 2, 0};
  const Point3D tri[4] = {a, b, c, a};
  CFacet f(4, tri);
  EXPECT_EQ(f.count, 4);
  EXPECT_EQ(f.id, -1);
  // (P2 - P1) x (P0 - P1): counter-clockwise seen from +z gives +z.
  EXPECT_EQ(f.normal, (Point3D{0, 0, 1}));
  const Point3D flipped[4] = {a, c, b, a};
  EXPECT_EQ(CFacet(4, flipped).normal, (Point3D{0, 0, -1}));
  // The repeated closing vertex counts twice.
  EXPECT_EQ(f.centroid, (Point3D{(2 * a.x + b.x + c.x) / 4, (2 * a.y + b.y + c.y) / 4, 0}));
  EXPECT_EQ(f.centroid, (Point3D{0.25, 0.5, 0}));

  const Point3D two[2] = {a, b};
  EXPECT_EQ(CFacet(2, two).normal, (Point3D{0, 0, 1}));
  const Point3D line[3] = {a, b, {2, 0, 0}};
  EXPECT_EQ(CFacet(3, line).normal, (Point3D{0, 0, 0}));  // a zero normal stays zero
  EXPECT_EQ(CFacet(0, nullptr).centroid, (Point3D{0, 0, 0}));
}

TEST(BezierPatch, BinomialsFromFactorials) {
  EXPECT_EQ(BinomialCoefficient(3, 1), 3);
  EXPECT_EQ(BinomialCoefficient(10, 5), 252);
  EXPECT_EQ(BinomialCoefficient(12, 6), 924);
  EXPECT_EQ(BinomialCoefficient(12, 0), 1);
}

TEST(BezierPatch, EvaluationMatchesTheWrittenSumsBitForBit) {
  for (int du : {1, 2, 3, 5, 10, 12})
    for (int dv : {1, 3, 4, 12}) {
      auto p_owner = MakeWavy(du, dv, du * 31 + dv);
      CBezierPatch& p = *p_owner;
      for (double u : {0.0, 0.1, 1 / 3.0, 0.5, 0.7071, 1.0, -0.25, 1.3})
        for (double v : {0.0, 0.2, 0.5, 0.999, 1.0, -1.0, 2.0}) {
          Point3D got = p.Evaluate(u, v);
          Point3D want = literal::Evaluate(p.points, p.nu, p.nv, u, v);
          ASSERT_EQ(got, want) << du << "x" << dv << " at " << u << ", " << v;
        }
      // Corners are the corner control points exactly.
      EXPECT_EQ(p.Evaluate(0, 0), p.Point(0, 0));
      EXPECT_EQ(p.Evaluate(1, 0), p.Point(du, 0));
      EXPECT_EQ(p.Evaluate(0, 1), p.Point(0, dv));
      EXPECT_EQ(p.Evaluate(1, 1), p.Point(du, dv));
    }
}

TEST(BezierPatch, TessellationCounts) {
  auto p_owner = MakeWavy(3, 3, 7);
  CBezierPatch& p = *p_owner;
  EXPECT_EQ(p.Tessellate(10, nullptr), 324);
  EXPECT_EQ(p.facets.size(), 324u);
  EXPECT_EQ(p.Tessellate(2, nullptr), 4);
  EXPECT_EQ(p.Tessellate(1, nullptr), 0);
  EXPECT_TRUE(p.facets.empty());
  EXPECT_EQ(p.Tessellate(0, nullptr), 0);
  EXPECT_EQ(p.Tessellate(-5, nullptr), 0);
  auto q_owner = MakeWavy(4, 7, 9);
  CBezierPatch& q = *q_owner;
  EXPECT_EQ(q.Tessellate(10, nullptr), 324);
  std::vector<Point3D> none;
  EXPECT_EQ(q.Tessellate(10, &none), 324);
}

// Each cell gives (A, B, M), (B, D, M), (D, E, M), (E, A, M) as (first, second, M, first); every vertex
// carries the bits of Evaluate at its own parameters.
TEST(BezierPatch, TessellationPointsAreEvaluatedPoints) {
  for (int samples : {2, 5, 33, 100}) {
    auto p_owner = MakeWavy(5, 3, samples);
    CBezierPatch& p = *p_owner;
    const int k = samples - 1;
    const double h = 1.0 / k;
    ASSERT_EQ(p.Tessellate(samples, nullptr), 4 * k * k);
    size_t f = 0;
    for (int r = 0; r < k; ++r)
      for (int c = 0; c < k; ++c) {
        double ua = c * h, ub = (c + 1) * h, va = r * h, vb = (r + 1) * h;
        Point3D A = p.Evaluate(ua, va), B = p.Evaluate(ub, va), D = p.Evaluate(ub, vb),
                E = p.Evaluate(ua, vb);
        Point3D M = p.Evaluate((ua + ub) / 2, (va + vb) / 2);
        const Point3D tris[4][2] = {{A, B}, {B, D}, {D, E}, {E, A}};
        for (const auto& t : tris) {
          const CFacet& facet = *p.facets[f++];
          ASSERT_EQ(facet.count, 4);
          ASSERT_EQ(facet.vertices[0], t[0]) << samples << " cell " << c << "," << r;
          ASSERT_EQ(facet.vertices[1], t[1]);
          ASSERT_EQ(facet.vertices[2], M);
          ASSERT_EQ(facet.vertices[3], t[0]);
          const Point3D v[4] = {t[0], t[1], M, t[0]};
          CFacet expected(4, v);
          ASSERT_EQ(facet.normal, expected.normal);
          ASSERT_EQ(facet.centroid, expected.centroid);
        }
      }
  }
}

TEST(BezierPatch, HolesAreStrictCircles) {
  auto p_owner = MakeWavy(3, 3, 3);
  CBezierPatch& p = *p_owner;
  // Radius 0 removes nothing.
  std::vector<Point3D> zero = {{0.5, 0.5, 0.0}};
  EXPECT_EQ(p.Tessellate(10, &zero), 324);

  // samples 10: h = 1/9; a hole on the centre of cell (4, 4) smaller than half a cell side.
  const double h = 1.0 / 9;
  const double mc = (4 * h + 5 * h) / 2;
  std::vector<Point3D> cell = {{mc, mc, 0.3 * h}};
  EXPECT_EQ(p.Tessellate(10, &cell), 320);

  // samples 3 (h = 0.5): a hole on the middle corner (0.5, 0.5) reaching exactly to the four cell
  // centres (0.25, 0.25) ... : the centres are not inside, so only the eight triangles using the middle
  // corner go.
  const double d = 0.25 - 0.5;
  const double reach = std::sqrt(d * d + d * d);
  std::vector<Point3D> middle = {{0.5, 0.5, reach}};
  EXPECT_EQ(p.Tessellate(3, &middle), 8);
  for (const auto& f : p.facets) {
    EXPECT_NE(f->vertices[0], p.Evaluate(0.5, 0.5));
    EXPECT_NE(f->vertices[1], p.Evaluate(0.5, 0.5));
  }
  // A hair larger and the centres are inside: nothing is left.
  middle[0].z = std::nextafter(reach, 1.0);
  EXPECT_EQ(p.Tessellate(3, &middle), 0);
  // Several holes: any one of them cuts.
  std::vector<Point3D> two = {{5, 5, 0.1}, {0.5, 0.5, reach}};
  EXPECT_EQ(p.Tessellate(3, &two), 8);
}

TEST(BezierPatch, RandomSamplesFollowTheDraws) {
  auto p_owner = MakeWavy(3, 4, 11);
  CBezierPatch& p = *p_owner;
  std::vector<Point3D> hole = {{0.5, 0.5, 0.3}};
  SharedRandom().Seed(1234);
  std::vector<Point3D> params = {{9, 9, 9}};
  ASSERT_EQ(p.RandomParameterPoints(50, &hole, params), 50);
  RandomGenerator g;
  g.Seed(1234);
  size_t accepted = 0;
  while (accepted < 50) {
    double u = g.Draw() / 32767.0, v = g.Draw() / 32767.0;
    if (std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5)) < 0.3) continue;
    ASSERT_EQ(params[accepted], (Point3D{u, v, 0}));
    ++accepted;
  }
  EXPECT_EQ(SharedRandom().state(), g.state());

  SharedRandom().Seed(1234);
  std::vector<Point3D> points;
  ASSERT_EQ(p.RandomSurfacePoints(50, &hole, points), 50);
  for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i], p.Evaluate(params[i].x, params[i].y));

  EXPECT_EQ(p.RandomSurfacePoints(0, nullptr, points), 0);
  EXPECT_TRUE(points.empty());
}

TEST(BezierPatch, RandomSamplingGivesUpWhenHolesCoverEverything) {
  auto p_owner = MakeWavy(3, 3, 1);
  CBezierPatch& p = *p_owner;
  std::vector<Point3D> all = {{0.5, 0.5, 2.0}};
  std::vector<Point3D> out;
  EXPECT_EQ(p.RandomParameterPoints(3, &all, out), 0);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace vornak
