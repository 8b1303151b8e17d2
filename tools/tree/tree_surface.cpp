// Evaluation of the generator's surfaces.
#include "tree_surface.h"

namespace vornak::tree {

Point3D PatchSurface::At(double u, double v) const {
  const bool right = u >= 0.5;
  const bool upper = v >= 0.5;
  const double lu = right ? 2 * (u - 0.5) : 2 * u;
  const double lv = upper ? 2 * (v - 0.5) : 2 * v;
  const int k = (right ? 1 : 0) + (upper ? 2 : 0);
  const Point3D p = patches_.patches[static_cast<size_t>(k)]->Evaluate(lu, lv);
  const double ox = right ? 0.5 : 0.0;
  const double oy = upper ? 0.5 : 0.0;
  return {ox + p.x / 2, oy + p.y / 2, p.z};
}

}  // namespace vornak::tree
