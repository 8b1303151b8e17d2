// The growth generator's driver: two passes from the lower and upper edges, joined at the middle line,
// cleaned, and mapped onto the surface.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "formgen/growth_generator.h"
#include "formgen/plane_vectors.h"

namespace vornak {

GrowthGenerator::GrowthGenerator(GrowthLists lists, const TreeInput& input, const CSurfaceMesh* surface,
                                 RandomGenerator& random)
    : lists_(lists), input_(input), surface_(surface), random_(random) {}

Point3D GrowthGenerator::NodePos(int i) const {
  if (!ValidNode(i)) {
    // A number that names no node: a position that compares false with everything.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan, 0.0};
  }
  const BoneNode& n = lists_.nodes[static_cast<size_t>(i)];
  return Uv(n.x, n.y);
}

int GrowthGenerator::AddNode(const Point3D& p) {
  lists_.nodes.push_back({p.x, p.y, 0.0, 0});
  return static_cast<int>(lists_.nodes.size()) - 1;
}

void GrowthGenerator::MoveNode(int i, const Point3D& p) {
  if (!ValidNode(i)) return;
  BoneNode& n = lists_.nodes[static_cast<size_t>(i)];
  n.x = p.x;
  n.y = p.y;
  // Members already in the crossing index would be found at their old place.
  if (static_cast<size_t>(i) < nodeInIndex_.size() && nodeInIndex_[static_cast<size_t>(i)])
    indexStale_ = true;
}

const std::vector<Point3D>& GrowthGenerator::SurfacePoints() {
  // PointAt is a function of (u, v) alone: a node keeps its point until its parameters change.
  const std::vector<BoneNode>& nodes = lists_.nodes;
  if (pointCache_.size() > nodes.size()) pointCache_.resize(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const BoneNode& n = nodes[i];
    if (i < pointCache_.size()) {
      CachedPoint& c = pointCache_[i];
      if (std::bit_cast<uint64_t>(c.u) == std::bit_cast<uint64_t>(n.x) &&
          std::bit_cast<uint64_t>(c.v) == std::bit_cast<uint64_t>(n.y))
        continue;
      c = {n.x, n.y, surface_ ? surface_->PointAt(n.x, n.y) : Point3D{}};
    } else {
      pointCache_.push_back({n.x, n.y, surface_ ? surface_->PointAt(n.x, n.y) : Point3D{}});
    }
  }
  points_.resize(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) points_[i] = pointCache_[i].point;
  return points_;
}

double GrowthGenerator::SegmentCell() const {
  // About the length of a branch: the standard length scattered upwards, never below the minimum.
  const double scatter = std::fabs(input_.delta[0]) * (1.0 + std::fabs(input_.ddelta));
  const double length = std::max(scatter, std::fabs(input_.dminlen));
  return std::isfinite(length) && length > 0.0 ? 1.5 * length : 2.0 / 64;
}

void GrowthGenerator::Run() {
  pointCache_.clear();  // the surface may have changed since the last run
  lists_.surfaceNodes.clear();
  lists_.nodes.clear();
  lists_.members.clear();
  lists_.normals.clear();
  lists_.triangles.clear();
  lists_.prevNodes.clear();
  lists_.prevMembers.clear();
  lists_.prevTriangles.clear();

  const uint32_t seed = static_cast<uint32_t>(input_.initran);
  random_.Seed(seed);
  GrowPass(0);
  TrimPassAtMiddle(0, 0, 0, 0);
  NormaliseMembers();
  lists_.prevNodes = lists_.nodes;
  lists_.prevMembers = lists_.members;
  lists_.prevTriangles = lists_.triangles;
  lists_.nodes.clear();
  lists_.members.clear();
  lists_.triangles.clear();

  random_.Seed(seed + 1u);
  GrowPass(1);
  TrimPassAtMiddle(1, 0, 0, 0);
  NormaliseMembers();

  // The lower pass follows the upper one in the joined lists.
  const int32_t k = static_cast<int32_t>(lists_.nodes.size());
  lists_.nodes.insert(lists_.nodes.end(), lists_.prevNodes.begin(), lists_.prevNodes.end());
  for (const BoneMember& m : lists_.prevMembers) lists_.members.push_back({m.node1 + k, m.node2 + k});
  for (const BoneTriangle& t : lists_.prevTriangles)
    lists_.triangles.push_back({t.a + k, t.b + k, t.c + k, t.attribute});

  MergeMiddleNodes();
  MergeCoincidentNodes();
  NormaliseMembers();
  RemoveDegenerateTriangles();
  CompactNodes();

  if (!surface_) return;
  const std::vector<Point3D>& points = SurfacePoints();
  lists_.surfaceNodes.reserve(points.size());
  for (const Point3D& p : points) lists_.surfaceNodes.push_back({p.x, p.y, p.z, 0});
  surface_->NodeNormals(lists_.nodes, lists_.normals);
}

}  // namespace vornak
