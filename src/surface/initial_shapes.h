// The starting shapes of a new design, in one table, with their control-point constraints.
#pragma once

#include <memory>
#include <span>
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

// One starting shape with its names, its builder and its picture: a new shape is one row of
// InitialShapes(), the function that writes its net and an SVG file.
struct InitialShapeInfo {
  InitialShapeKind kind;
  const char* name;   // on the command line and in the summary
  const char* label;  // under its button in the Initial Shape dialog
  // Writes the control net of a (2, 2, uN, vN) surface; a closed shape also fills the link tags of its
  // coincident points. Null: the design is read from a model file.
  void (*build)(CSurfaceMesh& s, int uN, int vN, std::vector<int>& linkTags);
  bool closed;          // keeps node connections and has no supporting ground lines
  const char* picture;  // the dialog button's picture, an SVG file of resources/pictures; null for none
  const char* button;   // the dialog button's text for a shape without a picture
};

// Every shape, in the order of the dialog; each row's kind is its index.
std::span<const InitialShapeInfo> InitialShapes();
// Null for a number that is no shape.
const InitialShapeInfo* FindInitialShape(int kind);

// shape an InitialShapeKind with a builder; uN, vN patch degrees 3..10.
InitialShape BuildInitialShape(int shape, int uN, int vN, int samples, int edgeConstraint);

}  // namespace vornak
