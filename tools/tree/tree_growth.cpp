// The growth of tree.exe. It is not the second generator of the design program (formgen/): that one
// grows two passes from both edges to the middle line with the first zone length only and knows no
// regions or node limit. Here one front grows from the lower edge to the upper one, member lengths follow
// the four zones, avoid and allowed circles bound the nodes, npmax bounds their number, and every member
// is checked against every other so that none cross.
#include "tree_growth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "common/number_format.h"
#include "common/plane_geometry.h"

namespace vornak::tree {

namespace {

// Shape of the network, as multiples of the zone length at the growing tip.
constexpr double kBranchRoom = 0.7;    // a tip branches when no other tip is nearer than this
constexpr double kNodeGap = 0.3;       // no new node nearer than this to another node
constexpr double kClearance = 0.1;     // least distance between a node and a member that is not its own
constexpr double kJoinReach = 0.75;    // a blocked branch may end in a node of its generation this near
constexpr double kTopStretch = 0.3;    // a child this near the upper edge is moved onto it
constexpr double kLengthFloor = 1e-3;  // no step shorter, so that every generation advances
constexpr double kMaxTilt = 60.0 * kDegToRad;       // growth never turns further from straight up
constexpr double kMinJointAngle = 5.0 * kDegToRad;  // least angle between two members of one node

struct Tip {
  int node = -1;
  double phi = 0.0;  // growth direction: radians from straight up, counter-clockwise (towards u = 0)
};

Point3D Direction(double phi) { return {-std::sin(phi), std::cos(phi), 0.0}; }

double Dist(const Point3D& a, const Point3D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

double SegmentDistance(const Point3D& p, const Point3D& a, const Point3D& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Roots t1 <= t2 of |a + t (b - a) - c| = r; false when the line misses or touches the circle.
bool CircleRoots(const Point3D& a, const Point3D& b, const Circle& c, double& t1, double& t2) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double fx = a.x - c.x, fy = a.y - c.y;
  const double qa = dx * dx + dy * dy;
  if (qa <= 0.0) return false;
  const double qb = 2.0 * (fx * dx + fy * dy);
  const double qc = fx * fx + fy * fy - c.z * c.z;
  const double disc = qb * qb - 4.0 * qa * qc;
  if (disc <= 0.0) return false;
  const double s = std::sqrt(disc);
  t1 = (-qb - s) / (2.0 * qa);
  t2 = (-qb + s) / (2.0 * qa);
  return true;
}

// Uniform cells over the unit square; an entry is listed in every cell its box touches.
class Grid {
 public:
  explicit Grid(double cell) {
    double n = std::ceil(1.0 / cell);
    n_ = static_cast<int>(std::clamp(n, 1.0, 512.0));
    cells_.resize(static_cast<size_t>(n_) * static_cast<size_t>(n_));
  }
  void Insert(int id, double u0, double v0, double u1, double v1) {
    ForCells(u0, v0, u1, v1, [&](size_t c) { cells_[c].push_back(id); });
  }
  // Calls f for every entry listed in a cell the box touches (an entry can come more than once).
  template <typename F>
  void Visit(double u0, double v0, double u1, double v1, F f) const {
    ForCells(u0, v0, u1, v1, [&](size_t c) {
      for (int id : cells_[c]) f(id);
    });
  }

 private:
  int Index(double c) const {
    double x = std::floor(std::clamp(c, 0.0, 1.0) * n_);
    return std::min(static_cast<int>(x), n_ - 1);
  }
  template <typename F>
  void ForCells(double u0, double v0, double u1, double v1, F f) const {
    const int i0 = Index(std::min(u0, u1)), i1 = Index(std::max(u0, u1));
    const int j0 = Index(std::min(v0, v1)), j1 = Index(std::max(v0, v1));
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) f(static_cast<size_t>(i + j * n_));
  }

  int n_ = 1;
  std::vector<std::vector<int>> cells_;
};

class Grower {
 public:
  Grower(const TreeParameters& p, RandomGenerator& random, const GrowthReport& report)
      : p_(p), random_(random), report_(report), nodeGrid_(CellSize(p)), memberGrid_(CellSize(p)) {}

  GrownNetwork Run() {
    random_.Seed(static_cast<uint32_t>(p_.initran));
    std::vector<Tip> front = PlantSeeds();
    int generation = 0;
    while (!front.empty()) {
      front = Generation(front);
      ++generation;
      if (report_.generation)
        report_.generation(generation, net_.nodes.size(), net_.members.size(), front.size());
    }
    net_.generations = generation;
    LinkAlongTheGround();
    PruneDeadEnds();
    return std::move(net_);
  }

