// SegmentIndex: finds, without comparing every pair, the segments a crossing test could report as
// crossing a given segment in the (u, v) plane.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "common/point3d.h"

namespace vornak {

// Segments are kept in a uniform grid by their bounding boxes widened by a margin, and in bins by
// direction. For SegmentsCross to report a crossing (result 1) the two boxes must lie within its
// rounding error of each other, about 1e-15 (|ab| + |cd|) / sin(angle between them); the margin
// covers that except for nearly parallel segments, which the direction bins supply. Cells over
// [-0.5, 1.5]^2, where the generator works, are a dense array; cells beyond it are hashed. Very long
// and non-finite segments are candidates for every query. Zero-length segments never cross and are
// not kept.
class SegmentIndex {
 public:
  // cell: the wanted cell size, about the length of a typical segment.
  explicit SegmentIndex(double cell);

  // Forgets every segment; the storage is kept for the next use.
  void Clear();
  void Insert(int id, const Point3D& a, const Point3D& b);
  // Calls visit(id) once for each kept segment that could cross p-q; no other can (result 1).
  template <typename Visit>
  void Candidates(const Point3D& p, const Point3D& q, Visit&& visit);

 private:
  // Directions modulo pi as a pseudo-angle in [0, 2) (monotone, at most as steep as the angle), in
  // equal bins: two segments in bins that are not neighbours differ in direction by at least
  // 2 / kDirectionBins (1.9e-6) radians.
  static constexpr int64_t kDirectionBins = int64_t{1} << 20;

  struct Range {
    int64_t x0, x1, y0, y1;
  };
  // False when the box has no cells (not finite, or beyond the reach of 64-bit cell numbers).
  bool Cells(const Point3D& a, const Point3D& b, Range& r) const;
  std::vector<int>* Cell(int64_t x, int64_t y, bool create);
  static int64_t DirectionBin(const Point3D& a, const Point3D& b);
  bool Mark(int slot) {
    if (stamp_[static_cast<size_t>(slot)] == query_) return false;
    stamp_[static_cast<size_t>(slot)] = query_;
    return true;
  }

  double h_ = 1.0;  // cell size; cell (0, 0) starts at (-0.5, -0.5)
  int64_t n_ = 1;   // dense cells per side
  std::vector<std::vector<int>> dense_;
  std::vector<int64_t> touched_;  // dense cells holding slots
  struct FarKeyHash {
    size_t operator()(const std::pair<int64_t, int64_t>& k) const {
      return static_cast<size_t>(static_cast<uint64_t>(k.first) * 0x9E3779B97F4A7C15ull ^
                                 static_cast<uint64_t>(k.second));
    }
  };
  std::unordered_map<std::pair<int64_t, int64_t>, std::vector<int>, FarKeyHash> far_;
  std::vector<int> always_;  // slots that are candidates for every query
  // Direction bins: an open-addressing table from bin to the first slot of its list (linked through
  // nextInBin_); entries of older uses are told apart by their stamp, so Clear costs nothing here.
  int* BinHead(int64_t bin, bool create);
  std::vector<int64_t> binKeys_;
  std::vector<int> binHeads_;
  std::vector<uint32_t> binStamps_;
  uint32_t binStamp_ = 1;
  size_t binsUsed_ = 0;
  std::vector<int> nextInBin_;  // slot -> next slot of the same bin, -1 at the end
  std::vector<int> ids_;        // slot -> caller's id
  std::vector<int> stamp_;      // slot -> last query that visited it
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
  Range r;
  if (!Cells(p, q, r) || static_cast<double>(r.x1 - r.x0 + 1) * static_cast<double>(r.y1 - r.y0 + 1) > 4096) {
    // Not finite, or far longer than the cells: every kept segment is cheaper than every cell.
    for (size_t slot = 0; slot < ids_.size(); ++slot) visit(ids_[slot]);
    return;
  }
  for (int slot : always_)
    if (Mark(slot)) visit(ids_[static_cast<size_t>(slot)]);
  for (int64_t y = r.y0; y <= r.y1; ++y)
    for (int64_t x = r.x0; x <= r.x1; ++x)
      if (const std::vector<int>* c = Cell(x, y, false))
        for (int slot : *c)
          if (Mark(slot)) visit(ids_[static_cast<size_t>(slot)]);
  if (binsUsed_ == 0) return;
  const int64_t bin = DirectionBin(p, q);
  for (int64_t d = -1; d <= 1; ++d) {
    const int* head = BinHead((bin + d + kDirectionBins) % kDirectionBins, false);
    for (int slot = head ? *head : -1; slot >= 0; slot = nextInBin_[static_cast<size_t>(slot)])
      if (Mark(slot)) visit(ids_[static_cast<size_t>(slot)]);
  }
}

}  // namespace vornak
