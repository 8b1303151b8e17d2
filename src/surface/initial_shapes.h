// The four parametric starting shapes with their control-point constraints.
#pragma once

#include <memory>
#include <vector>

#include "surface/surface_mesh.h"

namespace vornak {

// The starting shapes a new design offers; the values are the stored choice (the parameter record
// keeps the value plus one).
enum InitialShapeKind : int {
  kShapeVault = 0,
  kShapeDome = 1,
  kShapeTorus = 2,
  kShapeTwisted = 3,
  kShapeStl = 4,  // a model read from a file: no surface is built
};

struct InitialShape {
  std::unique_ptr<CSurfaceMesh> surface;  // null for a shape outside vault..twisted
  int keepConnections = 0;
  std::vector<int> linkTags;  // empty, or one per net point (dome and torus)
  std::vector<int> edgePoints;
  int edgeConstraint = 0;
};

// shape an InitialShapeKind with a surface (vault..twisted); uN, vN patch degrees 3..10.
InitialShape BuildInitialShape(int shape, int uN, int vN, int samples, int edgeConstraint);

}  // namespace vornak
