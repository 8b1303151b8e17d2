// The growth generator's quadratic steps exactly as the text writes them, to check the fast ones against.
#pragma once

#include <algorithm>
#include <vector>

#include "common/plane_geometry.h"
#include "formgen/growth_generator.h"

namespace vornak::testing_literal {

class LiteralGrowth : public GrowthGenerator {
 public:
  using GrowthGenerator::GrowthGenerator;

  bool CrossesMember(const Point3D& p, const Point3D& q) override {
    for (const BoneMember& m : lists_.members) {
      if (!ValidNode(m.node1) || !ValidNode(m.node2)) continue;
      if (SegmentsCross(p, q, NodePos(m.node1), NodePos(m.node2), nullptr) == 1) return true;
    }
    return false;
  }

  void CloseCorners(std::vector<FrontRecord>& front) override {
    const double limit = input_.angle * kDegToRad;
    size_t k = 0;
    while (k < front.size()) {
      FrontRecord& f = front[k];
      bool remove = false;
      if (f.prev == f.next) {
        remove = true;
      } else if (f.prev < 0 || f.next < 0) {
      } else {
        Point3D a = Normalise2(Point3D{f.prevPos.x - f.pos.x, f.prevPos.y - f.pos.y, 0});
        Point3D b = Normalise2(Point3D{f.nextPos.x - f.pos.x, f.nextPos.y - f.pos.y, 0});
        if (CcwAngle(b, a) < limit) {
          lists_.triangles.push_back({f.node, f.prev, f.next, 0});
          lists_.members.push_back({f.node, f.prev});
          lists_.members.push_back({f.node, f.next});
          remove = true;
        }
      }
      if (!remove) {
        ++k;
        continue;
      }
      if (k > 0) front[k - 1].next = f.next;
      if (k + 1 < front.size()) front[k + 1].prev = f.prev;
      front.erase(front.begin() + static_cast<ptrdiff_t>(k));
    }
  }

  void RemoveCrossingBranches(std::vector<FrontRecord>& front) override {
    for (size_t u = 0; u < front.size(); ++u) {
      const FrontRecord U = front[u];
      if (U.count <= 0) continue;
      std::vector<std::pair<Point3D, Point3D>> segs{{U.pos, U.child1}};
      if (U.count == 2) {
        segs.push_back({U.pos, U.child2});
        segs.push_back({U.child1, U.child2});
      }
      for (size_t v = u + 1; v < front.size(); ++v) {
        FrontRecord V = front[v];
        if (V.count <= 0) continue;
        int k1 = 0, k2 = 0;
        for (const auto& s : segs) {
          if (SegmentsCross(V.pos, V.child1, s.first, s.second, nullptr) == 1) ++k1;
          if (V.count == 2 && SegmentsCross(V.pos, V.child2, s.first, s.second, nullptr) == 1) ++k2;
        }
        if (V.count == 2) {
          if (k1 == 0 && k2 == 0) {
          } else if (k1 == 0 && k2 == 1) {
            V.count = 1;
            V.child2Node = -1;
          } else {
            V.count = 0;
          }
        } else if (k1 != 0) {
          V.count = 0;
        }
        front[v] = V;
      }
    }
  }

