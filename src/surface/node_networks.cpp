// Node networks on the surface: lattices and random nodes, merging, connecting, triangles and normals.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "common/plane_geometry.h"
#include "common/random.h"
#include "surface/surface_mesh.h"

namespace vornak {

namespace {

// Averages six differences of two draws, so values gather around zero. One call uses twelve draws.
// r1 and r2 are read in separate statements because the order of two calls inside one expression
// is not fixed, and swapping them would flip the sign.
double Bell(RandomGenerator& random) {
  double sum = 0.0;
  for (int k = 1; k <= 6; ++k) {
    int r1 = random.Draw();
    int r2 = random.Draw();
    sum = sum + (r2 / 32767.0 - r1 / 32767.0);
  }
  return sum * 0.16666666666666666;
}

// Bit 0 of k selects the right half and bit 1 the upper half, so patch 3 starts at (0.5, 0.5). The
// choice of k in SubdivideLongMembers and NodeNormals has to follow the same numbering.
double OriginU(int k) { return (k % 2) != 0 ? 0.5 : 0.0; }
double OriginV(int k) { return k >= 2 ? 0.5 : 0.0; }

// Global avoid circles in patch k's local parameters.
std::vector<Point3D> LocalHoles(const std::vector<Point3D>& holes, int k) {
  // A patch spans half of the global range in each direction, so offsets and radii double: the
  // circle (0.75, 0.25) with radius 0.1 becomes (0.5, 0.5) with radius 0.2 in patch 1.
  std::vector<Point3D> local;
  for (const Point3D& h : holes) local.push_back({2 * (h.x - OriginU(k)), 2 * (h.y - OriginV(k)), 2 * h.z});
  return local;
}

Point3D At(const BoneNode& n) { return {n.x, n.y, n.z}; }
BoneNode Node(const Point3D& p) { return {p.x, p.y, p.z, 0}; }

// A uniform grid over 3D points for neighbour queries within a radius r: cells of 2r, so two points closer
// than r always lie in the same or adjacent cells even after rounding of the cell quotient.
class PointGrid {
 public:
  // False when the radius or the coordinates do not allow integer cells; callers then compare all pairs.
  static bool Usable(double radius, const std::vector<BoneNode>& nodes, size_t n) {
    // Written as a negation so that a NaN radius is refused along with zero and negative ones.
    if (!(radius > 0.0) || !std::isfinite(radius)) return false;
    const double cell = 2 * radius;
    if (!std::isfinite(cell)) return false;
    for (size_t i = 0; i < n; ++i) {
      const BoneNode& p = nodes[i];
      // Points that are not finite do not rule the grid out, because the callers neither insert
      // nor query them.
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
      // Below 1e15 the quotient fits int64_t, and a double still represents whole numbers exactly
      // there, so floor and the one-cell offsets stay reliable.
      if (std::fabs(p.x / cell) > 1e15 || std::fabs(p.y / cell) > 1e15 || std::fabs(p.z / cell) > 1e15)
        return false;
    }
    return true;
  }

  explicit PointGrid(double radius) : inv_(1.0 / (2 * radius)) {}

  void Insert(const BoneNode& p, int index) { cells_[KeyOf(p, 0, 0, 0)].push_back(index); }

  // Calls visit(index) for every inserted point in the 27 cells around p.
  template <typename Visit>
  void Neighbours(const BoneNode& p, Visit visit) const {
    // Cells are visited by offset, so indices do not arrive in ascending order; a caller that
    // needs the lowest index or a fixed order must establish it itself. With r = 0.5 the cell size
    // is 1, and the points x = 0.9 and x = 1.3 are found through adjacent cells 0 and 1.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          auto it = cells_.find(KeyOf(p, dx, dy, dz));
          if (it == cells_.end()) continue;
          for (int index : it->second) visit(index);
        }
  }

 private:
  struct Key {
    int64_t x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      // Unsigned arithmetic wraps without undefined behaviour. Keys with equal hashes are still
      // told apart by operator==, so a collision costs time but does not mix cells.
      uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
      h ^= static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
      h ^= static_cast<uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
      return static_cast<size_t>(h);
    }
  };
  Key KeyOf(const BoneNode& p, int dx, int dy, int dz) const {
    // floor, not truncation, puts -0.2 and 0.2 into cells -1 and 0; truncation would make the cell
    // around zero twice as wide as the others.
    return {static_cast<int64_t>(std::floor(p.x * inv_)) + dx,
            static_cast<int64_t>(std::floor(p.y * inv_)) + dy,
            static_cast<int64_t>(std::floor(p.z * inv_)) + dz};
  }
  double inv_;
  std::unordered_map<Key, std::vector<int>, KeyHash> cells_;
};

