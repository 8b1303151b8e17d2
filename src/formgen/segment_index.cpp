// The grid and direction bins behind the growth generator's crossing tests.
#include "formgen/segment_index.h"

#include <cmath>

namespace vornak {

namespace {

constexpr double kLo = -0.5;
constexpr double kSpan = 2.0;
// Boxes are widened by this much. SegmentsCross can only report a crossing for boxes further apart
// than about 1e-14 / sin(angle between the segments) (in the grid's extent); with the direction bins
// that is below 4e-9.
constexpr double kMargin = 1e-6;
constexpr int kMaxCellsPerSide = 1024;
constexpr int kMaxCellsPerSegment = 64;
constexpr double kPi = 3.141592653589793;

}  // namespace

SegmentIndex::SegmentIndex(double cell) {
  double n = (std::isfinite(cell) && cell > 0.0) ? std::ceil(kSpan / cell) : 64.0;
  n_ = static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxCellsPerSide)));
  h_ = kSpan / n_;
  cells_.resize(static_cast<size_t>(n_) * static_cast<size_t>(n_));
}

void SegmentIndex::Clear() {
  for (int c : touched_) cells_[static_cast<size_t>(c)].clear();
  touched_.clear();
  always_.clear();
  directions_.clear();
  ids_.clear();
  stamp_.clear();
  query_ = 0;
}

bool SegmentIndex::Inside(const Point3D& a, const Point3D& b) {
  auto in = [](double v) { return v >= kLo + kMargin && v <= kLo + kSpan - kMargin; };
  return in(a.x) && in(a.y) && in(b.x) && in(b.y);  // false for NaN and infinities
}

void SegmentIndex::CellRange(const Point3D& a, const Point3D& b, double margin, int& x0, int& x1, int& y0,
                             int& y1) const {
  auto cell = [this](double v) {
    int c = static_cast<int>(std::floor((v - kLo) / h_));
    return std::clamp(c, 0, n_ - 1);
  };
  x0 = cell(std::min(a.x, b.x) - margin);
  x1 = cell(std::max(a.x, b.x) + margin);
  y0 = cell(std::min(a.y, b.y) - margin);
  y1 = cell(std::max(a.y, b.y) + margin);
}

int64_t SegmentIndex::DirectionBin(const Point3D& a, const Point3D& b) {
  double phi = std::atan2(b.y - a.y, b.x - a.x);
  if (phi < 0.0) phi += kPi;
  const double w = kPi / static_cast<double>(kDirectionBins);
  int64_t bin = static_cast<int64_t>(std::floor(phi / w));
  return std::clamp<int64_t>(bin, 0, kDirectionBins - 1);
}

void SegmentIndex::Insert(int id, const Point3D& a, const Point3D& b) {
  if (a.x == b.x && a.y == b.y) return;
  const int slot = static_cast<int>(ids_.size());
  ids_.push_back(id);
  stamp_.push_back(0);
  if (!Inside(a, b)) {
    always_.push_back(slot);
    return;
  }
  int x0, x1, y0, y1;
  CellRange(a, b, kMargin, x0, x1, y0, y1);
  if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerSegment) {
    always_.push_back(slot);
    return;
  }
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      std::vector<int>& c = cells_[static_cast<size_t>(x + y * n_)];
      if (c.empty()) touched_.push_back(x + y * n_);
      c.push_back(slot);
    }
  directions_[DirectionBin(a, b)].push_back(slot);
}

}  // namespace vornak
