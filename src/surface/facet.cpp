// CFacet construction: the normal from the first three vertices, the centroid from all of them.
#include "surface/facet.h"

namespace vornak {

CFacet::CFacet(int count_, const Point3D* vertices_) : count(count_ > 0 ? count_ : 0) {
  vertices.assign(vertices_, vertices_ + count);
  if (count > 2) {
    const Point3D a = vertices[2] - vertices[1];
    const Point3D b = vertices[0] - vertices[1];
    normal = Normalise(Cross(a, b));
  } else {
    normal = {0.0, 0.0, 1.0};
  }
  if (count > 0) {
    Point3D sum;
    for (const Point3D& v : vertices) sum += v;
    const double inv = 1.0 / count;
    centroid = {inv * sum.x, inv * sum.y, inv * sum.z};
  }
}

}  // namespace vornak