bool Finite(const BoneNode& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Scratch lattice of one quadrant in the patch's local parameters.
struct Lattice {
  std::vector<Point3D> nodes;
  std::vector<BoneMember> members;
  // The returned index equals the insertion order. Both lattice builders rely on this when they
  // address a neighbour as an offset from the first node of a row.
  int Add(double x, double y) {
    nodes.push_back({x, y, 0.0});
    return static_cast<int>(nodes.size()) - 1;
  }
  void Join(int a, int b) { members.push_back({a, b}); }
};

// Full rows on y = 0, shrinking towards the apex (0.5, 1).
Lattice LowerLattice(int N, double a, double b, const std::vector<double>& left,
                     const std::vector<double>& right, RandomGenerator& random) {
  // Row p holds N - p nodes: a left edge node, N - p - 2 jittered inner nodes and a right edge
  // node. N = 3 gives rows 0 1 2 and 3 4 and the apex 5, joined by 9 members. The edge heights
  // come from the caller, so that neighbouring quadrants can share them.
  Lattice t;
  int prev = -1;
  for (int p = 0; p <= N - 2; ++p) {
    const int first = t.Add(0.0, p == 0 ? 0.0 : left[static_cast<size_t>(p)]);
    if (p > 0) {
      t.Join(prev, first);
      t.Join(prev + 1, first);
    }
    const int n = N - p - 1;
    int previous = first;
    for (int i = 1; i <= n - 1; ++i) {
      // Both values are drawn even on row 0, where y is fixed and g2 has no effect, so the random
      // sequence advances equally for each inner node.
      double g1 = Bell(random);
      double g2 = Bell(random);
      double x = (i + b * g1) / n;
      double y = p == 0 ? 0.0 : a * (p + b * g2);
      const int node = t.Add(x, y);
      t.Join(previous, node);
      if (p > 0) {
        // prev is the first index of the row below, which has one node more. Node i therefore sits
        // above the gap between that row's nodes i and i + 1 and is joined to both.
        t.Join(prev + i, node);
        t.Join(prev + i + 1, node);
      }
      previous = node;
    }
    const int last = t.Add(1.0, p == 0 ? 0.0 : right[static_cast<size_t>(p)]);
    t.Join(previous, last);
    if (p > 0) {
      // The row below ends at prev + n + 1, so the right edge node is joined to its last two
      // nodes.
      const int m = n > 1 ? n : 1;
      t.Join(prev + m, last);
      t.Join(prev + m + 1, last);
    }
    prev = first;
  }
  // The last row has just two nodes, prev and prev + 1, and the apex closes the final triangle
  // above them.
  const int apex = t.Add(0.5, 1.0);
  t.Join(prev, apex);
  t.Join(prev + 1, apex);
  return t;
}

// Apex (0.5, 0) first, then growing rows up to the full row on y = 1.
Lattice UpperLattice(int N, double a, double b, const std::vector<double>& left,
                     const std::vector<double>& right, RandomGenerator& random) {
  Lattice t;
  // Here row p holds p + 1 nodes, so the lattice has as many nodes as LowerLattice. The first row
  // sees the apex alone as its lower neighbour.
  int prev = t.Add(0.5, 0.0);
  for (int p = 1; p <= N - 1; ++p) {
    const bool top = p == N - 1;
    const int first = t.Add(0.0, top ? 1.0 : left[static_cast<size_t>(p)]);
    int previous = first;
    for (int i = 1; i <= p - 1; ++i) {
      double g1 = Bell(random);
      double g2 = Bell(random);
      double x = (i + b * g1) / p;
      // The top row lies exactly on y = 1 without jitter, so the outer border of the surface stays
      // straight in the parameters.
      double y = top ? 1.0 : a * (p + b * g2);
      const int node = t.Add(x, y);
      t.Join(previous, node);
      // Lower node i - 1 sits under the gap between previous and node, so joining it to both
      // closes one triangle. For N = 3 and p = 2, node 4 is joined to 3, and node 1 to 3 and 4.
      t.Join(prev + i - 1, previous);
      t.Join(prev + i - 1, node);
      previous = node;
    }
    const int last = t.Add(1.0, top ? 1.0 : right[static_cast<size_t>(p)]);
    t.Join(previous, last);
    t.Join(prev + p - 1, previous);
    t.Join(prev + p - 1, last);
    prev = first;
  }
  return t;
}

// Beyond this the node indices of the lattice no longer fit in 32 bits.
constexpr int kMaxLatticeRows = 32767;

// The key does not depend on the order of the ends. The casts through uint32_t keep a negative end
// from spreading its sign bits into the other half.
uint64_t PairKey(int32_t a, int32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

}  // namespace

// count applies to each patch, so the result can hold up to four times as many points, while
// RandomParameterNodes divides its count among the patches.
int CSurfaceMesh::RandomSurfaceNodes(int count, const std::vector<Point3D>* holes,
                                     std::vector<Point3D>& out) {
  out.clear();
  std::vector<Point3D> points;
  for (int k = 0; k < 4; ++k) {
    std::unique_ptr<CBezierPatch> patch = GetPatch(k);
    if (!patch) continue;
    std::vector<Point3D> local;
    if (holes != nullptr) local = LocalHoles(*holes, k);
    patch->RandomSurfacePoints(count, holes != nullptr ? &local : nullptr, points);
    out.insert(out.end(), points.begin(), points.end());
  }
  return static_cast<int>(out.size());
}

int CSurfaceMesh::RandomParameterNodes(int count, const std::vector<Point3D>* holes,
                                       std::vector<BoneNode>& paramNodes, std::vector<BoneNode>& nodes3d) {
  paramNodes.clear();
  nodes3d.clear();
  std::unique_ptr<CBezierPatch> patches[4];
  for (int k = 0; k < 4; ++k)
    if (!(patches[k] = GetPatch(k))) return 0;
  // The corners and the centre are added without a hole test and on top of count. The division by
  // four drops the remainder: count = 10 gives at most 4 * 2 + 5 = 13 nodes.
  const Point3D fixed[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 0.5, 0}};
  for (const Point3D& p : fixed) {
    paramNodes.push_back(Node(p));
    nodes3d.push_back(Node(PointAt(p.x, p.y)));
  }
  std::vector<Point3D> points;
  for (int k = 0; k < 4; ++k) {
    std::vector<Point3D> local;
    if (holes != nullptr) local = LocalHoles(*holes, k);
    patches[k]->RandomParameterPoints(count / 4, holes != nullptr ? &local : nullptr, points);
    for (const Point3D& p : points) {
      // Local parameters are halved and shifted back to global ones. Each push here is paired with
      // one to nodes3d, so one index addresses the same node in both lists.
      paramNodes.push_back({OriginU(k) + p.x / 2, OriginV(k) + p.y / 2, 0.0, 0});
      nodes3d.push_back(Node(patches[k]->Evaluate(p.x, p.y)));
    }
  }
  return static_cast<int>(nodes3d.size());
}

