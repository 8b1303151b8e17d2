// The control nets of the four starting shapes, their link tags and their ground lines.
#include "surface/initial_shapes.h"

#include <cmath>

namespace vornak {

namespace {

// Cross-section of the vault, row by row. The given rows are fixed; rows between row 1 and row
// half - 1 follow the quadratic Bezier arc from (0, 0.5) to (0.3, 0.75) whose corner (0, 0.75) makes it
// leave the vertical ground edge and meet the flat top tangentially; the right side mirrors the left.
void VaultProfile(int M, std::vector<double>& ys, std::vector<double>& zs) {
  const int half = M / 2;
  ys.assign(static_cast<size_t>(M + 1), 0.0);
  zs.assign(static_cast<size_t>(M + 1), 0.0);
  auto set = [&](int r, double y, double z) {
    ys[static_cast<size_t>(r)] = y;
    zs[static_cast<size_t>(r)] = z;
  };
  for (int r = 2; r <= half - 2; ++r) {
    double t = static_cast<double>(r - 1) / (half - 2);
    double s = 1.0 - t;
    double y = s * s * 0.0 + 2.0 * t * s * 0.0 + t * t * 0.3;
    double z = s * s * 0.5 + 2.0 * t * s * 0.75 + t * t * 0.75;
    set(r, y, z);
    set(M - r, 1.0 - y, z);
  }
  set(0, 0.0, 0.0);
  set(1, 0.0, 0.5);
  set(half - 1, 0.3, 0.75);
  set(half, 0.5, 0.75);
  set(half + 1, 0.7, 0.75);
  set(M - 1, 1.0, 0.5);
  set(M, 1.0, 0.0);
}

// One step of degree elevation of a control polygon, written as P_i + a (P_{i-1} - P_i) so that equal
// neighbours (the collapsed apex row) stay exactly equal.
std::vector<Point3D> ElevateOnce(const std::vector<Point3D>& p) {
  const size_t n = p.size() - 1;
  std::vector<Point3D> q(n + 2);
  q[0] = p[0];
  q[n + 1] = p[n];
  for (size_t i = 1; i <= n; ++i) {
    double a = static_cast<double>(i) / static_cast<double>(n + 1);
    q[i] = p[i] + (p[i - 1] - p[i]) * a;
  }
  return q;
}

std::vector<Point3D> Elevate(std::vector<Point3D> p, int degree) {
  while (static_cast<int>(p.size()) - 1 < degree) p = ElevateOnce(p);
  return p;
}

// Dome and torus: the lower-left quarter is the cubic net of the closed shape, raised to the wanted
// degrees; the other three quarters are its mirror images, so every seam coincides exactly.
void BuildRound(CSurfaceMesh& s, int uN, int vN, bool dome, std::vector<int>& tags) {
  const double k = (std::sqrt(2.0) - 1.0) * 0.6666666666666666;
  const double a = 0.5 - k;
  const double c = 0.5 - 2 * k * k;
  const double apexZ = dome ? 0.5 : 0.0;
  const Point3D quarter[4][4] = {
      {{0, 0.5, 0}, {0, a, 0}, {a, 0, 0}, {0.5, 0, 0}},
      {{0, 0.5, k}, {0, a, k}, {a, 0, k}, {0.5, 0, k}},
      {{a, 0.5, 0.5}, {a, c, 0.5}, {c, a, 0.5}, {0.5, a, 0.5}},
      {{0.5, 0.5, apexZ}, {0.5, 0.5, apexZ}, {0.5, 0.5, apexZ}, {0.5, 0.5, apexZ}},
  };
  // Raise u (along each row), then v (along each column).
  std::vector<std::vector<Point3D>> rows;
  for (const auto& row : quarter) rows.push_back(Elevate(std::vector<Point3D>(row, row + 4), uN));
  const int cols = s.Cols();
  const int M = s.Rows() - 1;
  for (int ci = 0; ci <= uN; ++ci) {
    std::vector<Point3D> column;
    for (const auto& row : rows) column.push_back(row[static_cast<size_t>(ci)]);
    column = Elevate(column, vN);
    for (int r = 0; r <= vN; ++r) s.SetControlPoint(ci, r, column[static_cast<size_t>(r)]);
  }
  for (int r = vN + 1; r <= M; ++r)
    for (int ci = 0; ci <= uN; ++ci) {
      Point3D p = s.GetControlPoint(ci, M - r);
      s.SetControlPoint(ci, r, {p.x, 1 - p.y, p.z});
    }
  for (int r = 0; r <= M; ++r)
    for (int ci = uN + 1; ci < cols; ++ci) {
      Point3D p = s.GetControlPoint(cols - 1 - ci, r);
      s.SetControlPoint(ci, r, {1 - p.x, p.y, p.z});
    }

  // The closed shape's coincident groups: the apex row, and the two seams u = 0 and u = 1 folded at
  // the apex row.
  tags.assign(static_cast<size_t>(cols) * static_cast<size_t>(M + 1), 0);
  auto tag = [&](int ci, int r, int value) { tags[static_cast<size_t>(ci + r * cols)] = value; };
  for (int ci = 0; ci < cols; ++ci) tag(ci, vN, 1);
  for (int r = 0; r < vN; ++r) {
    tag(0, r, 2 + r);
    tag(0, M - r, 2 + r);
    tag(cols - 1, r, 2 + vN + r);
    tag(cols - 1, M - r, 2 + vN + r);
  }
}

void BuildVault(CSurfaceMesh& s, int, int, std::vector<int>&) {
  const int cols = s.Cols();
  const int M = s.Rows() - 1;
  std::vector<double> ys, zs;
  VaultProfile(M, ys, zs);
  const double h = 1.0 / (cols - 1);
  for (int r = 0; r <= M; ++r)
    for (int c = 0; c < cols; ++c)
      s.SetControlPoint(c, r, {c * h, ys[static_cast<size_t>(r)], zs[static_cast<size_t>(r)]});
}

void BuildTwisted(CSurfaceMesh& s, int, int, std::vector<int>&) {
  const int cols = s.Cols();
  const int M = s.Rows() - 1;
  const double hx = 1.0 / (cols - 1);
  const double hy = 1.0 / M;
  for (int r = 0; r <= M; ++r) {
    for (int c = 0; c < cols; ++c) {
      double y = r * hy;
      double q = c * hx;
      double s1 = (1 - 2 * q) / M;
      double x = q + s1 * r;
      double t = (r > 0 && r < M) ? s1 / 2 : 0.0;
      double z = 0.5 - 2 * ((y - 0.5) * (y - 0.5)) + t;
      s.SetControlPoint(c, r, {x, y, z});
    }
  }
}

void BuildDome(CSurfaceMesh& s, int uN, int vN, std::vector<int>& tags) { BuildRound(s, uN, vN, true, tags); }

void BuildTorus(CSurfaceMesh& s, int uN, int vN, std::vector<int>& tags) {
  BuildRound(s, uN, vN, false, tags);
}

constexpr InitialShapeInfo kShapes[] = {
    {kShapeVault, "vault", "Vault Surface", BuildVault, false, "vault.svg", nullptr},
    {kShapeDome, "dome", "Dome Surface", BuildDome, true, "dome.svg", nullptr},
    {kShapeTorus, "torus", "Torus Surface", BuildTorus, true, "torus.svg", nullptr},
    {kShapeTwisted, "twisted", "Twisted Surface", BuildTwisted, false, "twisted.svg", nullptr},
    {kShapeStl, "stl", "from STL file", nullptr, false, nullptr, "STL"},
};

}  // namespace

std::span<const InitialShapeInfo> InitialShapes() { return kShapes; }

const InitialShapeInfo* FindInitialShape(int kind) {
  for (const InitialShapeInfo& info : kShapes)
    if (info.kind == kind) return &info;
  return nullptr;
}

InitialShape BuildInitialShape(int shape, int uN, int vN, int samples, int edgeConstraint) {
  InitialShape result;
  result.edgeConstraint = edgeConstraint;
  // The degrees come from the user's settings; outside their range the shapes are not defined.
  const InitialShapeInfo* info = FindInitialShape(shape);
  if (!info || !info->build || uN < 3 || uN > 10 || vN < 3 || vN > 10) return result;
  result.surface = std::make_unique<CSurfaceMesh>(2, 2, uN, vN);
  CSurfaceMesh& s = *result.surface;
  const int cols = s.Cols();
  const int M = s.Rows() - 1;
  info->build(s, uN, vN, result.linkTags);
  if (!info->closed) {
    result.keepConnections = 0;
    // Recorded whatever the flag: the flag alone decides whether the ground lines hold.
    for (int c = 0; c < cols; ++c) result.edgePoints.push_back(c);
    for (int c = 0; c < cols; ++c) result.edgePoints.push_back(M * cols + c);
  } else {
    result.keepConnections = 1;
    result.edgeConstraint = 0;
  }
  s.Tessellate(samples, nullptr);
  return result;
}

}  // namespace vornak
