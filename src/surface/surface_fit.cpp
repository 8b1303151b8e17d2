// The surface fit: one dense normal-equation solve over the control net (at most a few hundred points).
#include "surface/surface_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace vornak {
namespace {

constexpr double kFairing = 1e-3;

// The control points and weights of the surface at global (u, v), as PointAt combines them.
int Basis(const CSurfaceMesh& s, double u, double v, int* index, double* weight) {
  const bool right = u >= 0.5, upper = v >= 0.5;
  const double lu = right ? 2 * (u - 0.5) : 2 * u, lv = upper ? 2 * (v - 0.5) : 2 * v;
  const int ku = right ? 1 : 0, kv = upper ? 1 : 0;
  double bu[16], bv[16];
  BernsteinWeights(s.nu - 1, lu, bu);
  BernsteinWeights(s.nv - 1, lv, bv);
  const int cols = s.Cols();
  int k = 0;
  for (int j = 0; j < s.nv; ++j)
    for (int i = 0; i < s.nu; ++i) {
      index[k] = ku * (s.nu - 1) + i + (kv * (s.nv - 1) + j) * cols;
      weight[k++] = bu[i] * bv[j];
    }
  return k;
}

bool Usable(const CSurfaceMesh& s) {
  return s.patchesU == 2 && s.patchesV == 2 && s.nu >= 2 && s.nv >= 2 && s.nu <= 16 && s.nv <= 16 &&
         s.net.size() == static_cast<size_t>(s.Cols() * s.Rows());
}

double Dist2(const Point3D& a, const Point3D& b) {
  const Point3D d = a - b;
  return Dot(d, d);
}

// Gauss-Newton on the distance with differences (steps inside the unit square), then a compass search
// that finishes where the surface is degenerate (poles, coincident control points).
Point3D Refine(const CSurfaceMesh& surface, const Point3D& p, double u, double v, double firstStep) {
  for (int it = 0; it < 20; ++it) {
    const double h = 1e-6;
    const Point3D s0 = surface.PointAt(u, v);
    const double us = u + h <= 1 ? h : -h, vs = v + h <= 1 ? h : -h;
    const Point3D su = (surface.PointAt(u + us, v) - s0) * (1 / us);
    const Point3D sv = (surface.PointAt(u, v + vs) - s0) * (1 / vs);
    const Point3D r = p - s0;
    const double a = Dot(su, su), b = Dot(su, sv), c = Dot(sv, sv);
    const double ru = Dot(su, r), rv = Dot(sv, r);
    const double det = a * c - b * b;
    if (!(std::fabs(det) > 1e-300)) break;
    const double du = (c * ru - b * rv) / det, dv = (a * rv - b * ru) / det;
    const double nu = std::clamp(u + du, 0.0, 1.0), nv = std::clamp(v + dv, 0.0, 1.0);
    if (!(Dist2(surface.PointAt(nu, nv), p) < Dist2(s0, p))) break;
    u = nu;
    v = nv;
    if (std::fabs(du) < 1e-12 && std::fabs(dv) < 1e-12) break;
  }
  double d = Dist2(surface.PointAt(u, v), p);
  for (double step = firstStep; step > 1e-10;) {
    bool better = false;
    for (int dir = 0; dir < 8; ++dir) {
      static const int du[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dv[8] = {0, 0, 1, -1, 1, -1, 1, -1};
      const double tu = std::clamp(u + du[dir] * step, 0.0, 1.0),
                   tv = std::clamp(v + dv[dir] * step, 0.0, 1.0);
      const double td = Dist2(surface.PointAt(tu, tv), p);
      if (td < d) {
        d = td;
        u = tu;
        v = tv;
        better = true;
      }
    }
    if (!better) step *= 0.25;
  }
  return {u, v, std::sqrt(d)};
}

}  // namespace

std::vector<Point3D> ClosestParameters(const CSurfaceMesh& surface, const std::vector<Point3D>& points,
                                       const std::vector<Point3D>* guesses) {
  std::vector<Point3D> out(points.size());
  if (!Usable(surface)) return out;
  constexpr int g = 40;
  std::vector<Point3D> samples;
  samples.reserve((g + 1) * (g + 1));
  for (int j = 0; j <= g; ++j)
    for (int i = 0; i <= g; ++i) samples.push_back(surface.PointAt(double(i) / g, double(j) / g));
  for (size_t k = 0; k < points.size(); ++k) {
    const Point3D& p = points[k];
    size_t best = 0;
    double bestD = Dist2(samples[0], p);
    for (size_t m = 1; m < samples.size(); ++m) {
      const double d = Dist2(samples[m], p);
      if (d < bestD) {
        bestD = d;
        best = m;
      }
    }
    out[k] = Refine(surface, p, double(best % (g + 1)) / g, double(best / (g + 1)) / g, 1.0 / g);
    // Closed surfaces meet themselves at a seam: the guess may lie on the other side of it.
    if (guesses && k < guesses->size()) {
      const Point3D q = Refine(surface, p, (*guesses)[k].x, (*guesses)[k].y, 1.0 / g);
      if (q.z < out[k].z) out[k] = q;
    }
  }
  return out;
}

SurfaceFitResult FitSurface(CSurfaceMesh& surface, const std::vector<Point3D>& params,
                            const std::vector<Point3D>& targets, const std::vector<int>& fixedControl) {
  SurfaceFitResult r;
  if (!Usable(surface)) {
    r.error = "The surface cannot be refitted (its control net is not the usual 2 x 2 patches).";
    return r;
  }
  if (params.size() != targets.size() || targets.empty()) {
    r.error = "There are no points to refit the surface to.";
    return r;
  }
  const int n = surface.NetSize();
  std::vector<int> unknown(static_cast<size_t>(n), 0);
  for (int f : fixedControl)
    if (f >= 0 && f < n) unknown[static_cast<size_t>(f)] = -1;
  int m = 0;
  for (int& u : unknown)
    if (u == 0) u = m++;
  if (m == 0) {
    r.error = "Every control point is held by the supporting-edge constraint: the surface cannot follow.";
    return r;
  }
  Eigen::MatrixXd A = Eigen::MatrixXd::Zero(m, m);
  Eigen::MatrixXd B = Eigen::MatrixXd::Zero(m, 3);
  int index[256];
  double weight[256];
  for (size_t k = 0; k < targets.size(); ++k) {
    const int c = Basis(surface, params[k].x, params[k].y, index, weight);
    // The target less what the held control points give.
    Eigen::RowVector3d t(targets[k].x, targets[k].y, targets[k].z);
    for (int a = 0; a < c; ++a)
      if (unknown[static_cast<size_t>(index[a])] < 0) {
        const Point3D& p = surface.net[static_cast<size_t>(index[a])];
        t -= weight[a] * Eigen::RowVector3d(p.x, p.y, p.z);
      }
    for (int a = 0; a < c; ++a) {
      const int ia = unknown[static_cast<size_t>(index[a])];
      if (ia < 0) continue;
      B.row(ia) += weight[a] * t;
      for (int b = 0; b < c; ++b) {
        const int ib = unknown[static_cast<size_t>(index[b])];
        if (ib >= 0) A(ia, ib) += weight[a] * weight[b];
      }
    }
  }
  // Fairing: the second differences of the control points' displacement along the net's rows and
  // columns are kept small, so that control points the nodes hardly reach do not zigzag. Written as
  // the normal equations of  sum |P[a] - 2 P[b] + P[c] - (P0[a] - 2 P0[b] + P0[c])|^2, which the
  // current net satisfies: a shape the net can take exactly is still found exactly when its change is
  // even, and nearly otherwise.
  const double mean = A.trace() / m;
  const double fair = kFairing * std::max(mean, 1e-300);
  const int cols = surface.Cols(), rows = surface.Rows();
  auto stencil = [&](int a, int b, int c) {
    const int idx[3] = {a, b, c};
    const double w[3] = {1, -2, 1};
    Eigen::RowVector3d rhs = Eigen::RowVector3d::Zero();
    for (int k = 0; k < 3; ++k) {
      const Point3D& p = surface.net[static_cast<size_t>(idx[k])];
      rhs += w[k] * Eigen::RowVector3d(p.x, p.y, p.z);
    }
    // Held points are constants: their part moves to the right-hand side.
    Eigen::RowVector3d held = Eigen::RowVector3d::Zero();
    for (int k = 0; k < 3; ++k)
      if (unknown[static_cast<size_t>(idx[k])] < 0) {
        const Point3D& p = surface.net[static_cast<size_t>(idx[k])];
        held += w[k] * Eigen::RowVector3d(p.x, p.y, p.z);
      }
    for (int i = 0; i < 3; ++i) {
      const int ui = unknown[static_cast<size_t>(idx[i])];
      if (ui < 0) continue;
      B.row(ui) += fair * w[i] * (rhs - held);
      for (int j = 0; j < 3; ++j) {
        const int uj = unknown[static_cast<size_t>(idx[j])];
        if (uj >= 0) A(ui, uj) += fair * w[i] * w[j];
      }
    }
  };
  for (int r0 = 0; r0 < rows; ++r0)
    for (int c0 = 1; c0 + 1 < cols; ++c0) stencil(r0 * cols + c0 - 1, r0 * cols + c0, r0 * cols + c0 + 1);
  for (int c0 = 0; c0 < cols; ++c0)
    for (int r0 = 1; r0 + 1 < rows; ++r0) stencil((r0 - 1) * cols + c0, r0 * cols + c0, (r0 + 1) * cols + c0);
  // A tiny pull towards the current net keeps the equations regular.
  const double lambda = 1e-9 * std::max(A.diagonal().maxCoeff(), 1e-300);
  for (int i = 0; i < n; ++i) {
    const int iu = unknown[static_cast<size_t>(i)];
    if (iu < 0) continue;
    const Point3D& p = surface.net[static_cast<size_t>(i)];
    A(iu, iu) += lambda;
    B.row(iu) += lambda * Eigen::RowVector3d(p.x, p.y, p.z);
  }
  const Eigen::MatrixXd X = A.ldlt().solve(B);
  if (!X.allFinite()) {
    r.error = "The surface fit failed (the equations are singular).";
    return r;
  }
  for (int i = 0; i < n; ++i) {
    const int iu = unknown[static_cast<size_t>(i)];
    if (iu < 0) continue;
    surface.net[static_cast<size_t>(i)] = {X(iu, 0), X(iu, 1), X(iu, 2)};
  }
  r.movedControlPoints = m;
  const std::vector<Point3D> after = ClosestParameters(surface, targets, &params);
  double sum = 0;
  for (const Point3D& p : after) {
    r.largestDistance = std::max(r.largestDistance, p.z);
    sum += p.z;
  }
  r.meanDistance = sum / static_cast<double>(after.size());
  r.ok = true;
  return r;
}

}  // namespace vornak
