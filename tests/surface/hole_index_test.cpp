// The cell index of avoid circles answers exactly as testing every circle, and the tessellations and
// samples built on it are the ones the unculled test gives.
#include "surface/hole_index.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "common/random.h"
#include "surface/initial_shapes.h"
#include "surface/surface_mesh.h"

namespace vornak {
namespace {

bool Brute(const std::vector<Point3D>& holes, double u, double v) {
  for (const Point3D& h : holes)
    if (std::sqrt((u - h.x) * (u - h.x) + (v - h.y) * (v - h.y)) < h.z) return true;
  return false;
}

// Circles of every awkward kind: many small ones, ones whose rim passes through grid parameters,
// tiny and underflowing radii, huge, infinite, zero, negative and NaN radii, centres far away.
std::vector<Point3D> AwkwardHoles(std::mt19937_64& rng, int many) {
  std::uniform_real_distribution<double> unit(-0.2, 1.2), small(0.0, 0.03);
  std::vector<Point3D> h;
  for (int i = 0; i < many; ++i) h.push_back({unit(rng), unit(rng), small(rng)});
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  h.insert(h.end(), {{0.5, 0.5, 0.25},  // the rim passes through (0.75, 0.5) and (0.5, 0.25)
                     {0.0, 0.0, 0.1},
                     {1.0, 1.0, 1.0 / 3.0},
                     {0.3, 0.3, 1e-200},  // squares of distances this small underflow to zero
                     {0.6, 0.6, 5e-324},
                     {0.5, 0.2, 0.0},
                     {0.5, 0.2, -1.0},
                     {0.5, 0.2, nan},
                     {nan, 0.5, 1.0},
                     {inf, 0.5, 1.0},
                     {1e300, 0.5, inf},
                     {-3.0, 0.5, 1e308},
                     {2.0, 2.0, 0.5},
                     {0.7, -0.5, 0.5000000000000001}});
  return h;
}

TEST(HoleIndex, AnswersAsEveryCircleTestedOneByOne) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int many : {0, 5, 40, 3000}) {
    const std::vector<Point3D> holes = AwkwardHoles(rng, many);
    const HoleIndex index(holes);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 20000; ++i) points.push_back({unit(rng), unit(rng)});
    // Grid parameters as the tessellation uses them, points on circle rims, corners and points outside.
    for (int i = 0; i <= 99; ++i)
      for (int j = 0; j <= 99; j += 7) points.push_back({i * (1.0 / 99), j * (1.0 / 99)});
    for (const Point3D& h : holes)
      for (double a : {0.0, 0.5, 1.3, 2.1, 3.14159, 4.7})
        points.push_back({h.x + h.z * std::cos(a), h.y + h.z * std::sin(a)});
    for (double u : {0.0, 1.0, -0.0, std::nextafter(1.0, 2.0), -1e-300, 1.5, std::nan("")})
      for (double v : {0.0, 0.5, 1.0}) points.push_back({u, v});
    for (auto [u, v] : points)
      ASSERT_EQ(index.Contains(u, v), Brute(holes, u, v)) << many << " at " << u << " " << v;
  }
}

bool SameFacets(const std::vector<std::unique_ptr<CFacet>>& a,
                const std::vector<std::unique_ptr<CFacet>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i]->vertices.size() != b[i]->vertices.size()) return false;
    for (size_t k = 0; k < a[i]->vertices.size(); ++k)
      for (auto [p, q] : {std::pair{a[i]->vertices[k].x, b[i]->vertices[k].x},
                          std::pair{a[i]->vertices[k].y, b[i]->vertices[k].y},
                          std::pair{a[i]->vertices[k].z, b[i]->vertices[k].z}})
        if (std::bit_cast<uint64_t>(p) != std::bit_cast<uint64_t>(q)) return false;
  }
  return true;
}

TEST(HoleIndex, CulledTessellationEqualsTheUnculledOne) {
  std::mt19937_64 rng(11);
  for (int shape : {0, 1, 2, 3}) {
    InitialShape built = BuildInitialShape(shape, 3, 3, 2, 0);
    CSurfaceMesh& surface = *built.surface;
    for (int many : {30, 2000}) {
      // Global circles, as a design stores them; a patch sees them doubled about its own origin.
      std::vector<Point3D> global = AwkwardHoles(rng, many);
      for (Point3D& h : global) h = {h.x * 0.5 + 0.25, h.y * 0.5 + 0.25, h.z * 0.5};
      surface.Tessellate(40, &global);
      std::vector<std::unique_ptr<CFacet>> joined;
      size_t cut = 0;
      for (int k = 0; k < 4; ++k) {
        auto patch = surface.GetPatch(k);
        ASSERT_TRUE(patch);
        std::vector<Point3D> local;
        for (const Point3D& h : global)
          local.push_back({2 * (h.x - (k % 2 ? 0.5 : 0.0)), 2 * (h.y - (k >= 2 ? 0.5 : 0.0)), 2 * h.z});
        std::vector<std::unique_ptr<CFacet>> none;
        patch->Tessellate(40, HoleIndex(local, false), none);
        cut += 4 * 39 * 39 - patch->facets.size();
        for (auto& f : patch->facets) joined.push_back(std::move(f));
      }
      EXPECT_GT(cut, 100u) << "the holes must cut something to show";
      EXPECT_TRUE(SameFacets(surface.facets, joined)) << "shape " << shape << ", " << many << " holes";
    }
  }
}

TEST(HoleIndex, SamplesAroundHolesDrawTheSamePoints) {
  std::mt19937_64 rng(5);
  // Without the circles that cover the whole square (every draw would be rejected).
  std::vector<Point3D> holes;
  for (const Point3D& h : AwkwardHoles(rng, 500))
    if (!(h.z > 0.5)) holes.push_back(h);
  InitialShape built = BuildInitialShape(0, 3, 3, 2, 0);
  auto patch = built.surface->GetPatch(0);
  SharedRandom().Seed(7);
  std::vector<Point3D> got;
  patch->RandomParameterPoints(3000, &holes, got);
  // The same draws, rejected by the literal test.
  SharedRandom().Seed(7);
  std::vector<Point3D> want;
  while (want.size() < 3000) {
    double u = SharedRandom().Draw() / 32767.0, v = SharedRandom().Draw() / 32767.0;
    if (!Brute(holes, u, v)) want.push_back({u, v, 0.0});
  }
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace vornak