 private:
  static double CellSize(const TreeParameters& p) {
    return *std::min_element(p.delta.begin(), p.delta.end()) * 0.5;
  }
  double Uniform() { return random_.Draw() / 32767.0; }
  bool Full() {
    const bool full = net_.nodes.size() >= static_cast<size_t>(p_.npmax);
    net_.limitReached = net_.limitReached || full;
    return full;
  }
  void Note(const std::string& s) const {
    if (report_.note) report_.note(s);
  }

  // --- regions ---------------------------------------------------------------------------------------
  bool InAvoid(const Point3D& q) const {
    for (const Circle& c : p_.avoidRegions)
      if (Dist(q, c) < c.z) return true;
    return false;
  }
  bool InAllowed(const Point3D& q) const {
    if (p_.allowedRegions.empty()) return true;
    for (const Circle& c : p_.allowedRegions)
      if (Dist(q, c) <= c.z) return true;
    return false;
  }
  bool NodeAllowed(const Point3D& q) const {
    return q.x >= 0.0 && q.x <= 1.0 && q.y >= 0.0 && q.y <= 1.0 && !InAvoid(q) && InAllowed(q);
  }
  // The fraction of a-b at which it first enters an avoid circle; above 1 when it never does.
  double AvoidEntry(const Point3D& a, const Point3D& b) const {
    double first = 2.0;
    for (const Circle& c : p_.avoidRegions) {
      double t1, t2;
      if (!CircleRoots(a, b, c, t1, t2) || t2 <= 0.0 || t1 >= 1.0) continue;
      first = std::min(first, std::max(t1, 0.0));
    }
    return first;
  }
  // The fraction of a-b at which it leaves the union of the allowed circles (a lies inside it).
  double AllowedExit(const Point3D& a, const Point3D& b) const {
    if (p_.allowedRegions.empty()) return 2.0;
    double reach = 0.0;
    for (bool grew = true; grew && reach < 1.0;) {
      grew = false;
      for (const Circle& c : p_.allowedRegions) {
        double t1, t2;
        if (CircleRoots(a, b, c, t1, t2) && t1 <= reach && t2 > reach) {
          reach = t2;
          grew = true;
        }
      }
    }
    return reach >= 1.0 ? 2.0 : reach;
  }
  // Cuts a-q where it first leaves the permitted area, backing off until the end is a permitted node.
  // Returns false when a is the only permitted point of the branch.
  bool ClipToRegions(const Point3D& a, Point3D& q, bool& cut) const {
    const double t = std::min(AvoidEntry(a, q), AllowedExit(a, q));
    cut = t <= 1.0;
    if (!cut) return true;
    for (double back = 1e-9; back < 1e-3; back *= 10.0) {
      const double s = t - back;
      if (s <= 0.0) return false;
      Point3D e = a + (q - a) * s;
      if (NodeAllowed(e)) {
        q = e;
        return true;
      }
    }
    return false;
  }

  // --- network ---------------------------------------------------------------------------------------
  int AddNode(const Point3D& q) {
    const int id = static_cast<int>(net_.nodes.size());
    net_.nodes.push_back({q.x, q.y, 0.0});
    adjacency_.emplace_back();
    tipIndex_.push_back(-1);
    tipSlot_.push_back(-1);
    anchored_.push_back(0);
    nodeGrid_.Insert(id, q.x, q.y, q.x, q.y);
    return id;
  }
  void AddMember(int a, int b) {
    const int id = static_cast<int>(net_.members.size());
    net_.members.push_back({a, b});
    adjacency_[static_cast<size_t>(a)].push_back(b);
    adjacency_[static_cast<size_t>(b)].push_back(a);
    const Point3D& pa = Pos(a);
    const Point3D& pb = Pos(b);
    memberGrid_.Insert(id, pa.x, pa.y, pb.x, pb.y);
  }
  const Point3D& Pos(int i) const { return net_.nodes[static_cast<size_t>(i)]; }
  bool Adjacent(int a, int b) const {
    const auto& n = adjacency_[static_cast<size_t>(a)];
    return std::find(n.begin(), n.end(), b) != n.end();
  }

