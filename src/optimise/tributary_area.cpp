// Tributary areas of the network nodes from the network triangles.
#include "optimise/tributary_area.h"

#include <cmath>

namespace vornak {

std::vector<double> TributaryAreas(const CBoneTree& tree, double metresPerUnit, bool plan) {
  const size_t n = tree.m_aNodes.size();
  std::vector<double> area(n, 0.0);
  const double s2 = metresPerUnit * metresPerUnit;
  auto inside = [n](int32_t i) { return i >= 0 && static_cast<size_t>(i) < n; };
  for (const BoneTriangle& t : tree.m_aTriangles) {
    if (!inside(t.a) || !inside(t.b) || !inside(t.c)) continue;
    const BoneNode& a = tree.m_aNodes[static_cast<size_t>(t.a)];
    const BoneNode& b = tree.m_aNodes[static_cast<size_t>(t.b)];
    const BoneNode& c = tree.m_aNodes[static_cast<size_t>(t.c)];
    const Point3D u{b.x - a.x, b.y - a.y, b.z - a.z};
    const Point3D v{c.x - a.x, c.y - a.y, c.z - a.z};
    const Point3D w = Cross(u, v);
    const double twice = plan ? std::fabs(w.z) : Length(w);
    const double third = twice * 0.5 * s2 / 3.0;
    area[static_cast<size_t>(t.a)] += third;
    area[static_cast<size_t>(t.b)] += third;
    area[static_cast<size_t>(t.c)] += third;
  }
  return area;
}

}  // namespace vornak