int CSurfaceMesh::CentreNodes(std::vector<BoneNode>& paramNodes, std::vector<BoneNode>& nodes3d) {
  paramNodes.clear();
  nodes3d.clear();
  for (int k = 0; k < 4; ++k) {
    std::unique_ptr<CBezierPatch> patch = GetPatch(k);
    if (!patch) continue;
    // Local (0.5, 0.5) is a quarter of the global range away from the patch origin.
    paramNodes.push_back({OriginU(k) + 0.25, OriginV(k) + 0.25, 0.0, 0});
    nodes3d.push_back(Node(patch->Evaluate(0.5, 0.5)));
  }
  return static_cast<int>(nodes3d.size());
}

int CSurfaceMesh::JitteredLattice(std::vector<BoneNode>& nodes3d, std::vector<BoneNode>& paramNodes,
                                  std::vector<BoneMember>& members, double unused, double a, double b) {
  nodes3d.clear();
  paramNodes.clear();
  members.clear();
  // A step outside (0, 1] has no lattice (fewer than two rows, or no finite row count).
  if (!(a > 0.0 && a <= 1.0)) return 0;
  // This is 1 + floor(1 / a): a = 0.25 gives 5 rows and a = 0.3 gives 4. It stays a double until
  // the limit is checked, because converting a huge or infinite value to int would be undefined.
  const double rows = 1.0 - std::trunc(-1.0 / a);
  if (!(rows <= kMaxLatticeRows)) return 0;
  const int N = static_cast<int>(rows);
  std::unique_ptr<CBezierPatch> patches[4];
  for (int k = 0; k < 4; ++k)
    if (!(patches[k] = GetPatch(k))) return 0;

  RandomGenerator& random = SharedRandom();
  const size_t n = static_cast<size_t>(N);
  // Heights of the edge nodes: L and O for the outer sides of the lower quadrants, M for the side
  // they share, U for the side the upper two share. They are drawn before any lattice is built, so
  // both neighbours of a shared side place identical nodes on it.
  std::vector<double> L(n), M(n), O(n), U(n), RL(n), RO(n);
  for (size_t k = 0; k < n; ++k) {
    const double kd = static_cast<double>(k);
    L[k] = a * (kd + b * Bell(random));
    M[k] = a * (kd + b * Bell(random));
    O[k] = a * (kd + b * Bell(random));
    U[k] = a * (kd + b * Bell(random));
  }
  for (size_t k = 0; k < n; ++k) {
    // The outer upper sides mirror the lower ones about the global line v = 0.5, so a node at v
    // has a partner at 1 - v. Where a closed shape folds its side there, the two fall on the same
    // surface point.
    RL[k] = 1 - L[n - 1 - k];
    RO[k] = 1 - O[n - 1 - k];
  }

  for (int k = 0; k < 4; ++k) {
    Lattice t = k == 0   ? LowerLattice(N, a, b, L, M, random)
                : k == 1 ? LowerLattice(N, a, b, M, O, random)
                : k == 2 ? UpperLattice(N, a, b, RL, U, random)
                         : UpperLattice(N, a, b, U, RO, random);
    // Lattice indices start at zero in each quadrant and are shifted by the nodes already stored.
    // Nodes on shared sides appear once per quadrant; MergeCloseNodes can join them afterwards.
    const int base = static_cast<int>(nodes3d.size());
    for (const Point3D& p : t.nodes) {
      paramNodes.push_back({OriginU(k) + p.x / 2, OriginV(k) + p.y / 2, 0.0, 0});
      nodes3d.push_back(Node(patches[k]->Evaluate(p.x, p.y)));
    }
    for (const BoneMember& m : t.members) members.push_back({m.node1 + base, m.node2 + base});
  }
  return static_cast<int>(nodes3d.size());
}

