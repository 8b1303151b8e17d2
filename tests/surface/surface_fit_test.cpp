// The surface refit: a shape the net can take is found exactly, held control points stay, and the
// closest-point parameters find points on the surface.
#include "surface/surface_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "surface/initial_shapes.h"

namespace vornak {
namespace {

TEST(SurfaceFit, ClosestParametersFindPointsOnTheSurface) {
  InitialShape s = BuildInitialShape(0, 3, 3, 10, 1);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Point3D> params, points;
  for (int i = 0; i < 200; ++i) {
    params.push_back({u(rng), u(rng), 0});
    points.push_back(s.surface->PointAt(params.back().x, params.back().y));
  }
  const std::vector<Point3D> found = ClosestParameters(*s.surface, points);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_LT(found[i].z, 1e-7) << i;
    EXPECT_LT(Distance(s.surface->PointAt(found[i].x, found[i].y), points[i]), 1e-7);
  }
}

// The fairing term leaves a trace (well below a twentieth of the change) where the change is uneven.
TEST(SurfaceFit, ANetShapeIsRecoveredAndHeldPointsStay) {
  for (int shape : {0, 1}) {
    InitialShape s = BuildInitialShape(shape, 3, 3, 10, 1);
    CSurfaceMesh goal(2, 2, 3, 3);  // degrees
    goal.net = s.surface->net;
    // The goal: every control point not held raised by a smooth amount.
    for (size_t i = 0; i < goal.net.size(); ++i)
      if (std::find(s.edgePoints.begin(), s.edgePoints.end(), int(i)) == s.edgePoints.end())
        goal.net[i].z += 0.1 + 0.05 * std::sin(double(i));
    std::vector<Point3D> params, targets;
    for (int j = 0; j <= 24; ++j)
      for (int i = 0; i <= 24; ++i) {
        params.push_back({i / 24.0, j / 24.0, 0});
        targets.push_back(goal.PointAt(i / 24.0, j / 24.0));
      }
    const std::vector<Point3D> before = s.surface->net;
    const SurfaceFitResult r = FitSurface(*s.surface, params, targets, s.edgePoints);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_LT(r.largestDistance, 1e-3) << shape;
    for (int e : s.edgePoints) EXPECT_EQ(s.surface->net[e], before[e]);
    for (size_t i = 0; i < goal.net.size(); ++i)
      EXPECT_LT(Distance(s.surface->net[i], goal.net[i]), 5e-3) << i;
  }
}

TEST(SurfaceFit, ReportsHowFarAShapeBeyondTheNetStays) {
  InitialShape s = BuildInitialShape(0, 3, 3, 10, 1);
  std::vector<Point3D> params, targets;
  for (int j = 0; j <= 30; ++j)
    for (int i = 0; i <= 30; ++i) {
      const double u = i / 30.0, v = j / 30.0;
      params.push_back({u, v, 0});
      Point3D p = s.surface->PointAt(u, v);
      p.z += 0.2 * std::sin(9 * u) * std::sin(9 * v);  // too wavy for a cubic net
      targets.push_back(p);
    }
  const SurfaceFitResult r = FitSurface(*s.surface, params, targets, s.edgePoints);
  ASSERT_TRUE(r.ok);
  EXPECT_GT(r.largestDistance, 0.01);
  EXPECT_LT(r.largestDistance, 0.4);
  std::vector<int> all(s.surface->net.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
  EXPECT_FALSE(FitSurface(*s.surface, params, targets, all).ok);
}

}  // namespace
}  // namespace vornak
