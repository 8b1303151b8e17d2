// The compaction exactly as its steps are written (quadratic scans and in-place renumbering), with the
// same mends as the product code, kept as the reference its linear form is compared against.
#pragma once

#include <cmath>

#include "optimise/bone_tree.h"

namespace vornak::literal {

inline double Dist(const BoneNode& a, const BoneNode& b) {
  const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

inline void CompactNetwork(CBoneTree& t) {
  // 1.
  std::vector<BoneNode> nodes = t.m_aNodes;
  const int n = static_cast<int>(nodes.size());
  std::vector<int32_t> flags;
  std::vector<Point3D> normals;
  for (int i = 0; i < n; ++i) {
    flags.push_back(i < static_cast<int>(t.m_aRestraints.size()) ? t.m_aRestraints[i]
                                                                 : (nodes[i].z < 0.01 ? 255 : 0));
    normals.push_back(i < static_cast<int>(t.m_aNormals.size()) ? t.m_aNormals[i] : Point3D{0, 0, 1});
  }
  std::vector<BoneMember> members = t.m_aMembers;
  std::vector<BoneTriangle> triangles = t.m_aTriangles;
  t.m_aNodes.clear();
  t.m_aMembers.clear();
  t.m_aTriangles.clear();
  t.m_aNormals.clear();
  t.m_aRestraints.clear();
  auto in = [n](int32_t i) { return i >= 0 && i < n; };

  // 2.
  std::vector<int> count(members.size(), 0);
  for (size_t j = 0; j < members.size(); ++j)
    for (size_t k = 0; k < members.size(); ++k) {
      if (k == j) continue;
      const BoneMember& a = members[j];
      const BoneMember& b = members[k];
      count[j] += (b.node1 == a.node1) + (b.node2 == a.node1) + (b.node1 == a.node2) + (b.node2 == a.node2);
    }
  for (size_t j = members.size(); j-- > 0;)
    if (count[j] < 1) members.erase(members.begin() + static_cast<long>(j));

  // 3.
  for (size_t i = 0; i < members.size();) {
    const BoneMember& m = members[i];
    if (!in(m.node1) || !in(m.node2) || m.node1 == m.node2 || Dist(nodes[m.node1], nodes[m.node2]) < 1e-6)
      members.erase(members.begin() + static_cast<long>(i));
    else
      ++i;
  }
  // 4.
  for (size_t i = 0; i < triangles.size();) {
    const BoneTriangle& r = triangles[i];
    bool bad = !in(r.a) || !in(r.b) || !in(r.c);
    if (!bad)
      bad = r.a == r.b || r.b == r.c || r.a == r.c || Dist(nodes[r.a], nodes[r.b]) < 1e-6 ||
            Dist(nodes[r.b], nodes[r.c]) < 1e-6 || Dist(nodes[r.a], nodes[r.c]) < 1e-6;
    if (bad)
      triangles.erase(triangles.begin() + static_cast<long>(i));
    else
      ++i;
  }
  for (size_t i = 0; i < t.m_aLoads.size();) {
    if (!in(t.m_aLoads[i].node1) || !in(t.m_aLoads[i].node2))
      t.m_aLoads.erase(t.m_aLoads.begin() + static_cast<long>(i));
    else
      ++i;
  }

  // 5.
  for (int p = 0; p < n; ++p) {
    int f = -1;
    auto append = [&](int32_t tag) {
      BoneNode node = nodes[p];
      node.tag = tag;
      f = static_cast<int>(t.m_aNodes.size());
      t.m_aNodes.push_back(node);
      t.m_aRestraints.push_back(flags[p]);
      t.m_aNormals.push_back(normals[p]);
    };
    for (BoneMember& m : members) {
      if (m.node1 == p || m.node2 == p) {
        if (f < 0) append(0);
        if (m.node1 == p) m.node1 = f;
        if (m.node2 == p) m.node2 = f;
      }
    }
    for (BoneTriangle& r : triangles) {
      if (r.a == p || r.b == p || r.c == p) {
        if (f < 0) append(-1);
        if (r.a == p) r.a = f;
        if (r.b == p) r.b = f;
        if (r.c == p) r.c = f;
      }
    }
    for (BoneLoad& l : t.m_aLoads) {
      if (l.node1 == p || l.node2 == p) {
        if (f < 0) append(nodes[p].tag);
        if (l.node1 == p) l.node1 = f;
        if (l.node2 == p) l.node2 = f;
      }
    }
  }
  // 6.
  t.m_aMembers.insert(t.m_aMembers.end(), members.begin(), members.end());
  t.m_aTriangles.insert(t.m_aTriangles.end(), triangles.begin(), triangles.end());
}

}  // namespace vornak::literal
