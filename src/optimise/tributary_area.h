// The share of the roof area each node carries, so area loads (kN/m2) become ordinary nodal loads.
#pragma once

#include <vector>

#include "optimise/bone_tree.h"

namespace vornak {

// Area (m2) each node carries: a third of each network triangle's area to each of its three corners.
// plan: the triangles' areas projected on the x-y plane (snow). Coordinates are scaled to metres with the
// same model-size scale the program writes to opt.txt. One entry per node of tree.m_aNodes; triangles
// with a corner outside the network are left out.
std::vector<double> TributaryAreas(const CBoneTree& tree, double metresPerUnit, bool plan);

}  // namespace vornak
