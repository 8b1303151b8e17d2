// The growth front: one pass of the growth generator, generation by generation, and the growth of a tip.
#include <cmath>

#include "common/plane_geometry.h"
#include "formgen/growth_generator.h"
#include "formgen/plane_vectors.h"

namespace vornak {

void GrowthGenerator::GrowPass(int pass) {
  const TreeInput& t = input_;
  std::vector<BoneNode>& nodes = lists_.nodes;

  // Only a quotient whose truncation is a positive int runs generations (an angle of 90 degrees or
  // more, a zero minimum length or an infinite quotient runs none).
  const double generations = std::trunc(1.0 / (std::cos(t.angle * kDegToRad) * t.dminlen));
  const int maxGen = (generations >= 1.0 && generations <= 2147483647.0) ? static_cast<int>(generations) : 0;

  const int s0 = static_cast<int>(nodes.size());
  const size_t seeds = t.startPoints.size();
  for (size_t i = 0; i < seeds; ++i) {
    const double x = pass == 0 ? t.startPoints[i] : t.startPoints[seeds - 1 - i];
    AddNode(Uv(x, pass == 0 ? 0.0 : 1.0));
  }

  std::vector<FrontRecord> front(seeds);
  for (size_t i = 0; i < seeds; ++i) {
    FrontRecord& f = front[i];
    const int k = static_cast<int>(i);
    f.node = s0 + k;
    f.pos = NodePos(f.node);
    if (i > 0) {
      f.prev = s0 + k - 1;
      f.prevPos = NodePos(f.prev);
    }
    if (i + 1 < seeds) {
      f.next = s0 + k + 1;
      f.nextPos = NodePos(f.next);
    }
    f.dir = Uv(0.0, pass == 0 ? 1.0 : -1.0);
  }

  // Each pass starts a fresh index of the members it tests crossings against.
  memberIndex_.reset();
  indexedMembers_ = 0;
  nodeInIndex_.clear();
  indexStale_ = false;

  std::vector<FrontRecord> grown;
  for (int g = 0; g < maxGen; ++g) {
    if (nodes.size() >= kMaxWorkingNodes) break;
    CloseCorners(front);

    for (FrontRecord& f : front) {
      if (GrowNode(f) <= 0) continue;
      // Children beyond the side edges are dropped; a surviving second child moves into slot 1.
      bool out1 = false, out2 = false;
      if (f.child1.x < 0) {
        f.child1.x = 0;
        out1 = true;
      } else if (f.child1.x > 1) {
        f.child1.x = 1;
        out1 = true;
      }
      if (f.child2.x < 0) {
        f.child2.x = 0;
        out2 = true;
      } else if (f.child2.x > 1) {
        f.child2.x = 1;
        out2 = true;
      }
      if (out1) {
        f.child1 = f.child2;
        f.child1Node = -1;
        f.count -= 1;
      }
      if (out2) {
        f.child2 = f.child1;
        f.child2Node = -1;
        f.count -= 1;
      }
      if (f.count < 0) f.count = 0;
    }

    ResolveMeetings(front);
    BuildGenerationMembers(front);

    grown.clear();
    auto extend = [&grown](int node, const Point3D& child, const Point3D& parent, bool joinLast) {
      const Point3D dir = Normalise2(Sub2(child, parent));
      if (joinLast && !grown.empty() && grown.back().node == node) {
        FrontRecord& last = grown.back();
        last.dir = Normalise2(Point3D{dir.x + last.dir.x, dir.y + last.dir.y, 0.0});
        return;
      }
      FrontRecord r;
      r.prev = r.next = 0;
      r.child1Node = r.child2Node = 0;
      r.node = node;
      r.pos = child;
      r.dir = dir;
      grown.push_back(r);
    };
    for (const FrontRecord& p : front) {
      if (p.count == 1 || p.count == 2) extend(p.child1Node, p.child1, p.pos, true);
      if (p.count == 2) extend(p.child2Node, p.child2, p.pos, false);
    }
    front.swap(grown);

    for (size_t k = 0; k < front.size(); ++k) {
      FrontRecord& f = front[k];
      f.prev = -1;
      f.prevPos = Point3D{};
      f.next = -1;
      f.nextPos = Point3D{};
      if (k > 0) {
        f.prev = front[k - 1].node;
        f.prevPos = NodePos(f.prev);
      }
      if (k + 1 < front.size()) {
        f.next = front[k + 1].node;
        f.nextPos = NodePos(f.next);
      }
      f.child1Node = f.child2Node = -1;
    }

    bool short_of_middle = false;
    for (const FrontRecord& f : front)
      if (pass == 0 ? f.pos.y < 0.5 : f.pos.y > 0.5) {
        short_of_middle = true;
        break;
      }
    if (!short_of_middle) break;
  }
  memberIndex_.reset();
}

void GrowthGenerator::CloseCorners(std::vector<FrontRecord>& front) {
  const double limit = input_.angle * kDegToRad;
  // Kept records are packed to the front of the list as the scan goes: the last kept one is the
  // record before the one examined, the next unread one the record after it.
  size_t kept = 0;
  for (size_t r = 0; r < front.size(); ++r) {
    const FrontRecord f = front[r];
    bool remove = false;
    if (f.prev == f.next) {
      remove = true;
    } else if (f.prev >= 0 && f.next >= 0) {
      const Point3D a = Normalise2(Sub2(f.prevPos, f.pos));
      const Point3D b = Normalise2(Sub2(f.nextPos, f.pos));
      if (CcwAngle(b, a) < limit) {
        lists_.triangles.push_back({f.node, f.prev, f.next, 0});
        lists_.members.push_back({f.node, f.prev});
        lists_.members.push_back({f.node, f.next});
        remove = true;
      }
    }
    if (remove) {
      if (kept > 0) front[kept - 1].next = f.next;
      if (r + 1 < front.size()) front[r + 1].prev = f.prev;
    } else {
      front[kept++] = f;
    }
  }
  front.resize(kept);
}

int GrowthGenerator::GrowNode(FrontRecord& f) {
  const Point3D a = Sub2(f.prevPos, f.pos);
  const Point3D b = Sub2(f.nextPos, f.pos);
  Point3D c1, c2;
  int count = 0;
  bool check = true;
  if (f.prev >= 0 && f.next >= 0) {
    // The free opening of the front at this tip decides how many children fit.
    const double ratio = CcwAngle(b, a) / (input_.angle * kDegToRad);
    const int n = !(ratio >= 1.0) ? 0 : (ratio >= 2.0 ? 2 : 1);
    PlaceChildren(f.pos, f.dir, c1, c2);
    const bool t1 = InsideWedge(a, b, Sub2(c1, f.pos));
    const bool t2 = InsideWedge(a, b, Sub2(c2, f.pos));
    if (!t1 && !t2) {
      count = 0;
      check = false;
    } else if (t1 != t2) {
      count = 1;
      if (t2) c1 = c2;
    } else {
      count = n;
      if (count == 2 && CrossesMember(f.pos, c2)) count = 1;
      if (count == 0) check = false;
    }
  } else {
    PlaceChildren(f.pos, f.dir, c1, c2);
    count = 2;
    if (CrossesMember(f.pos, c2)) count = 1;
  }
  if (check && CrossesMember(f.pos, c1)) {
    if (count > 1) c1 = c2;
    count = count > 0 ? count - 1 : 0;
  }
  f.child1 = c1;
  f.child2 = c2;
  f.count = count;
  return count;
}

void GrowthGenerator::PlaceChildren(const Point3D& pos, const Point3D& dirIn, Point3D& c1, Point3D& c2) {
  const TreeInput& t = input_;
  const Point3D dir = Normalise2(dirIn);
  const Point3D perp{-dir.y, dir.x, 0.0};
  auto halfAngle = [&t](int r) {
    return std::fabs(((r * 2) * t.dangle / 32767 - t.dangle + 1) * t.angle * 0.5);
  };
  auto length = [&t](int r) {
    const double l = ((r * 2) * t.ddelta / 32767 - t.ddelta + 1) * t.delta[0];
    return l < t.dminlen ? t.dminlen : l;
  };
  const double a1 = halfAngle(random_.Draw());
  double a2 = halfAngle(random_.Draw());
  if (a1 + a2 < t.dminang) a2 = a1 + t.dminang;
  const double l1 = length(random_.Draw());
  const double s1 = std::sin(a1 * kDegToRad);
  c1 = Uv(pos.x + l1 * (dir.x + s1 * perp.x), pos.y + l1 * (dir.y + s1 * perp.y));
  const double l2 = length(random_.Draw());
  const double s2 = std::sin(a2 * kDegToRad);
  c2 = Uv(pos.x + l2 * (dir.x - s2 * perp.x), pos.y + l2 * (dir.y - s2 * perp.y));
}

bool GrowthGenerator::InsideWedge(const Point3D& a, const Point3D& b, const Point3D& d) {
  const Point3D na = Normalise2(a), nb = Normalise2(b), nd = Normalise2(d);
  return CcwAngle(nb, na) >= CcwAngle(nb, nd);
}

bool GrowthGenerator::CrossesMember(const Point3D& p, const Point3D& q) {
  SyncMemberIndex();
  bool found = false;
  memberIndex_->Candidates(p, q, [&](int id) {
    if (found) return;
    const BoneMember& m = lists_.members[static_cast<size_t>(id)];
    if (SegmentsCross(p, q, NodePos(m.node1), NodePos(m.node2), nullptr) == 1) found = true;
  });
  return found;
}

void GrowthGenerator::SyncMemberIndex() {
  const std::vector<BoneMember>& members = lists_.members;
  if (!memberIndex_ || indexStale_ || members.size() < indexedMembers_) {
    if (!memberIndex_)
      memberIndex_ = std::make_unique<SegmentIndex>(SegmentCell());
    else
      memberIndex_->Clear();
    indexedMembers_ = 0;
    nodeInIndex_.assign(lists_.nodes.size(), 0);
    indexStale_ = false;
  }
  for (; indexedMembers_ < members.size(); ++indexedMembers_) {
    const BoneMember& m = members[indexedMembers_];
    if (!ValidNode(m.node1) || !ValidNode(m.node2)) continue;  // names no node: crosses nothing
    if (nodeInIndex_.size() < lists_.nodes.size()) nodeInIndex_.resize(lists_.nodes.size(), 0);
    nodeInIndex_[static_cast<size_t>(m.node1)] = 1;
    nodeInIndex_[static_cast<size_t>(m.node2)] = 1;
    memberIndex_->Insert(static_cast<int>(indexedMembers_), NodePos(m.node1), NodePos(m.node2));
  }
}

}  // namespace vornak
