// The lattice generator's chain of surface operations.
#include "formgen/lattice_generator.h"

namespace vornak {

bool BuildLatticeNetwork(CSurfaceMesh& surface, double maxMemberLength, double minMemberLength,
                         double distributionFactor, LatticeNetwork& out) {
  out = LatticeNetwork{};
  // The dialog's range keeps the step in (0, 1]; any other step has no lattice.
  if (!(maxMemberLength > 0.0 && maxMemberLength <= 1.0)) return false;
  surface.JitteredLattice(out.nodes, out.paramNodes, out.members, minMemberLength, maxMemberLength,
                          distributionFactor);
  surface.MergeCloseNodes(out.paramNodes, out.nodes, out.members, minMemberLength);
  surface.TrianglesFromMembers(out.members, out.triangles);
  surface.NodeNormals(out.paramNodes, out.normals);
  return true;
}

}  // namespace vornak
