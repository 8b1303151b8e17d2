// The eight working lists the growth generator builds its network in; they belong to the document.
#pragma once

#include <vector>

#include "common/bone_records.h"
#include "common/point3d.h"

namespace vornak {

struct GrowthLists {
  std::vector<BoneNode>& surfaceNodes;  // final nodes: the surface point of each working node, tag 0
  std::vector<BoneNode>& nodes;         // working nodes in parameters: (u, v, 0), tag 0
  std::vector<BoneMember>& members;
  std::vector<Point3D>& normals;  // unit surface normal per final node
  std::vector<BoneTriangle>& triangles;
  std::vector<BoneNode>& prevNodes;  // the lower pass, kept while the upper one grows
  std::vector<BoneMember>& prevMembers;
  std::vector<BoneTriangle>& prevTriangles;
};

}  // namespace vornak
