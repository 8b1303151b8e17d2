// Bucketing of avoid circles by the parameter cells their bounding boxes meet.
#include "surface/hole_index.h"

#include <algorithm>

namespace vornak {

namespace {

// Fewer circles than this are simply tested one by one.
constexpr size_t kMinForCells = 16;
constexpr int kMaxCells = 1024;

}  // namespace

HoleIndex::HoleIndex(const std::vector<Point3D>& holes, bool cull) {
  holes_.reserve(holes.size());
  for (const Point3D& h : holes) {
    // A circle with no positive radius, or with a centre that is not finite, holds no point: the test
    // is false for it whatever the point.
    if (cull && !(h.z > 0.0 && std::isfinite(h.x) && std::isfinite(h.y))) continue;
    holes_.push_back(h);
  }
  Build(cull);
}

HoleIndex HoleIndex::ForPatch(const std::vector<Point3D>& globalHoles, double ou, double ov) {
  std::vector<Point3D> local;
  local.reserve(globalHoles.size());
  for (const Point3D& h : globalHoles) local.push_back({2.0 * (h.x - ou), 2.0 * (h.y - ov), 2.0 * h.z});
  return HoleIndex(local);
}

void HoleIndex::Build(bool cull) {
  cells_ = 0;
  if (!cull || holes_.size() < kMinForCells) return;
  const int g =
      std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(holes_.size())))), 1, kMaxCells);
  auto cell = [g](double x) {
    if (!(x > 0.0)) return 0;
    if (x >= 1.0) return g - 1;
    return std::min(g - 1, static_cast<int>(x * g));
  };
  // The box of each circle, widened beyond every rounding of the test: of du and dv (relative to the
  // coordinates), of the squares and the root (relative to r), and of squares that underflow to zero.
  struct Span {
    int c0, c1, r0, r1;
  };
  std::vector<Span> spans(holes_.size(), Span{0, -1, 0, -1});
  std::vector<uint32_t> count(static_cast<size_t>(g) * g + 1, 0);
  const size_t wideAt = static_cast<size_t>(g) * g / 8 + 1;
  for (size_t i = 0; i < holes_.size(); ++i) {
    const Point3D& h = holes_[i];
    if (!std::isfinite(h.z)) {
      wide_.push_back(static_cast<uint32_t>(i));
      continue;
    }
    const double w = (std::fabs(h.x) + std::fabs(h.y) + h.z) * 1e-12 + 1e-150;
    const double u0 = h.x - h.z - w, u1 = h.x + h.z + w, v0 = h.y - h.z - w, v1 = h.y + h.z + w;
    if (!(u1 >= 0.0 && u0 <= 1.0 && v1 >= 0.0 && v0 <= 1.0)) continue;  // misses the square
    Span s{cell(u0), cell(u1), cell(v0), cell(v1)};
    if (static_cast<size_t>(s.c1 - s.c0 + 1) * static_cast<size_t>(s.r1 - s.r0 + 1) > wideAt) {
      wide_.push_back(static_cast<uint32_t>(i));
      continue;
    }
    spans[i] = s;
    for (int r = s.r0; r <= s.r1; ++r)
      for (int c = s.c0; c <= s.c1; ++c) ++count[static_cast<size_t>(r) * g + c + 1];
  }
  for (size_t k = 1; k < count.size(); ++k) count[k] += count[k - 1];
  start_ = count;
  members_.resize(count.back());
  for (size_t i = 0; i < holes_.size(); ++i) {
    const Span& s = spans[i];
    for (int r = s.r0; r <= s.r1; ++r)
      for (int c = s.c0; c <= s.c1; ++c)
        members_[count[static_cast<size_t>(r) * g + c]++] = static_cast<uint32_t>(i);
  }
  cells_ = g;
}

bool HoleIndex::Contains(double u, double v) const {
  if (cells_ == 0 || !(u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0)) {
    for (const Point3D& h : holes_)
      if (Inside(h, u, v)) return true;
    return false;
  }
  for (uint32_t i : wide_)
    if (Inside(holes_[i], u, v)) return true;
  const int g = cells_;
  const int c = std::min(g - 1, static_cast<int>(u * g));
  const int r = std::min(g - 1, static_cast<int>(v * g));
  const size_t k = static_cast<size_t>(r) * g + c;
  for (uint32_t m = start_[k]; m < start_[k + 1]; ++m)
    if (Inside(holes_[members_[m]], u, v)) return true;
  return false;
}

}  // namespace vornak