int CSurfaceMesh::MergeCloseNodes(std::vector<BoneNode>& paramNodes, std::vector<BoneNode>& nodes3d,
                                  std::vector<BoneMember>& members, double tolerance) {
  // Each node, in order, is absorbed by the first earlier surviving node closer than the tolerance
  // (that is what removing later close nodes node by node comes to); a grid finds the candidates.
  const size_t n = nodes3d.size();
  // Only surviving nodes are offered as owners, so an owner is final and there are no chains to
  // follow. With tolerance 1 and nodes at 0, 0.8 and 1.6, the second goes to the first, and the
  // third survives because it is compared with 0 alone.
  std::vector<int> owner(n);
  std::vector<char> survives(n, 1);
  auto close = [&](size_t later, size_t earlier) {
    return Length(At(nodes3d[later]) - At(nodes3d[earlier])) < tolerance;
  };
  for (size_t k = 0; k < n; ++k) owner[k] = static_cast<int>(k);
  if (!(tolerance > 0.0)) {
    // No distance is below a tolerance of zero or less: nothing merges.
  } else if (PointGrid::Usable(tolerance, nodes3d, n)) {
    PointGrid grid(tolerance);
    for (size_t k = 0; k < n; ++k) {
      if (!Finite(nodes3d[k])) continue;  // never closer than a finite tolerance to anything
      int best = -1;
      grid.Neighbours(nodes3d[k], [&](int i) {
        // The grid does not visit by index, so the lowest close index is kept explicitly. That
        // gives the same owner as the ordered scan in the fallback branch.
        if ((best < 0 || i < best) && close(k, static_cast<size_t>(i))) best = i;
      });
      if (best >= 0) {
        owner[k] = best;
        survives[k] = 0;
      } else {
        grid.Insert(nodes3d[k], static_cast<int>(k));
      }
    }
  } else {
    std::vector<size_t> kept;
    for (size_t k = 0; k < n; ++k) {
      for (size_t i : kept)
        if (close(k, i)) {
          owner[k] = static_cast<int>(i);
          survives[k] = 0;
          break;
        }
      // Survivors are appended in ascending order, so the first hit in the scan above is the
      // earliest one.
      if (survives[k]) kept.push_back(k);
    }
  }

  // An absorbed node's entry stays 0 and is not used, since renumber goes through owner first. If
  // node 1 of three goes to node 0, the new indices of 0 and 2 are 0 and 1, and member (1, 2)
  // becomes (0, 1).
  std::vector<int> newIndex(n);
  int removed = 0;
  for (size_t k = 0; k < n; ++k) {
    if (survives[k])
      newIndex[k] = static_cast<int>(k) - removed;
    else
      ++removed;
  }
  auto renumber = [&](int32_t e) -> int32_t {
    // Negative ends pass through unchanged. Ends past nodes3d shift by the number removed, which
    // matches compact, where entries from n onwards are kept.
    if (e < 0) return e;
    if (static_cast<size_t>(e) >= n) return e - removed;
    return newIndex[static_cast<size_t>(owner[static_cast<size_t>(e)])];
  };
  for (BoneMember& m : members) {
    m.node1 = renumber(m.node1);
    m.node2 = renumber(m.node2);
  }
  auto compact = [&](std::vector<BoneNode>& list) {
    // Both lists are filtered by the same flags, so they stay parallel. The write position cannot
    // overtake the read position, which makes working in place possible.
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r)
      if (r >= n || survives[r]) list[w++] = list[r];
    list.resize(w);
  };
  compact(nodes3d);
  compact(paramNodes);

  // Ordered ends, then the first of each equal pair stays, in list order.
  for (BoneMember& m : members)
    if (m.node1 > m.node2) std::swap(m.node1, m.node2);
  std::vector<size_t> order(members.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorting indices leaves the members in place. The final tie on position puts the earliest of
  // several equal members first, and that is the one kept.
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    const BoneMember &p = members[x], &q = members[y];
    if (p.node1 != q.node1) return p.node1 < q.node1;
    if (p.node2 != q.node2) return p.node2 < q.node2;
    return x < y;
  });
  std::vector<char> keep(members.size(), 1);
  for (size_t i = 1; i < order.size(); ++i)
    if (members[order[i]] == members[order[i - 1]]) keep[order[i]] = 0;
  size_t w = 0;
  for (size_t r = 0; r < members.size(); ++r)
    if (keep[r]) members[w++] = members[r];
  members.resize(w);
  return static_cast<int>(paramNodes.size());
}

