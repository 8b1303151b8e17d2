// The polygon record's construction: normal from the first three vertices, centroid from all of them.
#include "surface/facet.h"

namespace vornak {

CFacet::CFacet(int count, const Point3D* vertices) { Assign(count, vertices); }

void CFacet::Assign(int n, const Point3D* points) {
  attribute = 0;
  id = -1;
  if (n > 0 && points != nullptr)
    vertices.assign(points, points + n);
  else
    vertices.clear();
  count = static_cast<int>(vertices.size());
  if (count > 2) {
    normal = Normalise(Cross(vertices[2] - vertices[1], vertices[0] - vertices[1]));
  } else {
    normal = {0.0, 0.0, 1.0};
  }
  centroid = {0.0, 0.0, 0.0};
  if (count > 0) {
    Point3D sum;
    for (const Point3D& p : vertices) sum += p;
    centroid = sum * (1.0 / count);
  }
}

}  // namespace vornak
