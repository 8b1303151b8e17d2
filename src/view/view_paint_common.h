// Pieces shared by the surface and network layers of the paint: lights, colour limits, the depth sort.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/point3d.h"
#include "surface/facet.h"
#include "view/dorvel_view.h"

namespace vornak {

struct Lighting {
  Point3D l1, l2, v, h;
};

inline Lighting MakeLighting(const Point3D& eye, const Point3D& target) {
  Lighting l;
  l.l1 = Normalise({-1, -1, 1});
  l.l2 = Normalise({1, 1, -1});
  l.v = Normalise(eye - target);
  l.h = Normalise((l.l1 + l.v) * 0.5);
  return l;
}

// trunc(min(value, 255)), at least `low`; a non-finite value gives `low`.
inline uint8_t ShadeComponent(double value, int low) {
  if (!(value == value)) return static_cast<uint8_t>(low);
  double t = std::trunc(std::min(value, 255.0));
  if (t < low) t = low;
  return static_cast<uint8_t>(t);
}

// A depth that sorts: NaN goes last (nearest), so the order stays a strict weak ordering.
inline double DepthKey(double w) { return w == w ? w : -HUGE_VAL; }

// An unsigned key that orders depths farthest first: larger depth, smaller key. -0 and +0 are one depth.
inline uint64_t FarthestFirstKey(double depth) {
  uint64_t u = std::bit_cast<uint64_t>(depth + 0.0);
  u = (u >> 63) ? ~u : (u | (uint64_t{1} << 63));
  return ~u;
}

// Farthest first (larger depth first) over records with a `depth` (a DepthKey) and their list `index`,
// given in list order; equal depths keep list order, so the picture does not depend on the sort. Large
// lists go through a stable radix sort on the depth's bits: the same order as comparing, in a few passes.
template <typename Record>
void SortFarthestFirst(std::vector<Record>& records, std::vector<Record>& scratch) {
  const size_t n = records.size();
  if (n < 4096) {
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
      return a.depth > b.depth || (a.depth == b.depth && a.index < b.index);
    });
    return;
  }
  constexpr int kBits = 11, kPasses = 6;  // 66 bits cover the key
  constexpr size_t kBuckets = size_t{1} << kBits;
  std::vector<uint32_t> counts(kBuckets * kPasses, 0);
  for (const Record& r : records) {
    const uint64_t key = FarthestFirstKey(r.depth);
    for (int p = 0; p < kPasses; ++p)
      ++counts[static_cast<size_t>(p) * kBuckets + ((key >> (p * kBits)) & (kBuckets - 1))];
  }
  scratch.resize(n);
  for (int p = 0; p < kPasses; ++p) {
    uint32_t* c = counts.data() + static_cast<size_t>(p) * kBuckets;
    const uint64_t first = (FarthestFirstKey(records[0].depth) >> (p * kBits)) & (kBuckets - 1);
    if (c[first] == n) continue;  // every key has this digit
    uint32_t sum = 0;
    for (size_t b = 0; b < kBuckets; ++b) {
      const uint32_t k = c[b];
      c[b] = sum;
      sum += k;
    }
    for (const Record& r : records)
      scratch[c[(FarthestFirstKey(r.depth) >> (p * kBits)) & (kBuckets - 1)]++] = r;
    records.swap(scratch);
  }
}

// Project and ViewToScreen of the view, inlined for the one projection the view sets itself
// (kProjectionParallel), so the large layers need no call per vertex. Same formulas, same bits (a test holds
// them together).
class FastProjector {
 public:
  explicit FastProjector(const CDorvelView& view)
      : view_(view), m_(view.rotation), fast_(view.projectionMode == kProjectionParallel) {}

  Point3D Project(const Point3D& p) const {
    if (!fast_) return view_.Project(p);
    return {p.x * m_[0] - p.y * m_[1] + p.z * m_[2], -p.x * m_[3] + p.y * m_[4] + p.z * m_[5],
            p.x * m_[6] + p.y * m_[7] + p.z * m_[8]};
  }
  bool Pixel(const Point3D& model, CanvasPoint& out) const {
    if (!fast_) return view_.PixelOf(model, out);
    double u = model.x * m_[0] - model.y * m_[1] + model.z * m_[2];
    double v = -model.x * m_[3] + model.y * m_[4] + model.z * m_[5];
    if (!std::isfinite(u) || !std::isfinite(v)) return false;
    out = {view_.clientRect.left + ToPixel((u - view_.windowMinX) * view_.scale),
           view_.clientRect.bottom + ToPixel((view_.windowMinY - v) * view_.scale)};
    return true;
  }

 private:
  static int ToPixel(double value) {
    constexpr double kLimit = 134217728.0;  // 2^27, as ViewToScreen clamps
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::clamp(std::trunc(value), -kLimit, kLimit));
  }
  const CDorvelView& view_;
  const std::array<double, 9>& m_;
  bool fast_;
};

// A hint to fetch memory that is about to be read; nothing where the compiler has no such hint.
inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

}  // namespace vornak