int CSurfaceMesh::ConnectNodes(const std::vector<BoneNode>& paramNodes, const std::vector<BoneNode>& nodes3d,
                               std::vector<BoneMember>& members, double distance) {
  // Works in three passes: collect pairs closer than distance, accept them by length unless nearly
  // parallel to an accepted one at a shared node, then drop those crossing a kept one in the
  // parameter plane. Only nodes present in both lists take part.
  members.clear();
  const size_t n = std::min(paramNodes.size(), nodes3d.size());
  struct Candidate {
    double length;
    int i, j;
  };
  std::vector<Candidate> candidates;
  auto consider = [&](size_t i, size_t j) {
    double length = Length(At(nodes3d[j]) - At(nodes3d[i]));
    if (length < distance) candidates.push_back({length, static_cast<int>(i), static_cast<int>(j)});
  };
  if (PointGrid::Usable(distance, nodes3d, n)) {
    PointGrid grid(distance);
    for (size_t j = 0; j < n; ++j) {
      if (!Finite(nodes3d[j])) continue;
      // Querying before inserting yields each pair once, with i < j, and keeps a node from being
      // paired with itself.
      grid.Neighbours(nodes3d[j], [&](int i) { consider(static_cast<size_t>(i), j); });
      grid.Insert(nodes3d[j], static_cast<int>(j));
    }
  } else if (distance > 0.0) {
    // Reached for a positive distance the grid cannot handle, such as infinity. Zero, negative and
    // NaN distances produce no candidates.
    for (size_t j = 0; j < n; ++j)
      for (size_t i = 0; i < j; ++i) consider(i, j);
  }
  // Shortest first: a later member is never the shorter of a pair, so the near-parallel rule and the
  // crossing rule both drop the one being considered.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& p, const Candidate& q) {
    // Equal lengths are ordered by node index, so the greedy choice does not depend on the order
    // in which the grid delivered the pairs.
    if (p.length != q.length) return p.length < q.length;
    if (p.i != q.i) return p.i < q.i;
    return p.j < q.j;
  });

  std::vector<std::vector<int>> around(n);  // other ends of accepted members
  auto nearlyParallel = [&](int at, int to) {
    const Point3D origin = At(nodes3d[static_cast<size_t>(at)]);
    // A cosine above 0.999999 means less than about 0.08 degrees. With nodes at 0, 1 and 2 on a
    // line, 0-1 and 1-2 are accepted and 0-2 is dropped, because it leaves node 0 in the direction
    // of 0-1.
    const Point3D d = Normalise(At(nodes3d[static_cast<size_t>(to)]) - origin);
    for (int other : around[static_cast<size_t>(at)])
      if (Dot(d, Normalise(At(nodes3d[static_cast<size_t>(other)]) - origin)) > 0.999999) return true;
    return false;
  };
  std::vector<Candidate> accepted;
  for (const Candidate& c : candidates) {
    // Both ends are tested, since the accepted member may share either node with this one.
    if (nearlyParallel(c.i, c.j) || nearlyParallel(c.j, c.i)) continue;
    around[static_cast<size_t>(c.i)].push_back(c.j);
    around[static_cast<size_t>(c.j)].push_back(c.i);
    accepted.push_back(c);
  }

  // Crossings in the parameter plane, shortest first; a grid of cells as large as the longest member's
  // extent keeps the tests local.
  auto param = [&](int i) { return At(paramNodes[static_cast<size_t>(i)]); };
  double extent = 0.0;
  for (const Candidate& c : accepted) {
    Point3D d = param(c.j) - param(c.i);
    extent = std::max(extent, std::max(std::fabs(d.x), std::fabs(d.y)));
  }
  const bool gridOk = extent > 0.0 && std::isfinite(extent);
  std::unordered_map<uint64_t, std::vector<size_t>> cells;
  auto cellOf = [&](double x) { return static_cast<int64_t>(std::floor(x / extent)); };
  auto cellKey = [](int64_t cx, int64_t cy) {
    // The limit of 1e9 cells applied below keeps both coordinates within 32 bits, so different
    // cells get different keys.
    return (static_cast<uint64_t>(cx) << 32) ^ static_cast<uint64_t>(static_cast<uint32_t>(cy));
  };
  std::vector<Candidate> kept;
  std::vector<size_t> nearby;
  for (const Candidate& c : accepted) {
    const Point3D p = param(c.i), q = param(c.j);
    nearby.clear();
    bool local = gridOk && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(q.x) &&
                 std::isfinite(q.y) && std::fabs(p.x / extent) < 1e9 && std::fabs(p.y / extent) < 1e9 &&
                 std::fabs(q.x / extent) < 1e9 && std::fabs(q.y / extent) < 1e9;
    int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (local) {
      x0 = cellOf(std::min(p.x, q.x));
      x1 = cellOf(std::max(p.x, q.x));
      y0 = cellOf(std::min(p.y, q.y));
      y1 = cellOf(std::max(p.y, q.y));
      // Two segments that cross have a common point and therefore a common cell, so looking
      // through the cells of the bounding box finds each indexed partner. A member listed in
      // several cells may be tested twice, without effect on the result.
      for (int64_t cx = x0; cx <= x1; ++cx)
        for (int64_t cy = y0; cy <= y1; ++cy) {
          auto it = cells.find(cellKey(cx, cy));
          if (it != cells.end()) nearby.insert(nearby.end(), it->second.begin(), it->second.end());
        }
    } else {
      // Without usable cells the member is compared with all those kept so far.
      for (size_t k = 0; k < kept.size(); ++k) nearby.push_back(k);
    }
    bool crosses = false;
    for (size_t k : nearby) {
      const Candidate& o = kept[k];
      if (SegmentsCross(p, q, param(o.i), param(o.j), nullptr) == 1) {
        crosses = true;
        break;
      }
    }
    // Only kept members can block others, so one dropped here does not cost a longer member its
    // place.
    if (crosses) continue;
    // kept.size() is the index this member is about to receive, so the cells must be filled before
    // the push_back below.
    if (local)
      for (int64_t cx = x0; cx <= x1; ++cx)
        for (int64_t cy = y0; cy <= y1; ++cy) cells[cellKey(cx, cy)].push_back(kept.size());
    kept.push_back(c);
  }
  std::sort(kept.begin(), kept.end(),
            [](const Candidate& p, const Candidate& q) { return p.i != q.i ? p.i < q.i : p.j < q.j; });
  for (const Candidate& c : kept) members.push_back({c.i, c.j});
  return static_cast<int>(members.size());
}

