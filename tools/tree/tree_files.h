// The form generator's side of its exchange files: tree.txt and surf.txt in, node.txt and member.txt out.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/point3d.h"
#include "surface/bezier_patch.h"

namespace vornak::tree {

// A circle of the unit square: x, y the centre, z the radius (the encoding of tree.txt and TreeInput).
using Circle = Point3D;

// What the generator takes from tree.txt. The display flags and the scale are not needed: the network
// is written in model units and nothing is shown.
struct TreeParameters {
  int initran = 0;
  int npmax = 0;
  std::vector<double> startPoints;
  std::array<double, 4> delta{};
  double ddelta = 0.0;
  double angle = 0.0;
  double dangle = 0.0;
  double dminlen = 0.0;
  double dminang = 0.0;
  double ymax = 0.0;
  int ist = 0;
  std::vector<Circle> avoidRegions;
  std::vector<Circle> allowedRegions;
};

// The four patches of surf.txt in file order (q = 0..3), each with its points as written: x and y
// mapped onto the patch's own unit square.
struct SurfacePatches {
  std::vector<std::unique_ptr<CBezierPatch>> patches;
};

// Both readers return false with a message naming the file and the line when the text is unusable.
bool ParseTreeFile(const std::string& text, TreeParameters& out, std::string& error);
bool ParseSurfaceFile(const std::string& text, SurfacePatches& out, std::string& error);

// One node (model units) per line "number x y z" and one member per line "number node1 node2", all
// numbers 1-based. Coordinates are written with 17 significant digits, so they read back to the same bits.
struct NetworkText {
  std::string nodes;
  std::string members;
};
NetworkText FormatNetwork(const std::vector<Point3D>& nodes, const std::vector<std::array<int, 2>>& members);

}  // namespace vornak::tree
