// The four parametric starting shapes with their control-point constraints.
#pragma once

#include <memory>
#include <vector>

#include "surface/surface_mesh.h"

namespace vornak {

struct InitialShape {
  std::unique_ptr<CSurfaceMesh> surface;  // null for a shape outside 0..3
  int keepConnections = 0;
  std::vector<int> linkTags;  // empty, or one per net point (dome and torus)
  std::vector<int> edgePoints;
  int edgeConstraint = 0;
};

// shape 0 vault, 1 dome, 2 torus, 3 twisted; uN, vN patch degrees 3..10.
InitialShape BuildInitialShape(int shape, int uN, int vN, int samples, int edgeConstraint);

}  // namespace vornak
