// CFacet: the polygon record of tessellations, member faces and the view's projected faces.
#pragma once

#include <vector>

#include "common/point3d.h"

namespace vornak {

class CFacet {
 public:
  // Copies the vertices and computes the normal (from the first three) and the centroid (all of them).
  CFacet(int count, const Point3D* vertices);
  explicit CFacet(const std::vector<Point3D>& vertices)
      : CFacet(static_cast<int>(vertices.size()), vertices.data()) {}
  virtual ~CFacet() = default;

  int attribute = 0;  // free for the owner; the member network stores a flag here
  int id = -1;
  int count = 0;
  std::vector<Point3D> vertices;  // a closed polygon repeats its first vertex at the end
  Point3D normal;
  Point3D centroid;
};

}  // namespace vornak
