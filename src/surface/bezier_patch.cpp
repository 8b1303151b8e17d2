// Bernstein evaluation, tessellation with hole cut-outs and random sampling of one patch.
#include "surface/bezier_patch.h"

#include <cmath>

#include "common/random.h"

namespace vornak {

namespace {

// Small fixed buffers cover every degree the program uses; larger ones fall back to the heap.
class WeightBuffer {
 public:
  // data_ starts out pointing at this object's own inline_ array and moves to the heap only above
  // 32 entries, so an object has to stay where it was constructed. The entries begin
  // uninitialised; BernsteinWeights fills them before they are read.
  explicit WeightBuffer(int n) {
    if (n > kInline) {
      heap_.resize(static_cast<size_t>(n));
      data_ = heap_.data();
    }
  }
  double* data() { return data_; }

 private:
  static constexpr int kInline = 32;
  double inline_[kInline];
  std::vector<double> heap_;
  double* data_ = inline_;
};

// 12! = 479001600 still fits a 32-bit int and 13! does not, hence the n <= 12 branch in
// BinomialCoefficient.
int Factorial32(int n) {
  int f = 1;
  for (int k = 2; k <= n; ++k) f *= k;
  return f;
}

// Random draws are rejected inside holes; a hole list that covers every draw would otherwise loop forever.
constexpr int kMaxConsecutiveRejections = 1 << 20;

// A pair inside a hole is dropped and both coordinates are drawn again, so holes change how far
// the shared generator advances. The result falls below count when the rejection limit ends the
// loop. A null hole list gives an empty index, which contains no point.
template <typename Accept>
int SampleParameters(int count, const std::vector<Point3D>* holes, Accept accept) {
  int accepted = 0;
  int rejected = 0;
  RandomGenerator& random = SharedRandom();
  const HoleIndex index = holes ? HoleIndex(*holes) : HoleIndex();
  while (accepted < count) {
    double u = random.Draw() / 32767.0;
    double v = random.Draw() / 32767.0;
    if (index.Contains(u, v)) {
      if (++rejected >= kMaxConsecutiveRejections) break;
      continue;
    }
    // Only an unbroken run of rejections counts towards the limit, not their total over a long
    // request.
    rejected = 0;
    accept(u, v);
    ++accepted;
  }
  return accepted;
}

}  // namespace

int BinomialCoefficient(int n, int i) {
  if (i < 0 || i > n) return 0;
  if (n <= 12) return Factorial32(n) / (Factorial32(i) * Factorial32(n - i));
  long long c = 1;
  // After step k, c is the coefficient (n - i + k) over k, so each division is exact. For n = 13
  // and i = 2 it becomes 12, then 12 * 13 / 2 = 78.
  for (int k = 1; k <= i; ++k) c = c * (n - i + k) / k;
  return static_cast<int>(c);
}

// out needs room for n + 1 values. std::pow(0, 0) is 1, so t = 0 gives 1, 0, ..., 0; n = 3 with t
// = 0.5 gives 0.125, 0.375, 0.375, 0.125.
void BernsteinWeights(int n, double t, double* out) {
  for (int i = 0; i <= n; ++i) {
    double coef = BinomialCoefficient(n, i);
    out[i] = (coef * std::pow(1.0 - t, n - i)) * std::pow(t, i);
  }
}

Point3D EvaluateControlGrid(const Point3D* base, int rowStride, int nu, int nv, double u, double v) {
  if (nu < 1 || nv < 1) return {};
  WeightBuffer bu(nu);
  WeightBuffer bv(nv);
  BernsteinWeights(nu - 1, u, bu.data());
  BernsteinWeights(nv - 1, v, bv.data());
  Point3D result{0.0, 0.0, 0.0};
  for (int j = 0; j < nv; ++j) {
    // A stride larger than nu lets one patch be evaluated in place inside a wider net, without
    // copying its points.
    const Point3D* row = base + static_cast<ptrdiff_t>(j) * rowStride;
    double rx = 0.0, ry = 0.0, rz = 0.0;
    for (int i = 0; i < nu; ++i) {
      rx = rx + bu.data()[i] * row[i].x;
      ry = ry + bu.data()[i] * row[i].y;
      rz = rz + bu.data()[i] * row[i].z;
    }
    result.x = result.x + bv.data()[j] * rx;
    result.y = result.y + bv.data()[j] * ry;
    result.z = result.z + bv.data()[j] * rz;
  }
  return result;
}

CBezierPatch::CBezierPatch(int du, int dv) : nu(du + 1), nv(dv + 1) {
  // With a degree below zero the points stay empty, and Evaluate and Tessellate then return an
  // empty result instead of indexing.
  if (nu > 0 && nv > 0) points.resize(static_cast<size_t>(nu) * static_cast<size_t>(nv));
}

Point3D CBezierPatch::Evaluate(double u, double v) const {
  // nu, nv and points are public and can be changed separately, so their agreement is checked
  // again on each call.
  if (nu < 1 || nv < 1 || points.size() != static_cast<size_t>(nu) * static_cast<size_t>(nv)) return {};
  return EvaluateControlGrid(points.data(), nu, nu, nv, u, v);
}

int CBezierPatch::Tessellate(int samples, const std::vector<Point3D>* holes) {
  // Moving the old facets out lets them serve as the recycling stock; those left over are
  // destroyed when this call returns, so pointers to earlier facets must not be kept.
  std::vector<std::unique_ptr<CFacet>> old = std::move(facets);
  facets.clear();
  return Tessellate(samples, holes, old);
}

int CBezierPatch::Tessellate(int samples, const std::vector<Point3D>* holes,
                             std::vector<std::unique_ptr<CFacet>>& recycle) {
  return Tessellate(samples, holes ? HoleIndex(*holes) : HoleIndex(), recycle);
}

int CBezierPatch::Tessellate(int samples, const HoleIndex& holes,
                             std::vector<std::unique_ptr<CFacet>>& recycle) {
  // The patch's own facets join the stock before the arguments are checked, so a call that returns
  // 0 leaves facets empty and the objects with the caller.
  for (auto& f : facets) recycle.push_back(std::move(f));
  facets.clear();
  int k = samples - 1;
  if (k < 1 || nu < 1 || nv < 1 || points.size() != static_cast<size_t>(nu) * static_cast<size_t>(nv))
    return 0;
  double h = 1.0 / k;
  const size_t n = static_cast<size_t>(k);

  // Every distinct parameter value is evaluated once; the operations are those of Evaluate, in its order,
  // so each point carries the same bits as Evaluate(u, v) at that parameter pair.
  std::vector<double> grid(n + 1), mid(n);
  // samples counts points per side, k the cells between them: samples = 3 gives k = 2, grid 0,
  // 0.5, 1 and mid 0.25, 0.75.
  for (size_t c = 0; c <= n; ++c) grid[c] = static_cast<double>(c) * h;
  for (size_t c = 0; c < n; ++c) mid[c] = (grid[c] + grid[c + 1]) / 2;

  // Row sums R[j](u) for each u value: the inner loop of the evaluation, shared by all v.
  const size_t nvs = static_cast<size_t>(nv);
  std::vector<double> bu(static_cast<size_t>(nu)), bv(nvs);
  auto rowSums = [&](const std::vector<double>& us) {
    std::vector<Point3D> sums(us.size() * nvs);
    for (size_t a = 0; a < us.size(); ++a) {
      BernsteinWeights(nu - 1, us[a], bu.data());
      for (int j = 0; j < nv; ++j) {
        double rx = 0.0, ry = 0.0, rz = 0.0;
        for (int i = 0; i < nu; ++i) {
          const Point3D& p = Point(i, j);
          rx = rx + bu[static_cast<size_t>(i)] * p.x;
          ry = ry + bu[static_cast<size_t>(i)] * p.y;
          rz = rz + bu[static_cast<size_t>(i)] * p.z;
        }
        sums[a * nvs + static_cast<size_t>(j)] = {rx, ry, rz};
      }
    }
    return sums;
  };
  const std::vector<Point3D> gridSums = rowSums(grid);
  const std::vector<Point3D> midSums = rowSums(mid);

  // Surface points for every (u value, v value) pair of one family: u fastest.
  auto surfacePoints = [&](const std::vector<double>& vs, const std::vector<Point3D>& sums, size_t countU) {
    std::vector<Point3D> pts(vs.size() * countU);
    for (size_t b = 0; b < vs.size(); ++b) {
      // The v weights are computed once per row and reused for its countU points; bv is scratch
      // that the next row overwrites.
      BernsteinWeights(nv - 1, vs[b], bv.data());
      for (size_t a = 0; a < countU; ++a) {
        const Point3D* r = &sums[a * nvs];
        Point3D s{0.0, 0.0, 0.0};
        for (size_t j = 0; j < nvs; ++j) {
          s.x = s.x + bv[j] * r[j].x;
          s.y = s.y + bv[j] * r[j].y;
          s.z = s.z + bv[j] * r[j].z;
        }
        pts[b * countU + a] = s;
      }
    }
    return pts;
  };
  const std::vector<Point3D> corners = surfacePoints(grid, gridSums, n + 1);  // (c, r) at r * (n + 1) + c
  const std::vector<Point3D> centres = surfacePoints(mid, midSums, n);        // (c, r) at r * n + c

  std::vector<char> cornerHole((n + 1) * (n + 1), 0), centreHole(n * n, 0);
  if (!holes.empty()) {
    for (size_t r = 0; r <= n; ++r)
      for (size_t c = 0; c <= n; ++c) cornerHole[r * (n + 1) + c] = holes.Contains(grid[c], grid[r]);
    for (size_t r = 0; r < n; ++r)
      for (size_t c = 0; c < n; ++c) centreHole[r * n + c] = holes.Contains(mid[c], mid[r]);
  }

  facets.reserve(4 * n * n);
  auto emit = [&](const Point3D& first, const Point3D& second, const Point3D& centre) {
    // The first corner is repeated to close the polygon, so a triangle is stored with a count of
    // 4.
    const Point3D v[4] = {first, second, centre, first};
    if (!recycle.empty()) {
      facets.push_back(std::move(recycle.back()));
      recycle.pop_back();
      facets.back()->Assign(4, v);
    } else {
      facets.push_back(std::make_unique<CFacet>(4, v));
    }
  };
  for (size_t r = 0; r < n; ++r) {
    for (size_t c = 0; c < n; ++c) {
      // A, B, D, E run around the cell: for n = 2, r = 0, c = 1 they are corners 1, 2, 5 and 4.
      size_t ia = r * (n + 1) + c, ib = ia + 1, ie = ia + (n + 1), id = ie + 1;
      const Point3D &A = corners[ia], &B = corners[ib], &D = corners[id], &E = corners[ie];
      const Point3D& M = centres[r * n + c];
      bool hA = cornerHole[ia], hB = cornerHole[ib], hD = cornerHole[id], hE = cornerHole[ie];
      bool hM = centreHole[r * n + c];
      // A covered centre removes the whole cell, because its four triangles share it; a covered
      // corner removes just the two that touch it.
      if (hM) continue;
      // All four keep the same turning direction, so on a flat patch with x along u and y along v
      // their normals point to +z.
      if (!hA && !hB) emit(A, B, M);
      if (!hB && !hD) emit(B, D, M);
      if (!hD && !hE) emit(D, E, M);
      if (!hE && !hA) emit(E, A, M);
    }
  }
  return static_cast<int>(facets.size());
}

int CBezierPatch::RandomSurfacePoints(int count, const std::vector<Point3D>* holes,
                                      std::vector<Point3D>& out) const {
  out.clear();
  SampleParameters(count, holes, [&](double u, double v) { out.push_back(Evaluate(u, v)); });
  return static_cast<int>(out.size());
}

int CBezierPatch::RandomParameterPoints(int count, const std::vector<Point3D>* holes,
                                        std::vector<Point3D>& out) const {
  out.clear();
  SampleParameters(count, holes, [&](double u, double v) { out.push_back({u, v, 0.0}); });
  return static_cast<int>(out.size());
}

}  // namespace vornak
