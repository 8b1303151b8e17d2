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

  // The constructor's work on an existing facet (id back to -1, attribute 0), so that a re-tessellation
  // can reuse the facets of the previous one instead of allocating them again.
  void Assign(int count, const Point3D* vertices);

  int attribute = 0;  // free for the owner; the member network stores a flag here
  int id = -1;
  int count = 0;
  std::vector<Point3D> vertices;  // a closed polygon repeats its first vertex at the end
  Point3D normal;
  Point3D centroid;
};

}  // namespace vornak
