// Least-squares refit of the surface's control net to points the surface should pass through (the
// form-found network), and the closest-point parameters that fit needs.
#pragma once

#include <string>
#include <vector>

#include "common/point3d.h"
#include "surface/surface_mesh.h"

namespace vornak {

// For each point, the surface parameters (x = u, y = v) of the nearest surface point and, in z, the
// distance to it (model units). guesses (u, v per point), when given, are tried besides a global search.
std::vector<Point3D> ClosestParameters(const CSurfaceMesh& surface, const std::vector<Point3D>& points,
                                       const std::vector<Point3D>* guesses = nullptr);

struct SurfaceFitResult {
  bool ok = false;
  std::string error;
  double largestDistance = 0;  // model units, from each target to the refitted surface
  double meanDistance = 0;
  int movedControlPoints = 0;
};

// Moves the control points not listed in fixedControl (net indices) so that the surface at each
// params[i] comes as near targets[i] as the net allows (least squares; a tiny pull towards the current
// net keeps control points that no target reaches where they are). The distances reported are those of
// the targets to the refitted surface (closest points).
SurfaceFitResult FitSurface(CSurfaceMesh& surface, const std::vector<Point3D>& params,
                            const std::vector<Point3D>& targets, const std::vector<int>& fixedControl);

}  // namespace vornak
