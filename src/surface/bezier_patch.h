// CBezierPatch: one tensor-product Bezier patch, built from the surface's net on the spot and thrown away.
#pragma once

#include <memory>
#include <vector>

#include "common/point3d.h"
#include "surface/facet.h"
#include "surface/hole_index.h"

namespace vornak {

class CBezierPatch {
 public:
  // Degrees (du, dv): nu = du + 1 and nv = dv + 1 points; the caller fills `points`.
  CBezierPatch(int du, int dv);
  virtual ~CBezierPatch() = default;

  // Bernstein form at local (u, v); no clamping outside [0, 1].
  Point3D Evaluate(double u, double v) const;
  // Replaces `facets` by 4(samples-1)^2 triangles (fewer with holes). holes: (centre u, centre v, radius)
  // in this patch's own parameters, or null.
  int Tessellate(int samples, const std::vector<Point3D>* holes);
  // The same, taking facet objects from the back of `recycle` before allocating new ones (the surface
  // passes its previous tessellation; a drag re-tessellates the same number of facets every time).
  int Tessellate(int samples, const std::vector<Point3D>* holes,
                 std::vector<std::unique_ptr<CFacet>>& recycle);
  // The same with the holes already indexed (the forms above index them first).
  int Tessellate(int samples, const HoleIndex& holes, std::vector<std::unique_ptr<CFacet>>& recycle);
  // Random sampling from the shared generator; both clear `out` first and return its new size.
  int RandomSurfacePoints(int count, const std::vector<Point3D>* holes, std::vector<Point3D>& out) const;
  int RandomParameterPoints(int count, const std::vector<Point3D>* holes, std::vector<Point3D>& out) const;

  Point3D& Point(int i, int j) { return points[static_cast<size_t>(i + j * nu)]; }
  const Point3D& Point(int i, int j) const { return points[static_cast<size_t>(i + j * nu)]; }

  int nu = 0;
  int nv = 0;
  std::vector<Point3D> points;  // u index fastest: point (i, j) is i + j * nu
  std::vector<std::unique_ptr<CFacet>> facets;
};

// n! / (i! (n - i)!) from 32-bit factorials, as the evaluation forms it (exact for n <= 12, the degree
// limit; larger n get the exact coefficient instead of an overflowed factorial).
int BinomialCoefficient(int n, int i);

// The n + 1 Bernstein weights of degree n at t: (coefficient * (1 - t)^(n - i)) * t^i.
void BernsteinWeights(int n, double t, double* out);

// The Bernstein evaluation on a grid of nu x nv points where point (i, j) is base[i + j * rowStride]:
// the patch and the surface's net share it so that both give the same bits.
Point3D EvaluateControlGrid(const Point3D* base, int rowStride, int nu, int nv, double u, double v);

}  // namespace vornak
