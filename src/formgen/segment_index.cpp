// The hash grid and direction bins behind the growth generator's crossing tests.
#include "formgen/segment_index.h"

#include <cmath>

namespace vornak {

namespace {

// Boxes are widened by this much times (1 + length) on each side: far beyond the 1e-15 (|ab| + |cd|) /
// 3e-6 that the crossing test's rounding can bridge between segments of different direction bins.
constexpr double kMargin = 1e-6;
constexpr double kMaxCellsPerSegment = 64;
constexpr double kPi = 3.141592653589793;

}  // namespace

SegmentIndex::SegmentIndex(double cell) { h_ = (std::isfinite(cell) && cell > 0.0) ? cell : 1.0 / 32; }

void SegmentIndex::Clear() {
  cells_.clear();
  always_.clear();
  directions_.clear();
  ids_.clear();
  stamp_.clear();
  query_ = 0;
}

bool SegmentIndex::Cells(const Point3D& a, const Point3D& b, Range& r) const {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double m = kMargin * (1.0 + std::sqrt(dx * dx + dy * dy));
  const double c[4] = {std::floor((std::min(a.x, b.x) - m) / h_), std::floor((std::max(a.x, b.x) + m) / h_),
                       std::floor((std::min(a.y, b.y) - m) / h_), std::floor((std::max(a.y, b.y) + m) / h_)};
  for (double v : c)
    if (!(std::fabs(v) < 1e15)) return false;  // also false for NaN
  r = {static_cast<int64_t>(c[0]), static_cast<int64_t>(c[1]), static_cast<int64_t>(c[2]),
       static_cast<int64_t>(c[3])};
  return true;
}

int64_t SegmentIndex::DirectionBin(const Point3D& a, const Point3D& b) {
  double phi = std::atan2(b.y - a.y, b.x - a.x);
  if (phi < 0.0) phi += kPi;
  const double w = kPi / static_cast<double>(kDirectionBins);
  const int64_t bin = static_cast<int64_t>(std::floor(phi / w));
  return std::clamp<int64_t>(bin, 0, kDirectionBins - 1);
}

void SegmentIndex::Insert(int id, const Point3D& a, const Point3D& b) {
  if (a.x == b.x && a.y == b.y) return;
  const int slot = static_cast<int>(ids_.size());
  ids_.push_back(id);
  stamp_.push_back(0);
  Range r;
  if (!Cells(a, b, r) ||
      static_cast<double>(r.x1 - r.x0 + 1) * static_cast<double>(r.y1 - r.y0 + 1) > kMaxCellsPerSegment) {
    always_.push_back(slot);
    return;
  }
  for (int64_t y = r.y0; y <= r.y1; ++y)
    for (int64_t x = r.x0; x <= r.x1; ++x) {
      std::vector<Cell>& bucket = cells_[Key(x, y)];
      Cell* cell = nullptr;
      for (Cell& c : bucket)
        if (c.x == x && c.y == y) cell = &c;
      if (!cell) {
        bucket.push_back({x, y, {}});
        cell = &bucket.back();
      }
      cell->slots.push_back(slot);
    }
  directions_[DirectionBin(a, b)].push_back(slot);
}

}  // namespace vornak