  // True when a member from node a to q (node b, or a new node when b < 0) crosses no member, passes no
  // node and keeps its clearance to the others.
  bool MemberFits(int a, const Point3D& q, int b, double clearance) const {
    const Point3D& pa = Pos(a);
    if (AvoidEntry(pa, q) <= 1.0) return false;
    bool fits = true;
    const double u0 = std::min(pa.x, q.x) - clearance, u1 = std::max(pa.x, q.x) + clearance;
    const double v0 = std::min(pa.y, q.y) - clearance, v1 = std::max(pa.y, q.y) + clearance;
    memberGrid_.Visit(u0, v0, u1, v1, [&](int m) {
      if (!fits) return;
      const auto& mb = net_.members[static_cast<size_t>(m)];
      const Point3D& p1 = Pos(mb[0]);
      const Point3D& p2 = Pos(mb[1]);
      const bool atA = mb[0] == a || mb[1] == a;
      const bool atB = b >= 0 && (mb[0] == b || mb[1] == b);
      if (atA && atB) {
        fits = false;  // already joined
        return;
      }
      if (atA || atB) {
        // Members meeting in a node keep an angle between them, so that none runs along another.
        const Point3D& shared = atA ? pa : q;
        const Point3D& far = atA ? q : pa;
        const Point3D& other = (mb[0] == (atA ? a : b)) ? p2 : p1;
        const double ux = far.x - shared.x, uy = far.y - shared.y;
        const double wx = other.x - shared.x, wy = other.y - shared.y;
        if (std::fabs(std::atan2(ux * wy - uy * wx, ux * wx + uy * wy)) < kMinJointAngle) fits = false;
        return;
      }
      if (SegmentsCross(pa, q, p1, p2, nullptr) == 1 || SegmentDistance(q, p1, p2) < clearance) fits = false;
    });
    if (!fits) return false;
    nodeGrid_.Visit(u0, v0, u1, v1, [&](int n) {
      if (fits && n != a && n != b && SegmentDistance(Pos(n), pa, q) < clearance) fits = false;
    });
    return fits;
  }

  // The node nearest to q within radius (excluding a), or -1; ties go to the lower number.
  template <typename Accept>
  int Nearest(const Point3D& q, double radius, Accept accept) const {
    int best = -1;
    double bestD = 0.0;
    nodeGrid_.Visit(q.x - radius, q.y - radius, q.x + radius, q.y + radius, [&](int n) {
      const double d = Dist(Pos(n), q);
      if (d >= radius || !accept(n)) return;
      if (best < 0 || d < bestD || (d == bestD && n < best)) {
        best = n;
        bestD = d;
      }
    });
    return best;
  }

  // --- growth ----------------------------------------------------------------------------------------
  std::vector<Tip> PlantSeeds() {
    std::vector<double> xs = p_.startPoints;
    std::stable_sort(xs.begin(), xs.end());
    std::vector<Tip> front;
    for (size_t i = 0; i < xs.size(); ++i) {
      const double x = xs[i];
      const Point3D q{x, 0.0, 0.0};
      if (i > 0 && x == xs[i - 1]) continue;  // the same point twice is one node
      if (x < 0.0 || x > 1.0) {
        Note("the starting point " + FormatFixed(x, 2) + " lies off the lower edge (0 to 1); it is left out");
        continue;
      }
      if (!NodeAllowed(q)) {
        Note("the starting point " + FormatFixed(x, 2) +
             " lies in an avoid region or outside the allowed regions; it is left out");
        continue;
      }
      if (Full()) {
        Note("npmax is reached by the starting points alone");
        break;
      }
      const int id = AddNode(q);
      anchored_[static_cast<size_t>(id)] = 1;
      seeds_.push_back(id);
      front.push_back({id, 0.0});
    }
    return front;
  }

