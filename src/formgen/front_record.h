// FrontRecord: one growing tip of the growth generator's front, in the (u, v) parameter plane.
#pragma once

#include "common/point3d.h"

namespace vornak {

// Positions keep z = 0; every vector operation on them is two-dimensional.
struct FrontRecord {
  int prev = -1;  // node number of the neighbour on the previous side, -1 at the first record
  int next = -1;  // node number of the neighbour on the next side, -1 at the last record
  int node = -1;
  Point3D pos;
  Point3D prevPos;  // the neighbours' positions as recorded when the record was linked
  Point3D nextPos;
  Point3D dir;    // unit growth direction
  int count = 0;  // children this generation, 0..2
  Point3D child1;
  Point3D child2;
  int child1Node = -1;  // -1 while the child has no node
  int child2Node = -1;
};

}  // namespace vornak
