// The polygon record's construction: normal from the first three vertices, centroid from all of them.
#include "surface/facet.h"

namespace vornak {

CFacet::CFacet(int count, const Point3D* vertices) : count(count < 0 ? 0 : count) {
  if (this->count > 0 && vertices != nullptr) this->vertices.assign(vertices, vertices + this->count);
  this->count = static_cast<int>(this->vertices.size());
  if (this->count > 2) {
    const Point3D& p0 = this->vertices[0];
    const Point3D& p1 = this->vertices[1];
    const Point3D& p2 = this->vertices[2];
    normal = Normalise(Cross(p2 - p1, p0 - p1));
  } else {
    normal = {0.0, 0.0, 1.0};
  }
  if (this->count > 0) {
    Point3D sum;
    for (const Point3D& p : this->vertices) sum += p;
    centroid = sum * (1.0 / this->count);
  }
}

}  // namespace vornak