  std::vector<Tip> Generation(const std::vector<Tip>& front) {
    for (const Tip& t : front) tipIndex_[static_cast<size_t>(t.node)] = 1;
    const size_t generationStart = net_.nodes.size();
    std::vector<Tip> next;
    for (const Tip& tip : front) {
      // A tip the node limit stops is where the growth ended, not a dead end.
      if (Full()) anchored_[static_cast<size_t>(tip.node)] = 1;
      const Point3D& pos = Pos(tip.node);
      const double zone = ZoneLength(p_, pos.y);
      // Four draws per tip, in front order, whether or not it branches.
      const double r1 = Uniform(), r2 = Uniform(), r3 = Uniform(), r4 = Uniform();
      const double least = std::max(p_.dminlen, kLengthFloor) * zone;
      const double len1 = std::max(zone * (1.0 + p_.ddelta * (2.0 * r1 - 1.0)), least);
      const double len2 = std::max(zone * (1.0 + p_.ddelta * (2.0 * r2 - 1.0)), least);
      const double half = p_.angle * 0.5;
      const double a1 = std::max(half * (1.0 + p_.dangle * (2.0 * r3 - 1.0)), p_.dminang * half) * kDegToRad;
      const double a2 = std::max(half * (1.0 + p_.dangle * (2.0 * r4 - 1.0)), p_.dminang * half) * kDegToRad;
      const bool room = Nearest(pos, kBranchRoom * zone, [&](int n) {
                          return n != tip.node && tipIndex_[static_cast<size_t>(n)] == 1;
                        }) < 0;
      const bool apart = len1 * std::sin(a1) + len2 * std::sin(a2) >= kNodeGap * zone;
      if (room && apart) {
        Grow(tip, tip.phi + a1, len1, zone, least, generationStart, next);
        Grow(tip, tip.phi - a2, len2, zone, least, generationStart, next);
      } else {
        const double wiggle = half * p_.dangle * (2.0 * r3 - 1.0) * kDegToRad;
        Grow(tip, tip.phi + wiggle, len1, zone, least, generationStart, next);
      }
    }
    for (const Tip& t : front) tipIndex_[static_cast<size_t>(t.node)] = -1;
    for (const Tip& t : next) tipIndex_[static_cast<size_t>(t.node)] = -1;
    return next;
  }

  // One branch of a tip: a new node where it fits, else a join to a node near its end, else nothing.
  void Grow(const Tip& tip, double phi, double length, double zone, double least, size_t generationStart,
            std::vector<Tip>& next) {
    phi = std::clamp(phi, -kMaxTilt, kMaxTilt);
    const int a = tip.node;
    const Point3D pa = Pos(a);
    Point3D q = pa + Direction(phi) * length;
    bool ends = false;
    if (q.x < 0.0 || q.x > 1.0) {
      q.x = std::clamp(q.x, 0.0, 1.0);
      phi = 0.0;  // along the side edge from here
    }
    if (q.y >= 1.0 - kTopStretch * zone) {
      // Moved onto the upper edge along the branch; the tip ends there.
      const double t = (1.0 - pa.y) / (q.y - pa.y);
      q = pa + (q - pa) * t;
      q.x = std::clamp(q.x, 0.0, 1.0);
      q.y = 1.0;
      ends = true;
    }
    bool cut = false;
    bool placeable = ClipToRegions(pa, q, cut);
    ends = ends || cut;
    const double clearance = kClearance * zone;
    if (placeable && !Full() && Dist(pa, q) >= least && NodeAllowed(q) &&
        Nearest(q, kNodeGap * zone, [&](int n) { return n != a; }) < 0 && MemberFits(a, q, -1, clearance)) {
      const int b = AddNode(q);
      AddMember(a, b);
      anchored_[static_cast<size_t>(b)] = ends;
      if (!ends) {
        tipIndex_[static_cast<size_t>(b)] = 2;
        tipSlot_[static_cast<size_t>(b)] = static_cast<int>(next.size());
        next.push_back({b, phi});
      }
      return;
    }
    // Join: a node of any generation close to the end, or one of this generation within reach.
    const double gap = kNodeGap * zone;
    const double reach = kJoinReach * zone;
    const int b = Nearest(q, reach, [&](int n) {
      if (n == a || Adjacent(a, n)) return false;
      if (static_cast<size_t>(n) < generationStart && Dist(Pos(n), q) >= gap) return false;
      return Dist(Pos(n), pa) >= least && MemberFits(a, Pos(n), n, clearance);
    });
    if (b < 0) return;
    AddMember(a, b);
    const int slot = tipSlot_[static_cast<size_t>(b)];
    if (tipIndex_[static_cast<size_t>(b)] == 2 && slot >= 0) {
      Tip& joined = next[static_cast<size_t>(slot)];
      joined.phi = (joined.phi + phi) * 0.5;
    }
  }

