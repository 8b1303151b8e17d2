// SegmentIndex: finds, without comparing every pair, the segments a crossing test could report as
// crossing a given segment in the (u, v) plane.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "common/point3d.h"

namespace vornak {

// Segments are kept in a uniform grid over [-0.5, 1.5]^2 by their bounding boxes widened by a margin,
// and in bins by direction. For SegmentsCross to report a crossing (result 1) the two boxes must lie
// within its rounding error of each other; that error outgrows the margin only for nearly parallel
// segments, which the direction bins supply. Segments not inside the grid, very long ones and
// non-finite ones are candidates for every query. Zero-length segments never cross and are not kept.
class SegmentIndex {
 public:
  // cell: the wanted cell size, about the length of a typical segment.
  explicit SegmentIndex(double cell);

  void Clear();
  void Insert(int id, const Point3D& a, const Point3D& b);
  // Calls visit(id) once for each kept segment that could cross p-q; no other can (result 1).
  template <typename Visit>
  void Candidates(const Point3D& p, const Point3D& q, Visit&& visit);

 private:
  // Directions modulo pi in equal bins; two segments in bins that are not neighbours differ in
  // direction by at least pi / kDirectionBins (3e-6).
  static constexpr int64_t kDirectionBins = int64_t{1} << 20;

  static bool Inside(const Point3D& a, const Point3D& b);
  void CellRange(const Point3D& a, const Point3D& b, double margin, int& x0, int& x1, int& y0,
                 int& y1) const;
  static int64_t DirectionBin(const Point3D& a, const Point3D& b);
  bool Mark(int slot) {
    if (stamp_[static_cast<size_t>(slot)] == query_) return false;
    stamp_[static_cast<size_t>(slot)] = query_;
    return true;
  }

  int n_ = 1;       // cells per side
  double h_ = 2.0;  // cell size
  std::vector<std::vector<int>> cells_;  // slots, row by row
  std::vector<int> touched_;             // cells that hold a slot, so Clear costs what was kept
  std::vector<int> always_;              // slots that are candidates for every query
  std::unordered_map<int64_t, std::vector<int>> directions_;
  std::vector<int> ids_;    // slot -> caller's id
  std::vector<int> stamp_;  // slot -> last query that visited it
  int query_ = 0;
};

template <typename Visit>
void SegmentIndex::Candidates(const Point3D& p, const Point3D& q, Visit&& visit) {
  if (ids_.empty()) return;
  if (p.x == q.x && p.y == q.y) return;  // zero length: the crossing test finds them parallel
  if (++query_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    query_ = 1;
  }
  if (!Inside(p, q)) {
    for (size_t slot = 0; slot < ids_.size(); ++slot) visit(ids_[slot]);
    return;
  }
  for (int slot : always_)
    if (Mark(slot)) visit(ids_[static_cast<size_t>(slot)]);
  int x0, x1, y0, y1;
  CellRange(p, q, 0.0, x0, x1, y0, y1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      for (int slot : cells_[static_cast<size_t>(x + y * n_)])
        if (Mark(slot)) visit(ids_[static_cast<size_t>(slot)]);
  const int64_t bin = DirectionBin(p, q);
  for (int64_t d = -1; d <= 1; ++d) {
    auto it = directions_.find((bin + d + kDirectionBins) % kDirectionBins);
    if (it == directions_.end()) continue;
    for (int slot : it->second)
      if (Mark(slot)) visit(ids_[static_cast<size_t>(slot)]);
  }
}

}  // namespace vornak
