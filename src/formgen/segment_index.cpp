// The grid and direction bins behind the growth generator's crossing tests.
#include "formgen/segment_index.h"

#include <cmath>

namespace vornak {

namespace {

constexpr double kOrigin = -0.5;
constexpr double kDenseSpan = 2.0;
constexpr int64_t kMaxDenseCellsPerSide = 1024;
// Boxes are widened by this much times (1 + length) on each side: far beyond the 1e-15 (|ab| + |cd|) /
// 1.9e-6 that the crossing test's rounding can bridge between segments of different direction bins.
constexpr double kMargin = 1e-6;
constexpr double kMaxCellsPerSegment = 64;

}  // namespace

SegmentIndex::SegmentIndex(double cell) {
  h_ = (std::isfinite(cell) && cell > 0.0) ? cell : 1.0 / 32;
  const double n = std::ceil(kDenseSpan / h_);
  n_ = n >= static_cast<double>(kMaxDenseCellsPerSide) ? kMaxDenseCellsPerSide
                                                       : std::max<int64_t>(1, int64_t(n));
  dense_.resize(static_cast<size_t>(n_ * n_));
}

void SegmentIndex::Clear() {
  for (int64_t c : touched_) dense_[static_cast<size_t>(c)].clear();
  touched_.clear();
  far_.clear();
  always_.clear();
  if (++binStamp_ == 0) {
    std::fill(binStamps_.begin(), binStamps_.end(), 0);
    binStamp_ = 1;
  }
  binsUsed_ = 0;
  nextInBin_.clear();
  ids_.clear();
  stamp_.clear();
  query_ = 0;
}

bool SegmentIndex::Cells(const Point3D& a, const Point3D& b, Range& r) const {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double m = kMargin * (1.0 + std::sqrt(dx * dx + dy * dy));
  const double c[4] = {std::floor((std::min(a.x, b.x) - m - kOrigin) / h_),
                       std::floor((std::max(a.x, b.x) + m - kOrigin) / h_),
                       std::floor((std::min(a.y, b.y) - m - kOrigin) / h_),
                       std::floor((std::max(a.y, b.y) + m - kOrigin) / h_)};
  for (double v : c)
    if (!(std::fabs(v) < 1e15)) return false;  // also false for NaN
  r = {static_cast<int64_t>(c[0]), static_cast<int64_t>(c[1]), static_cast<int64_t>(c[2]),
       static_cast<int64_t>(c[3])};
  return true;
}

std::vector<int>* SegmentIndex::Cell(int64_t x, int64_t y, bool create) {
  if (x >= 0 && x < n_ && y >= 0 && y < n_) {
    const int64_t k = x + y * n_;
    std::vector<int>& c = dense_[static_cast<size_t>(k)];
    if (create && c.empty()) touched_.push_back(k);
    return &c;
  }
  if (create) return &far_[{x, y}];
  auto it = far_.find({x, y});
  return it == far_.end() ? nullptr : &it->second;
}

int64_t SegmentIndex::DirectionBin(const Point3D& a, const Point3D& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  if (dy < 0 || (dy == 0 && dx < 0)) {  // the same line either way round
    dx = -dx;
    dy = -dy;
  }
  const double p = 1.0 - dx / (std::fabs(dx) + dy);  // 0 along +x, 1 along +y, towards 2 along -x
  const int64_t bin = static_cast<int64_t>(std::floor(p * (static_cast<double>(kDirectionBins) / 2)));
  return std::clamp<int64_t>(bin, 0, kDirectionBins - 1);
}

int* SegmentIndex::BinHead(int64_t bin, bool create) {
  if (create && 2 * (binsUsed_ + 1) > binKeys_.size()) {
    // Grow to keep the table at most half full, moving the entries of the current use.
    std::vector<int64_t> keys(std::max<size_t>(64, 2 * binKeys_.size()));
    std::vector<int> heads(keys.size());
    std::vector<uint32_t> stamps(keys.size(), 0);
    const size_t mask = keys.size() - 1;
    for (size_t i = 0; i < binKeys_.size(); ++i) {
      if (binStamps_[i] != binStamp_) continue;
      size_t k = static_cast<size_t>(static_cast<uint64_t>(binKeys_[i]) * 0x9E3779B97F4A7C15ull >> 20) & mask;
      while (stamps[k] == binStamp_) k = (k + 1) & mask;
      keys[k] = binKeys_[i];
      heads[k] = binHeads_[i];
      stamps[k] = binStamp_;
    }
    binKeys_.swap(keys);
    binHeads_.swap(heads);
    binStamps_.swap(stamps);
  }
  if (binKeys_.empty()) return nullptr;
  const size_t mask = binKeys_.size() - 1;
  size_t k = static_cast<size_t>(static_cast<uint64_t>(bin) * 0x9E3779B97F4A7C15ull >> 20) & mask;
  while (binStamps_[k] == binStamp_) {
    if (binKeys_[k] == bin) return &binHeads_[k];
    k = (k + 1) & mask;
  }
  if (!create) return nullptr;
  binKeys_[k] = bin;
  binHeads_[k] = -1;
  binStamps_[k] = binStamp_;
  ++binsUsed_;
  return &binHeads_[k];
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
    for (int64_t x = r.x0; x <= r.x1; ++x) Cell(x, y, true)->push_back(slot);
  nextInBin_.resize(ids_.size(), -1);
  int* head = BinHead(DirectionBin(a, b), true);
  nextInBin_[static_cast<size_t>(slot)] = *head;
  *head = slot;
}

}  // namespace vornak
