// The third internal generator: a jittered triangulated lattice on the surface, its seams merged.
#pragma once

#include <vector>

#include "common/bone_records.h"
#include "common/point3d.h"
#include "surface/surface_mesh.h"

namespace vornak {

struct LatticeNetwork {
  std::vector<BoneNode> nodes;       // on the surface
  std::vector<BoneNode> paramNodes;  // (u, v, 0), same indexing
  std::vector<BoneMember> members;
  std::vector<BoneTriangle> triangles;
  std::vector<Point3D> normals;
};

// Lattice with step maxMemberLength and jitter distributionFactor, nodes closer than minMemberLength
// merged, then triangles and normals. A step outside (0, 1] builds nothing and returns false.
bool BuildLatticeNetwork(CSurfaceMesh& surface, double maxMemberLength, double minMemberLength,
                         double distributionFactor, LatticeNetwork& out);

}  // namespace vornak