int CSurfaceMesh::SubdivideLongMembers(std::vector<BoneNode>& paramNodes, std::vector<BoneNode>& nodes3d,
                                       const std::vector<BoneMember>& members, double length) {
  // Adds nodes only; the members are left as they are. The new nodes are evenly spaced in the
  // parameters, not along the surface.
  if (!(length > 0.0)) return 0;
  std::unique_ptr<CBezierPatch> patches[4];
  for (int k = 0; k < 4; ++k)
    if (!(patches[k] = GetPatch(k))) return 0;
  const size_t n = std::min(paramNodes.size(), nodes3d.size());
  int added = 0;
  for (const BoneMember& m : members) {
    if (m.node1 < 0 || m.node2 < 0 || static_cast<size_t>(m.node1) >= n || static_cast<size_t>(m.node2) >= n)
      continue;
    const size_t i1 = static_cast<size_t>(m.node1), i2 = static_cast<size_t>(m.node2);
    const double h = Length(At(nodes3d[i2]) - At(nodes3d[i1]));
    if (!(h > length)) continue;
    // h = 2.5 with length = 1 gives 2 new nodes at t = 1/3 and 2/3, that is, three pieces.
    const double pieces = std::trunc(h / length);
    // The node indices stay 32-bit.
    if (!(pieces <
          static_cast<double>(std::numeric_limits<int32_t>::max()) - static_cast<double>(nodes3d.size())))
      continue;
    const int count = static_cast<int>(pieces);
    const Point3D p1 = At(paramNodes[i1]), p2 = At(paramNodes[i2]);
    for (int s = 1; s <= count; ++s) {
      const double t = static_cast<double>(s) / (count + 1);
      const double u = p1.x + (p2.x - p1.x) * t;
      const double v = p1.y + (p2.y - p1.y) * t;
      // A value of exactly 0.5 belongs to the left or lower patch, where its local parameter is 1;
      // u = 0.75 goes to the right patch with local 0.5.
      const bool right = u > 0.5;
      const bool upper = v > 0.5;
      const int k = (right ? 1 : 0) + (upper ? 2 : 0);
      paramNodes.push_back({u, v, 0.0, 0});
      nodes3d.push_back(Node(patches[k]->Evaluate(2 * (u - OriginU(k)), 2 * (v - OriginV(k)))));
      ++added;
    }
  }
  return added;
}

