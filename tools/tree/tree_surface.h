// The surface the network is laid on: the four patches of surf.txt, or the flat unit square.
#pragma once

#include <memory>

#include "common/point3d.h"
#include "tree_files.h"

namespace vornak::tree {

class GeneratorSurface {
 public:
  virtual ~GeneratorSurface() = default;
  // The model point at global parameters (u, v) of the unit square.
  virtual Point3D At(double u, double v) const = 0;
};

// The Bezier surface of surf.txt. Each patch holds its points mapped onto its own unit square
// (x' = 2 (x - offset)); a point is evaluated there and mapped back, x = offset + x' / 2, z as it is.
class PatchSurface : public GeneratorSurface {
 public:
  explicit PatchSurface(SurfacePatches patches) : patches_(std::move(patches)) {}
  // Patch choice and local parameters as the design's own surface picks them: u >= 0.5 is the right
  // half, v >= 0.5 the upper half, local parameters twice the distance from the quarter's corner.
  Point3D At(double u, double v) const override;

 private:
  SurfacePatches patches_;
};

// Every surface type but the Bezier one: no surface is given, so the square lies flat at z = 0.
class FlatSquare : public GeneratorSurface {
 public:
  Point3D At(double u, double v) const override { return {u, v, 0.0}; }
};

}  // namespace vornak::tree
