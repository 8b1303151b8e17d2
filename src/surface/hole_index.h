// Avoid circles sorted into cells of a patch's parameter square, so that a point is tested only
// against the circles whose bounding boxes reach its cell: designs with hundreds of thousands of holes
// tessellate and draw in time linear in holes plus points.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/point3d.h"

namespace vornak {

class HoleIndex {
 public:
  HoleIndex() = default;
  // holes: (centre u, centre v, radius) in the patch's local parameters. The circles are copied.
  // With cull false every point is tested against every circle (the reference the tests compare with).
  explicit HoleIndex(const std::vector<Point3D>& holes, bool cull = true);
  // The global circles of a design mapped into the local parameters of the patch at (ou, ov):
  // centre 2(u - ou), 2(v - ov), radius 2r.
  static HoleIndex ForPatch(const std::vector<Point3D>& globalHoles, double ou, double ov);

  // Exactly whether sqrt(du * du + dv * dv) < r for some circle, du = u - centre u, dv = v - centre v:
  // the same answer, bit for bit, as testing the circles one by one.
  bool Contains(double u, double v) const;
  bool empty() const { return holes_.empty(); }

 private:
  void Build(bool cull);
  bool Inside(const Point3D& h, double u, double v) const {
    const double du = u - h.x;
    const double dv = v - h.y;
    return std::sqrt(du * du + dv * dv) < h.z;
  }

  std::vector<Point3D> holes_;   // every circle that can hold some point
  int cells_ = 0;                // cells along each side of the unit square (0: no cells)
  std::vector<uint32_t> start_;  // circles of cell c: members_[start_[c] .. start_[c + 1])
  std::vector<uint32_t> members_;
  std::vector<uint32_t> wide_;  // circles tested for every point (too wide for cells)
};

}  // namespace vornak