  // Every part of the network holds a starting point; neighbouring starting points of different parts
  // are joined along the lower edge, where the network stands on the ground.
  void LinkAlongTheGround() {
    std::vector<int> parent(net_.nodes.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int x) {
      while (parent[static_cast<size_t>(x)] != x) {
        parent[static_cast<size_t>(x)] = parent[static_cast<size_t>(parent[static_cast<size_t>(x)])];
        x = parent[static_cast<size_t>(x)];
      }
      return x;
    };
    auto unite = [&](int x, int y) { parent[static_cast<size_t>(find(x))] = find(y); };
    for (const auto& m : net_.members) unite(m[0], m[1]);
    for (size_t i = 1; i < seeds_.size(); ++i) {
      const int a = seeds_[i - 1], b = seeds_[i];
      if (find(a) == find(b)) continue;
      if (MemberFits(a, Pos(b), b, 0.0)) {
        AddMember(a, b);
        unite(a, b);
      }
    }
    int parts = 0;
    for (size_t i = 0; i < net_.nodes.size(); ++i)
      if (find(static_cast<int>(i)) == static_cast<int>(i)) ++parts;
    net_.components = parts;
    if (parts > 1)
      Note("the network has " + FormatInt(parts) +
           " separate parts: an avoid region cuts the lower edge between starting points");
  }

  // Branches that were blocked before reaching an edge, a region or the node limit carry nothing:
  // they are removed from their free end back to the first node that joins more than one member. The
  // nodes are then renumbered in their order.
  void PruneDeadEnds() {
    const size_t n = net_.nodes.size();
    std::vector<int> degree(n, 0);
    for (const auto& m : net_.members) {
      ++degree[static_cast<size_t>(m[0])];
      ++degree[static_cast<size_t>(m[1])];
    }
    std::vector<char> removed(n, 0);
    std::vector<char> memberRemoved(net_.members.size(), 0);
    std::vector<std::vector<int>> incident(n);
    for (size_t i = 0; i < net_.members.size(); ++i) {
      incident[static_cast<size_t>(net_.members[i][0])].push_back(static_cast<int>(i));
      incident[static_cast<size_t>(net_.members[i][1])].push_back(static_cast<int>(i));
    }
    std::vector<int> stack;
    for (size_t i = n; i-- > 0;)
      if (degree[i] <= 1 && !anchored_[i]) stack.push_back(static_cast<int>(i));
    while (!stack.empty()) {
      const size_t x = static_cast<size_t>(stack.back());
      stack.pop_back();
      if (removed[x] || degree[x] > 1 || anchored_[x]) continue;
      removed[x] = 1;
      for (int m : incident[x]) {
        if (memberRemoved[static_cast<size_t>(m)]) continue;
        memberRemoved[static_cast<size_t>(m)] = 1;
        const auto& mb = net_.members[static_cast<size_t>(m)];
        const size_t other = static_cast<size_t>(mb[0] == static_cast<int>(x) ? mb[1] : mb[0]);
        if (--degree[other] <= 1 && !anchored_[other]) stack.push_back(static_cast<int>(other));
      }
    }
    std::vector<int> renumber(n, -1);
    std::vector<Point3D> nodes;
    for (size_t i = 0; i < n; ++i) {
      if (removed[i]) continue;
      renumber[i] = static_cast<int>(nodes.size());
      nodes.push_back(net_.nodes[i]);
    }
    std::vector<std::array<int, 2>> members;
    for (size_t i = 0; i < net_.members.size(); ++i) {
      if (memberRemoved[i]) continue;
      const auto& m = net_.members[i];
      members.push_back({renumber[static_cast<size_t>(m[0])], renumber[static_cast<size_t>(m[1])]});
    }
    net_.nodes = std::move(nodes);
    net_.members = std::move(members);
  }

  const TreeParameters& p_;
  RandomGenerator& random_;
  const GrowthReport& report_;
  GrownNetwork net_;
  std::vector<std::vector<int>> adjacency_;
  std::vector<int> tipIndex_;   // 1: a tip of the growing front, 2: a tip of the next one, else -1
  std::vector<int> tipSlot_;    // position of a next-front tip in its list
  std::vector<int> seeds_;      // starting nodes in order of u
  std::vector<char> anchored_;  // a starting node, or where a branch ended at an edge, a region or the limit
  Grid nodeGrid_;
  Grid memberGrid_;
};

}  // namespace

double ZoneLength(const TreeParameters& p, double v) {
  const double y = v * p.ymax;
  if (!(y > 0.0)) return p.delta[0];
  if (y >= 3.0) return p.delta[3];
  const int k = static_cast<int>(y);
  const double t = y - k;
  return p.delta[static_cast<size_t>(k)] +
         (p.delta[static_cast<size_t>(k) + 1] - p.delta[static_cast<size_t>(k)]) * t;
}

GrownNetwork GrowNetwork(const TreeParameters& p, RandomGenerator& random, const GrowthReport& report) {
  Grower g(p, random, report);
  return g.Run();
}

}  // namespace vornak::tree
