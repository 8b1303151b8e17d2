// Two-dimensional vector helpers of the growth generator: (u, v) in x and y, z kept at 0.
#pragma once

#include <cmath>

#include "common/point3d.h"

namespace vornak {

inline Point3D Uv(double u, double v) { return {u, v, 0.0}; }
inline Point3D Sub2(const Point3D& a, const Point3D& b) { return {a.x - b.x, a.y - b.y, 0.0}; }
inline double Length2(const Point3D& a) { return std::sqrt(a.x * a.x + a.y * a.y); }
// |a - b| in the plane.
inline double Distance2(const Point3D& a, const Point3D& b) { return Length2(Sub2(a, b)); }

}  // namespace vornak