  void NormaliseMembers() override {
    std::vector<BoneMember>& m = lists_.members;
    for (size_t i = 0; i < m.size();) {
      if (m[i].node1 == m[i].node2) {
        m.erase(m.begin() + static_cast<ptrdiff_t>(i));
        continue;
      }
      if (m[i].node1 > m[i].node2) std::swap(m[i].node1, m[i].node2);
      ++i;
    }
    auto less = [](const BoneMember& a, const BoneMember& b) {
      return a.node1 < b.node1 || (a.node1 == b.node1 && a.node2 < b.node2);
    };
    for (size_t i = 0; i < m.size(); ++i)
      for (size_t j = i + 1; j < m.size(); ++j)
        if (less(m[j], m[i])) std::swap(m[i], m[j]);
    for (size_t i = 0; i < m.size(); ++i)
      for (size_t j = i + 1; j < m.size();) {
        if (m[j] == m[i])
          m.erase(m.begin() + static_cast<ptrdiff_t>(j));
        else
          ++j;
      }
    if (!surface_) return;
    for (size_t i = 0; i < m.size();) {
      if (ValidNode(m[i].node1) && ValidNode(m[i].node2)) {
        const Point3D a = surface_->PointAt(NodePos(m[i].node1).x, NodePos(m[i].node1).y);
        const Point3D b = surface_->PointAt(NodePos(m[i].node2).x, NodePos(m[i].node2).y);
        if (Length(a - b) < 1e-6) {
          m.erase(m.begin() + static_cast<ptrdiff_t>(i));
          continue;
        }
      }
      ++i;
    }
  }

  void Rename(int32_t from, int32_t to) {
    for (BoneMember& m : lists_.members) {
      if (m.node1 == from) m.node1 = to;
      if (m.node2 == from) m.node2 = to;
    }
    for (BoneTriangle& t : lists_.triangles) {
      if (t.a == from) t.a = to;
      if (t.b == from) t.b = to;
      if (t.c == from) t.c = to;
    }
  }

  void MergeMiddleNodes() override {
    const double d = input_.dminlen;
    std::vector<int> M;
    for (size_t i = 0; i < lists_.nodes.size(); ++i)
      if (0.5 - d < lists_.nodes[i].y && lists_.nodes[i].y < 0.5 + d) M.push_back(static_cast<int>(i));
    for (size_t a = 0; a + 1 < M.size(); ++a) {
      int best = -1;
      double bestDistance = 0;
      for (size_t b = a + 1; b < M.size(); ++b) {
        const Point3D pa = NodePos(M[a]), pb = NodePos(M[b]);
        const double dist = std::sqrt((pb.x - pa.x) * (pb.x - pa.x) + (pb.y - pa.y) * (pb.y - pa.y));
        if (dist < d && (best < 0 || dist < bestDistance)) {
          best = M[b];
          bestDistance = dist;
        }
      }
      if (best >= 0) Rename(best, M[a]);
    }
  }

  void MergeCoincidentNodes() override {
    if (!surface_) return;
    // Every pair, as written; the surface points are taken once per node (PointAt is a pure function).
    const int n = static_cast<int>(lists_.nodes.size());
    std::vector<Point3D> p;
    for (int i = 0; i < n; ++i) p.push_back(surface_->PointAt(NodePos(i).x, NodePos(i).y));
    for (int a = 0; a < n; ++a)
      for (int b = a + 1; b < n; ++b)
        if (Length(p[static_cast<size_t>(a)] - p[static_cast<size_t>(b)]) < 1e-6) Rename(b, a);
  }

  void CompactNodes() override {
    // Triangles naming a node that no member uses are dropped first; then the renumbering as written.
    auto usedByMember = [&](int32_t i) {
      for (const BoneMember& m : lists_.members)
        if (m.node1 == i || m.node2 == i) return true;
      return false;
    };
    std::vector<BoneTriangle>& t = lists_.triangles;
    for (size_t k = 0; k < t.size();) {
      if (!ValidNode(t[k].a) || !ValidNode(t[k].b) || !ValidNode(t[k].c) || !usedByMember(t[k].a) ||
          !usedByMember(t[k].b) || !usedByMember(t[k].c))
        t.erase(t.begin() + static_cast<ptrdiff_t>(k));
      else
        ++k;
    }
    std::vector<BoneNode> kept;
    for (size_t i = 0; i < lists_.nodes.size(); ++i) {
      if (!usedByMember(static_cast<int32_t>(i))) continue;
      const int32_t j = static_cast<int32_t>(kept.size());
      kept.push_back(lists_.nodes[i]);
      Rename(static_cast<int32_t>(i), j);
    }
    lists_.nodes = kept;
  }
};

}  // namespace vornak::testing_literal
