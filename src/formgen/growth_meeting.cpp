// Branch meeting: neighbouring children that meet become one node, branches stop at the middle line,
// crossing children are removed, and every remaining child gets a node.
#include <climits>
#include <cmath>

#include "common/plane_geometry.h"
#include "formgen/growth_generator.h"
#include "formgen/plane_vectors.h"

namespace vornak {

namespace {

// Cuts the branch p-q at v = 0.5 when it passes the line, or stretches it onto the line when its end is
// within d of it; true when q moved.
bool ToMiddleLine(const Point3D& p, Point3D& q, double d) {
  const bool cut = (p.y < 0.5 && 0.5 < q.y) || (p.y > 0.5 && 0.5 > q.y);
  if (!cut && !(std::fabs(q.y - 0.5) < d && Distance2(q, p) > 1e-5)) return false;
  if (std::fabs(q.y - p.y) < 1e-6)
    q.x = (q.x + p.x) / 2;
  else
    q.x = p.x + (0.5 - p.y) / (q.y - p.y) * (q.x - p.x);
  q.y = 0.5;
  return true;
}

}  // namespace

bool GrowthGenerator::ProjectOnSegment(const Point3D& p, const Point3D& q, const Point3D& s, Point3D& foot) {
  const Point3D pq = Sub2(q, p);
  const double l = Length2(pq);
  if (!(l > 0.0)) {  // p = q: no segment to be inside of
    foot = p;
    return false;
  }
  const Point3D ps = Sub2(s, p);
  const double t = (ps.x * pq.x + ps.y * pq.y) / l;
  foot = Uv(p.x + t * pq.x / l, p.y + t * pq.y / l);
  return 0 < t && t < l;
}

int GrowthGenerator::ResolveMeetings(std::vector<FrontRecord>& front) {
  const double d = input_.dminlen;
  int adjustments = 0;
  const size_t n = front.size();

  // Phase 1: each growing tip A against the next growing tip B.
  for (size_t i = 0; i < n; ++i) {
    for (;;) {
      FrontRecord& A = front[i];
      if (A.count <= 0) break;
      size_t j = i + 1;
      while (j < n && front[j].count <= 0) ++j;
      if (j >= n) break;
      FrontRecord& B = front[j];

      const Point3D p = A.pos;
      Point3D q = A.count == 1 ? A.child1 : A.child2;
      const Point3D r = B.pos;
      Point3D s = B.child1;
      bool merged = false;

      Point3D x;
      const int meet = SegmentsCross(p, q, r, s, &x);
      if (meet == 1) {
        if (Distance2(x, p) > d && Distance2(x, r) > d) {
          q = x;
          s = x;
          merged = true;
        } else {
          // Crossing too close to a tip: B gives up its first child and A is tried again.
          B.child1 = B.child2;
          B.child1Node = B.child2Node;
          B.count -= 1;
          continue;
        }
      } else if (meet == -1 || meet == -2) {
        Point3D foot;
        if (ProjectOnSegment(p, q, s, foot) && Distance2(foot, s) < d) {
          q = s;
          merged = true;
        } else if (ProjectOnSegment(r, s, q, foot) && Distance2(foot, q) < d) {
          s = q;
          merged = true;
        }
      }

      if (ToMiddleLine(p, q, d)) {
        merged = false;
        ++adjustments;
      }
      if (ToMiddleLine(r, s, d)) {
        merged = false;
        ++adjustments;
      }

      Point3D& lastChild = A.count == 1 ? A.child1 : A.child2;
      int& lastNode = A.count == 1 ? A.child1Node : A.child2Node;
      if (merged) {
        int node;
        if (lastNode == -1) {
          node = AddNode(q);
        } else {
          const Point3D old = NodePos(lastNode);
          MoveNode(lastNode, Uv((old.x + q.x) / 2, (old.y + q.y) / 2));
          node = lastNode;
        }
        const Point3D at = NodePos(node);
        lastChild = at;
        lastNode = node;
        B.child1 = at;
        B.child1Node = node;
      } else {
        const int a = AddNode(q);
        if (A.count == 2) {
          A.child2 = q;
          A.child2Node = a;
        } else if (A.child1Node == -1) {
          // A child that already has a node (B's first child of the previous pair) keeps it; the new
          // node is then referenced by nothing and compaction drops it.
          A.child1 = q;
          A.child1Node = a;
        }
        const int b = AddNode(s);
        B.child1 = s;
        B.child1Node = b;
      }
      break;
    }
  }

  RemoveCrossingBranches(front);

  // Phase 3: the children that still have no node.
  for (FrontRecord& f : front) {
    if (f.count <= 0) continue;
    if (f.child1Node == -1) f.child1Node = AddNode(f.child1);
    if (f.count >= 2 && f.child2Node == -1) f.child2Node = AddNode(f.child2);
  }
  return adjustments;
}

void GrowthGenerator::RemoveCrossingBranches(std::vector<FrontRecord>& front) {
  // Each tip is tested against the branches of every earlier tip that still grows (their counts are
  // final by then). The plain pairwise rule comes to: any crossing of the first branch removes both
  // children; otherwise the first earlier tip crossed by the second branch decides: one crossing
  // leaves child1 only, more remove both.
  if (!branchIndex_)
    branchIndex_ = std::make_unique<SegmentIndex>(SegmentCell());
  else
    branchIndex_->Clear();
  std::vector<int>& owner = branchOwner_;
  std::vector<Point3D>& from = branchFrom_;
  std::vector<Point3D>& to = branchTo_;
  owner.clear();
  from.clear();
  to.clear();
  auto add = [&](int record, const Point3D& a, const Point3D& b) {
    const int id = static_cast<int>(owner.size());
    owner.push_back(record);
    from.push_back(a);
    to.push_back(b);
    branchIndex_->Insert(id, a, b);
  };

  for (size_t k = 0; k < front.size(); ++k) {
    FrontRecord& v = front[k];
    if (v.count <= 0) continue;
    bool first = false;
    branchIndex_->Candidates(v.pos, v.child1, [&](int id) {
      if (!first && SegmentsCross(v.pos, v.child1, from[static_cast<size_t>(id)], to[static_cast<size_t>(id)],
                                  nullptr) == 1)
        first = true;
    });
    if (first) {
      v.count = 0;
    } else if (v.count == 2) {
      int earliest = INT_MAX;
      int crossings = 0;
      branchIndex_->Candidates(v.pos, v.child2, [&](int id) {
        const size_t i = static_cast<size_t>(id);
        if (SegmentsCross(v.pos, v.child2, from[i], to[i], nullptr) != 1) return;
        if (owner[i] < earliest) {
          earliest = owner[i];
          crossings = 1;
        } else if (owner[i] == earliest) {
          ++crossings;
        }
      });
      if (crossings == 1) {
        v.count = 1;
        v.child2Node = -1;
      } else if (crossings > 1) {
        v.count = 0;
      }
    }
    if (v.count > 0) {
      const int record = static_cast<int>(k);
      add(record, v.pos, v.child1);
      if (v.count == 2) {
        add(record, v.pos, v.child2);
        add(record, v.child1, v.child2);
      }
    }
  }
}

}  // namespace vornak
