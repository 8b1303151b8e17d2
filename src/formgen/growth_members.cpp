// Members and faces of one generation: tip-to-child members, the triangle of a forked tip, and the gap
// polygons between neighbouring growing tips cut into triangles by ear clipping.
#include <algorithm>

#include "formgen/growth_generator.h"
#include "formgen/plane_vectors.h"

namespace vornak {

void GrowthGenerator::BuildGenerationMembers(const std::vector<FrontRecord>& front) {
  std::vector<BoneMember>& members = lists_.members;
  std::vector<int> stopped, polygon;
  for (size_t k = 0; k < front.size(); ++k) {
    const FrontRecord& f = front[k];
    int last = -1;
    if (f.count <= 0 && k > 0) continue;
    if (f.count == 2) {
      members.push_back({f.node, f.child1Node});
      members.push_back({f.node, f.child2Node});
      lists_.triangles.push_back({f.node, f.child1Node, f.child2Node, 0});
      last = f.child2Node;
    } else if (f.count == 1) {
      members.push_back({f.node, f.child1Node});
      last = f.child1Node;
    }

    // The gap to the next growing tip, with the tips that stopped between them.
    stopped.clear();
    bool closed = false;
    for (size_t j = k + 1; j < front.size(); ++j) {
      const FrontRecord& g = front[j];
      if (g.count <= 0) {
        stopped.push_back(g.node);
        continue;
      }
      polygon.clear();
      polygon.push_back(g.node);
      if (g.child1Node != last) polygon.push_back(g.child1Node);
      polygon.push_back(last);
      polygon.push_back(f.node);
      polygon.insert(polygon.end(), stopped.begin(), stopped.end());
      TriangulatePolygon(polygon);
      closed = true;
      break;
    }
    if (!closed && !stopped.empty()) {
      polygon.clear();
      polygon.push_back(last);
      polygon.push_back(f.node);
      polygon.insert(polygon.end(), stopped.begin(), stopped.end());
      TriangulatePolygon(polygon);
    }
  }
}

void GrowthGenerator::TriangulatePolygon(std::vector<int> p) {
  p.erase(std::remove_if(p.begin(), p.end(), [](int i) { return i < 0; }), p.end());
  while (p.size() > 3) {
    int s = ChooseEar(p);
    if (s < 0) s = static_cast<int>(p.size()) - 1;
    std::rotate(p.begin(), p.begin() + s, p.end());
    lists_.triangles.push_back({p[0], p[1], p[2], 0});
    p.erase(p.begin() + 1);
  }
  if (p.size() == 3) lists_.triangles.push_back({p[0], p[1], p[2], 0});
}

int GrowthGenerator::ChooseEar(const std::vector<int>& p) const {
  const size_t n = p.size();
  if (n == 0) return -1;
  auto turn = [&](size_t i) {
    const Point3D at = NodePos(p[i]);
    const Point3D a = Normalise2(Sub2(NodePos(p[(i + 1) % n]), at));
    const Point3D b = Normalise2(Sub2(NodePos(p[(i + n - 1) % n]), at));
    return a.x * b.y - a.y * b.x;
  };
  bool convex = turn(0) > 0;
  int result = convex ? -1 : 0;
  for (size_t i = 1; i < n; ++i) {
    const double t = turn(i);
    if (convex) {
      if (t < 0) convex = false;
    } else if (t > 0) {
      result = static_cast<int>(i) - 1;
      break;
    }
  }
  return result;
}

}  // namespace vornak
