// SegmentIndex: finds, without comparing every pair, the segments a crossing test could report as
// crossing a given segment in the (u, v) plane.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "common/point3d.h"

namespace vornak {

// Segments are kept in a uniform hash grid by their bounding boxes widened by a margin, and in bins by
// direction. For SegmentsCross to report a crossing (result 1) the two boxes must lie within its
// rounding error of each other, about 1e-15 (|ab| + |cd|) / sin(angle between them); the margin
// covers that except for nearly parallel segments, which the direction bins supply. Very long and
// non-finite segments are candidates for every query. Zero-length segments never cross and are not
// kept.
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

  struct Range {
    int64_t x0, x1, y0, y1;
  };
  // False when the box has no cells (not finite, or beyond the reach of 64-bit cell numbers).
  bool Cells(const Point3D& a, const Point3D& b, Range& r) const;
  static uint64_t Key(int64_t x, int64_t y) {
    return (static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(y);
  }
  static int64_t DirectionBin(const Point3D& a, const Point3D& b);
  bool Mark(int slot) {
    if (stamp_[static_cast<size_t>(slot)] == query_) return false;
    stamp_[static_cast<size_t>(slot)] = query_;
    return true;
  }
  template <typename Visit>
  void VisitCell(int64_t x, int64_t y, Visit& visit);

  double h_ = 1.0;  // cell size
  struct Cell {
    int64_t x, y;
    std::vector<int> slots;
  };
  std::unordered_map<uint64_t, std::vector<Cell>> cells_;
  std::vector<int> always_;  // slots that are candidates for every query
  std::unordered_map<int64_t, std::vector<int>> directions_;
  std::vector<int> ids_;    // slot -> caller's id
  std::vector<int> stamp_;  // slot -> last query that visited it
  int query_ = 0;
};

template <typename Visit>
void SegmentIndex::VisitCell(int64_t x, int64_t y, Visit& visit) {
  auto it = cells_.find(Key(x, y));
  if (it == cells_.end()) return;
  for (const Cell& c : it->second)
    if (c.x == x && c.y == y)
      for (int slot : c.slots)
        if (Mark(slot)) visit(ids_[static_cast<size_t>(slot)]);
}

template <typename Visit>
void SegmentIndex::Candidates(const Point3D& p, const Point3D& q, Visit&& visit) {
  if (ids_.empty()) return;
  if (p.x == q.x && p.y == q.y) return;  // zero length: the crossing test finds them parallel
  if (++query_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    query_ = 1;
  }
  Range r;
  if (!Cells(p, q, r)) {
    for (size_t slot = 0; slot < ids_.size(); ++slot) visit(ids_[slot]);
    return;
  }
  for (int slot : always_)
    if (Mark(slot)) visit(ids_[static_cast<size_t>(slot)]);
  if (static_cast<double>(r.x1 - r.x0 + 1) * static_cast<double>(r.y1 - r.y0 + 1) > 4096) {
    // A query far longer than the cells: every kept segment is cheaper than every cell.
    for (size_t slot = 0; slot < ids_.size(); ++slot)
      if (Mark(static_cast<int>(slot))) visit(ids_[slot]);
    return;
  }
  for (int64_t y = r.y0; y <= r.y1; ++y)
    for (int64_t x = r.x0; x <= r.x1; ++x) VisitCell(x, y, visit);
  const int64_t bin = DirectionBin(p, q);
  for (int64_t d = -1; d <= 1; ++d) {
    auto it = directions_.find((bin + d + kDirectionBins) % kDirectionBins);
    if (it == directions_.end()) continue;
    for (int slot : it->second)
      if (Mark(slot)) visit(ids_[static_cast<size_t>(slot)]);
  }
}

}  // namespace vornak
