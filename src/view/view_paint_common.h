// Pieces shared by the surface and network layers of the paint: lights, colour limits, the depth sort.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/point3d.h"
#include "surface/facet.h"

namespace vornak {

struct Lighting {
  Point3D l1, l2, v, h;
};

inline Lighting MakeLighting(const Point3D& eye, const Point3D& target) {
  Lighting l;
  l.l1 = Normalise({-1, -1, 1});
  l.l2 = Normalise({1, 1, -1});
  l.v = Normalise(eye - target);
  l.h = Normalise((l.l1 + l.v) * 0.5);
  return l;
}

// trunc(min(value, 255)), at least `low`; a non-finite value gives `low`.
inline uint8_t ShadeComponent(double value, int low) {
  if (!(value == value)) return static_cast<uint8_t>(low);
  double t = std::trunc(std::min(value, 255.0));
  if (t < low) t = low;
  return static_cast<uint8_t>(t);
}

// A depth that sorts: NaN goes last (nearest), so the order stays a strict weak ordering.
inline double DepthKey(double w) { return w == w ? w : -HUGE_VAL; }

// Farthest first (larger w first); equal depths in any order.
inline void SortFarthestFirst(std::vector<std::unique_ptr<CFacet>>& facets) {
  std::stable_sort(facets.begin(), facets.end(), [](const auto& a, const auto& b) {
    return DepthKey(a->centroid.z) > DepthKey(b->centroid.z);
  });
}

}  // namespace vornak