int CSurfaceMesh::NodeNormals(const std::vector<BoneNode>& paramNodes, std::vector<Point3D>& normals) const {
  normals.clear();
  std::unique_ptr<CBezierPatch> patches[4];
  for (int k = 0; k < 4; ++k)
    if (!(patches[k] = GetPatch(k))) return 0;
  normals.reserve(paramNodes.size());
  for (const BoneNode& node : paramNodes) {
    const double u = node.x, v = node.y;
    const bool right = u > 0.5;
    const bool upper = v > 0.5;
    const int k = (right ? 1 : 0) + (upper ? 2 : 0);
    const double ou = right ? 0.5 : 0.0;
    const double ov = upper ? 0.5 : 0.0;
    const CBezierPatch& patch = *patches[k];
    // The shifted points use the node's own patch even across its border: at u = 0.5 the step
    // reaches local 1.002, which works because Evaluate does not clamp. Both differences thus come
    // from one smooth piece.
    auto at = [&](double pu, double pv) { return patch.Evaluate(2 * (pu - ou), 2 * (pv - ov)); };
    const Point3D p = at(u, v);
    const Point3D pu = at(u + 0.001, v);
    const Point3D pv = at(u, v + 0.001);
    const Point3D d1 = Normalise(pu - p);
    const Point3D d2 = Normalise(pv - p);
    // The u direction comes first in the product, which decides the side the normal points to.
    normals.push_back(Normalise(Cross(d1, d2)));
  }
  return static_cast<int>(normals.size());
}

