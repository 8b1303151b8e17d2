// Plain transcriptions of the surface algorithms, node by node and edge by edge, to check the fast forms.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "common/bone_records.h"
#include "common/point3d.h"

namespace vornak::literal {

// Evaluates Bezier nets, merges close nodes and finds triangles among members by direct loops,
// keeping no state between calls. Evaluate sums the products of Weight, while MergeCloseNodes
// edits its three lists in place and leaves members that TrianglesFromMembers can read. The
// visiting order decides which node survives and how triangles are listed, so the loops cannot be
// reordered without changing the results.
inline double Weight(int n, int i, double t) {
  // 12! = 479001600 is the last factorial that fits a 32-bit int, so n may be at most 12, with i
  // from 0 to n.
  int f[13] = {1};
  for (int k = 1; k <= 12; ++k) f[k] = f[k - 1] * k;
  double coef = f[n] / (f[i] * f[n - i]);
  return (coef * std::pow(1 - t, n - i)) * std::pow(t, i);
}

// Points (i, j) at pts[i + j * nu].
inline Point3D Evaluate(const std::vector<Point3D>& pts, int nu, int nv, double u, double v) {
  Point3D result{0.0, 0.0, 0.0};
  for (int j = 0; j < nv; ++j) {
    Point3D r{0.0, 0.0, 0.0};
    for (int i = 0; i < nu; ++i) {
      double w = Weight(nu - 1, i, u);
      const Point3D& p = pts[static_cast<size_t>(i + j * nu)];
      r.x = r.x + w * p.x;
      r.y = r.y + w * p.y;
      r.z = r.z + w * p.z;
    }
    double w = Weight(nv - 1, j, v);
    result.x = result.x + w * r.x;
    result.y = result.y + w * r.y;
    result.z = result.z + w * r.z;
  }
  return result;
}

inline int MergeCloseNodes(std::vector<BoneNode>& params, std::vector<BoneNode>& nodes,
                           std::vector<BoneMember>& members, double t) {
  for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
    const BoneNode pi = nodes[static_cast<size_t>(i)];
    // Running j downwards keeps the nodes still to be visited at their indices when one is erased.
    for (int j = static_cast<int>(nodes.size()) - 1; j >= i + 1; --j) {
      const BoneNode& pj = nodes[static_cast<size_t>(j)];
      double dx = pj.x - pi.x, dy = pj.y - pi.y, dz = pj.z - pi.z;
      if (std::sqrt(dx * dx + dy * dy + dz * dz) < t) {
        nodes.erase(nodes.begin() + j);
        params.erase(params.begin() + j);
        // Merging node 3 into node 0 turns index 3 into 0 and 4 into 3, while 2 and -1 stay.
        for (BoneMember& m : members) {
          for (int32_t* e : {&m.node1, &m.node2}) {
            if (*e == j)
              *e = i;
            else if (*e > j)
              --*e;
          }
        }
      }
    }
  }
  // With ends in ascending order, (2, 0) and (0, 2) compare as duplicates below. Members collapsed
  // to a single node are kept.
  for (BoneMember& m : members)
    if (m.node1 > m.node2) std::swap(m.node1, m.node2);
  for (int i = 0; i < static_cast<int>(members.size()); ++i)
    for (int j = static_cast<int>(members.size()) - 1; j >= i + 1; --j)
      if (members[static_cast<size_t>(j)] == members[static_cast<size_t>(i)])
        members.erase(members.begin() + j);
  return static_cast<int>(params.size());
}

inline int TrianglesFromMembers(const std::vector<BoneMember>& members, std::vector<BoneTriangle>& out) {
  struct Edge {
    int p1, p2, uses;
  };
  std::vector<Edge> edges;
  for (const BoneMember& m : members) edges.push_back({m.node1, m.node2, 0});
  out.clear();
  const size_t n = edges.size();
  for (size_t e = 0; e < n; ++e) {
    if (edges[e].uses > 1) continue;
    for (size_t f = e + 1; f < n; ++f) {
      Edge& E = edges[e];
      Edge& F = edges[f];
      if (F.uses > 1) continue;
      int s, x, y;
      // s is the shared node, x and y the free ends that a later member must join. Members 0-1,
      // 1-2 and 0-2 give s = 1, x = 0, y = 2.
      if (E.p1 == F.p1) {
        s = E.p1, x = E.p2, y = F.p2;
      } else if (E.p2 == F.p1) {
        s = E.p2, x = E.p1, y = F.p2;
      } else if (E.p1 == F.p2) {
        s = E.p1, x = E.p2, y = F.p1;
      } else if (E.p2 == F.p2) {
        s = E.p2, x = E.p1, y = F.p1;
      } else {
        continue;
      }
      if (y < 0) continue;
      for (size_t g = f + 1; g < n; ++g) {
        Edge& G = edges[g];
        if (G.uses > 1) continue;
        if ((G.p1 == x && G.p2 == y) || (G.p1 == y && G.p2 == x)) {
          out.push_back({s, x, y, 0});
          ++E.uses;
          ++F.uses;
          ++G.uses;
          break;
        }
      }
    }
  }
  return static_cast<int>(out.size());
}

}  // namespace vornak::literal
