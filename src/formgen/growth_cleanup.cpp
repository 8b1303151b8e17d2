// Clean-up of the growth network: trimming each pass at the middle line, merging nodes that meet in the
// middle band or coincide on the surface, dropping degenerate triangles, and compacting the nodes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "common/plane_geometry.h"
#include "formgen/growth_generator.h"
#include "formgen/node_renames.h"
#include "formgen/plane_vectors.h"

namespace vornak {

namespace {

// Cell keys of a uniform grid; false when a coordinate does not give a cell (too far out, not finite).
bool CellOf(double v, double cell, int64_t& out) {
  const double q = std::floor(v / cell);
  if (!(std::fabs(q) < 1e15)) return false;
  out = static_cast<int64_t>(q);
  return true;
}

struct Key3 {
  int64_t x, y, z;
  bool operator==(const Key3&) const = default;
};
struct Key3Hash {
  size_t operator()(const Key3& k) const {
    uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

bool Finite(const Point3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

void GrowthGenerator::TrimPassAtMiddle(int pass, int firstMember, int firstTriangle, int firstNode) {
  const double lo = 0.4999999999999778;
  const double hi = 0.5000000000000222;
  std::vector<BoneMember>& members = lists_.members;
  std::vector<BoneTriangle>& triangles = lists_.triangles;
  const size_t fm = static_cast<size_t>(std::clamp<int64_t>(firstMember, 0, int64_t(members.size())));
  const size_t ft = static_cast<size_t>(std::clamp<int64_t>(firstTriangle, 0, int64_t(triangles.size())));
  const size_t fn = static_cast<size_t>(std::clamp<int64_t>(firstNode, 0, int64_t(lists_.nodes.size())));
  auto v = [this](int i) { return NodePos(i).y; };
  auto own = [&](int i) { return pass == 0 ? v(i) < lo : v(i) > hi; };
  auto other = [&](int i) { return pass == 0 ? v(i) > hi : v(i) < lo; };

  // Members that reach into the other half.
  members.erase(std::remove_if(members.begin() + static_cast<ptrdiff_t>(fm), members.end(),
                               [&](const BoneMember& m) { return other(m.node1) || other(m.node2); }),
                members.end());
  // Triangles mostly in the other half, or with no corner in their own.
  triangles.erase(std::remove_if(triangles.begin() + static_cast<ptrdiff_t>(ft), triangles.end(),
                                 [&](const BoneTriangle& t) {
                                   const int o = other(t.a) + other(t.b) + other(t.c);
                                   const int m = own(t.a) + own(t.b) + own(t.c);
                                   return o > 1 || m == 0;
                                 }),
                  triangles.end());

  const size_t nodeCount = lists_.nodes.size();
  std::vector<char> used(nodeCount, 0);
  for (size_t i = fm; i < members.size(); ++i) {
    const BoneMember& m = members[i];
    if (ValidNode(m.node1)) used[static_cast<size_t>(m.node1)] = 1;
    if (ValidNode(m.node2)) used[static_cast<size_t>(m.node2)] = 1;
  }
  std::vector<int> isolated;
  for (size_t i = fn; i < nodeCount; ++i)
    if (!used[i]) isolated.push_back(static_cast<int>(i));
  if (isolated.empty()) return;

  // The triangles at each node, each once, in list order.
  std::vector<std::vector<int>> at(nodeCount);
  for (size_t k = ft; k < triangles.size(); ++k) {
    const BoneTriangle& t = triangles[k];
    const int id = static_cast<int>(k);
    if (ValidNode(t.a)) at[static_cast<size_t>(t.a)].push_back(id);
    if (ValidNode(t.b) && t.b != t.a) at[static_cast<size_t>(t.b)].push_back(id);
    if (ValidNode(t.c) && t.c != t.a && t.c != t.b) at[static_cast<size_t>(t.c)].push_back(id);
  }
  // A loose node that still belongs to triangles is tied to their corners and moved onto the line.
  for (int n : isolated) {
    double sum = 0;
    int cnt = 0;
    for (int id : at[static_cast<size_t>(n)]) {
      const BoneTriangle t = triangles[static_cast<size_t>(id)];
      cnt = cnt + 3;
      sum = sum + NodePos(t.a).x + NodePos(t.b).x + NodePos(t.c).x;
      if (n == t.a) {
        members.push_back({t.a, t.b});
        members.push_back({t.a, t.c});
      } else if (n == t.b) {
        members.push_back({t.a, t.b});
        members.push_back({t.b, t.c});
      } else {
        members.push_back({t.a, t.c});
        members.push_back({t.b, t.c});
      }
    }
    if (cnt > 0) MoveNode(n, Uv(sum / cnt, 0.5));
  }
}

void GrowthGenerator::NormaliseMembers() {
  std::vector<BoneMember>& members = lists_.members;
  size_t w = 0;
  for (BoneMember m : members) {
    if (m.node1 == m.node2) continue;
    if (m.node1 > m.node2) std::swap(m.node1, m.node2);
    members[w++] = m;
  }
  members.resize(w);
  // The exchange sort orders equal members together; any sort gives the same list.
  std::sort(members.begin(), members.end(), [](const BoneMember& a, const BoneMember& b) {
    return a.node1 != b.node1 ? a.node1 < b.node1 : a.node2 < b.node2;
  });
  members.erase(std::unique(members.begin(), members.end()), members.end());
  if (!surface_) return;
  const std::vector<Point3D>& points = SurfacePoints();
  members.erase(std::remove_if(members.begin(), members.end(),
                               [&](const BoneMember& m) {
                                 if (!ValidNode(m.node1) || !ValidNode(m.node2)) return false;
                                 return Length(points[static_cast<size_t>(m.node1)] -
                                               points[static_cast<size_t>(m.node2)]) < 1e-6;
                               }),
                members.end());
}

void GrowthGenerator::MergeMiddleNodes() {
  const double d = input_.dminlen;
  const std::vector<BoneNode>& nodes = lists_.nodes;
  std::vector<int> band;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (0.5 - d < nodes[i].y && nodes[i].y < 0.5 + d) band.push_back(static_cast<int>(i));
  if (band.size() < 2) return;
  auto pos = [&](size_t k) { return NodePos(band[k]); };

  // Cells a little larger than d: two nodes closer than d lie in the same or neighbouring cells.
  const double cell = d * 1.0000001;
  std::unordered_map<Key3, std::vector<int>, Key3Hash> grid;
  std::vector<Key3> keyOf(band.size());
  std::vector<char> gridded(band.size(), 0);
  bool usable = std::isfinite(cell) && cell > 0.0;
  for (size_t k = 0; usable && k < band.size(); ++k) {
    const Point3D p = pos(k);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;  // never closer than d to anything
    Key3 key{0, 0, 0};
    if (!CellOf(p.x, cell, key.x) || !CellOf(p.y, cell, key.y)) {
      usable = false;
      break;
    }
    keyOf[k] = key;
    gridded[k] = 1;
    grid[key].push_back(static_cast<int>(k));
  }

  NodeRenames renames;
  for (size_t a = 0; a + 1 < band.size(); ++a) {
    const Point3D pa = pos(a);
    size_t best = 0;
    double bestDistance = 0;
    bool found = false;
    auto consider = [&](size_t b) {
      const double dist = Distance2(pos(b), pa);
      if (!(dist < d)) return;
      if (!found || dist < bestDistance || (dist == bestDistance && b < best)) {
        best = b;
        bestDistance = dist;
        found = true;
      }
    };
    if (usable) {
      if (!gridded[a]) continue;
      const Key3 k = keyOf[a];
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dx = -1; dx <= 1; ++dx) {
          auto it = grid.find(Key3{k.x + dx, k.y + dy, 0});
          if (it == grid.end()) continue;
          for (int b : it->second)
            if (static_cast<size_t>(b) > a) consider(static_cast<size_t>(b));
        }
    } else {
      for (size_t b = a + 1; b < band.size(); ++b) consider(b);
    }
    if (found) renames.Add(band[best], band[a]);
  }
  renames.Apply(lists_.members, lists_.triangles);
}

void GrowthGenerator::MergeCoincidentNodes() {
  if (!surface_) return;
  const std::vector<Point3D>& points = SurfacePoints();
  const size_t n = points.size();
  auto close = [&](size_t a, size_t b) { return Length(points[a] - points[b]) < 1e-6; };

  // Sweep along the axis of widest spread: two points closer than 1e-6 are closer than that along it.
  // Points that are not finite are never close to anything.
  std::vector<int> order;
  Point3D lo{kFltMax, kFltMax, kFltMax}, hi{-kFltMax, -kFltMax, -kFltMax};
  for (size_t i = 0; i < n; ++i) {
    const Point3D& p = points[i];
    if (!Finite(p)) continue;
    order.push_back(static_cast<int>(i));
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const Point3D spread = hi - lo;
  const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
  auto key = [&](int i) {
    const Point3D& p = points[static_cast<size_t>(i)];
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
  };
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return key(a) != key(b) ? key(a) < key(b) : a < b; });
  std::vector<std::pair<int, int>> pairs;
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size() && key(order[j]) - key(order[i]) < 2e-6; ++j) {
      const int a = std::min(order[i], order[j]), b = std::max(order[i], order[j]);
      if (close(static_cast<size_t>(a), static_cast<size_t>(b))) pairs.emplace_back(a, b);
    }
  std::sort(pairs.begin(), pairs.end());
  NodeRenames renames;
  for (const auto& [a, b] : pairs) renames.Add(b, a);
  renames.Apply(lists_.members, lists_.triangles);
}

void GrowthGenerator::RemoveDegenerateTriangles() {
  static const std::vector<Point3D> kNone;
  const std::vector<Point3D>& points = surface_ ? SurfacePoints() : kNone;
  std::vector<BoneTriangle>& triangles = lists_.triangles;
  triangles.erase(std::remove_if(triangles.begin(), triangles.end(),
                                 [&](const BoneTriangle& t) {
                                   if (t.a == t.b || t.b == t.c || t.a == t.c) return true;
                                   if (!surface_ || !ValidNode(t.a) || !ValidNode(t.b) || !ValidNode(t.c))
                                     return false;
                                   // Newell's area vector of the closed corner polygon.
                                   const Point3D c[4] = {
                                       points[static_cast<size_t>(t.a)], points[static_cast<size_t>(t.b)],
                                       points[static_cast<size_t>(t.c)], points[static_cast<size_t>(t.a)]};
                                   Point3D area;
                                   for (int k = 1; k < 4; ++k) {
                                     const Point3D& p = c[k - 1];
                                     const Point3D& q = c[k];
                                     area.x += (q.z + p.z) * (p.y - q.y);
                                     area.y += (q.x + p.x) * (p.z - q.z);
                                     area.z += (p.x - q.x) * (q.y + p.y);
                                   }
                                   return Length(area) < 1e-6;
                                 }),
                  triangles.end());
}

void GrowthGenerator::CompactNodes() {
  std::vector<BoneNode>& nodes = lists_.nodes;
  std::vector<int32_t> renumbered(nodes.size(), -1);
  for (const BoneMember& m : lists_.members) {
    if (ValidNode(m.node1)) renumbered[static_cast<size_t>(m.node1)] = 0;
    if (ValidNode(m.node2)) renumbered[static_cast<size_t>(m.node2)] = 0;
  }
  std::vector<BoneNode> kept;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (renumbered[i] < 0) continue;
    renumbered[i] = static_cast<int32_t>(kept.size());
    kept.push_back(nodes[i]);
    // The cached surface points follow their nodes.
    if (i < pointCache_.size()) pointCache_[kept.size() - 1] = pointCache_[i];
  }
  pointCache_.resize(std::min(pointCache_.size(), kept.size()));
  auto map = [&](int32_t& i) {
    if (ValidNode(i)) i = renumbered[static_cast<size_t>(i)];
  };
  for (BoneMember& m : lists_.members) {
    map(m.node1);
    map(m.node2);
  }
  // A triangle corner that no member uses has no new number: the triangle is dropped.
  auto used = [&](int32_t i) { return ValidNode(i) && renumbered[static_cast<size_t>(i)] >= 0; };
  std::vector<BoneTriangle>& triangles = lists_.triangles;
  triangles.erase(
      std::remove_if(triangles.begin(), triangles.end(),
                     [&](const BoneTriangle& t) { return !used(t.a) || !used(t.b) || !used(t.c); }),
      triangles.end());
  for (BoneTriangle& t : triangles) {
    map(t.a);
    map(t.b);
    map(t.c);
  }
  nodes.swap(kept);
}

}  // namespace vornak