int CSurfaceMesh::TrianglesFromMembers(const std::vector<BoneMember>& members,
                                       std::vector<BoneTriangle>& triangles) const {
  triangles.clear();
  const size_t m = members.size();
  // Triangles found so far per edge. An edge that already has two is passed over when a scan
  // reaches it.
  std::vector<int> uses(m, 0);
  // Edges by node and by node pair, each list in index order, so the scans below meet the edges in the
  // order a scan of the whole list would.
  std::unordered_map<int32_t, std::vector<int>> atNode;
  std::unordered_map<uint64_t, std::vector<int>> byPair;
  atNode.reserve(m);
  byPair.reserve(m);
  for (size_t f = 0; f < m; ++f) {
    const BoneMember& e = members[f];
    atNode[e.node1].push_back(static_cast<int>(f));
    // A member with two equal ends is listed once at its node, so the lists stay free of repeats.
    if (e.node2 != e.node1) atNode[e.node2].push_back(static_cast<int>(f));
    byPair[PairKey(e.node1, e.node2)].push_back(static_cast<int>(f));
  }
  static const std::vector<int> kNone;
  for (size_t ei = 0; ei < m; ++ei) {
    if (uses[ei] > 1) continue;
    const int e = static_cast<int>(ei);
    const int32_t e1 = members[ei].node1, e2 = members[ei].node2;
    const std::vector<int>& la = atNode[e1];
    const std::vector<int>& lb = e2 != e1 ? atNode[e2] : kNone;
    // The lists are ascending, so this starts behind e. Requiring e < f < g finds a triangle from
    // its lowest edge only: with edges 0-1, 0-2 and 1-2, e = 0 and f = 1 look up pair (1, 2) and
    // give triangle 0, 1, 2.
    auto ia = std::upper_bound(la.begin(), la.end(), e);
    auto ib = std::upper_bound(lb.begin(), lb.end(), e);
    while (ia != la.end() || ib != lb.end()) {
      int f;
      // Merges the two lists in index order. An edge that touches both ends of e appears in both
      // and is taken once by advancing both iterators.
      if (ib == lb.end() || (ia != la.end() && *ia < *ib)) {
        f = *ia++;
      } else if (ia == la.end() || *ib < *ia) {
        f = *ib++;
      } else {
        f = *ia++;
        ++ib;
      }
      if (uses[static_cast<size_t>(f)] > 1) continue;
      const BoneMember& F = members[static_cast<size_t>(f)];
      int32_t s, x, y;
      // s is the shared node, x the far end of e and y the far end of f; an edge between x and y
      // closes the triangle. The last branch needs no test, because f came from the list of e1 or
      // e2.
      if (e1 == F.node1) {
        s = e1, x = e2, y = F.node2;
      } else if (e2 == F.node1) {
        s = e2, x = e1, y = F.node2;
      } else if (e1 == F.node2) {
        s = e1, x = e2, y = F.node1;
      } else {
        s = e2, x = e1, y = F.node1;
      }
      // A negative far end closes no triangle.
      if (y < 0) continue;
      auto pair = byPair.find(PairKey(x, y));
      if (pair == byPair.end()) continue;
      const std::vector<int>& lg = pair->second;
      // The first edge after f that still has room is taken, and the break limits each pair of e
      // and f to one triangle even when the closing pair is listed several times.
      for (auto ig = std::upper_bound(lg.begin(), lg.end(), f); ig != lg.end(); ++ig) {
        if (uses[static_cast<size_t>(*ig)] > 1) continue;
        triangles.push_back({s, x, y, 0});
        ++uses[ei];
        ++uses[static_cast<size_t>(f)];
        ++uses[static_cast<size_t>(*ig)];
        break;
      }
    }
  }
  return static_cast<int>(triangles.size());
}

}  // namespace vornak
