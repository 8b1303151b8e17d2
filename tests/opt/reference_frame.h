// An independent, deliberately plain frame analysis for the tests: each member's stiffness comes from
// inverting its cantilever flexibility and carrying the forces across by statics, the structure is
// solved densely. It shares no code with the optimiser's solver.
#pragma once

#include <Eigen/Dense>
#include <array>
#include <cmath>
#include <vector>

#include "common/point3d.h"

namespace vornak::opt::testing {

struct ReferenceMember {
  int a = 0, b = 0;
  double area = 0, iy = 0, iz = 0, torsion = 0;
  Point3D load;  // uniform along the member, global axes, per length
};

struct ReferenceResult {
  std::vector<double> displacements;              // 6 per node
  std::vector<std::array<double, 12>> endForces;  // local axes, forces of the nodes on the member
};

inline ReferenceResult SolveReference(const std::vector<Point3D>& pos, const std::vector<Point3D>& normals,
                                      const std::vector<unsigned>& fixed,
                                      const std::vector<ReferenceMember>& members,
                                      const std::vector<double>& forces, double e, double nu) {
  const int n = static_cast<int>(pos.size());
  const double g = e / (2.0 * (1.0 + nu));
  Eigen::MatrixXd k = Eigen::MatrixXd::Zero(6 * n, 6 * n);
  std::vector<Eigen::Matrix<double, 12, 12>> locals;
  std::vector<Eigen::Matrix<double, 12, 12>> transforms;
  std::vector<Eigen::Matrix<double, 12, 1>> fixedEnds;
  Eigen::VectorXd memberLoads = Eigen::VectorXd::Zero(6 * n);
  for (const ReferenceMember& m : members) {
    Eigen::Vector3d p1(pos[m.a].x, pos[m.a].y, pos[m.a].z), p2(pos[m.b].x, pos[m.b].y, pos[m.b].z);
    Eigen::Vector3d d = p2 - p1;
    const double len = d.norm();
    Eigen::Vector3d x = d / len;
    Eigen::Vector3d nn(normals[m.a].x + normals[m.b].x, normals[m.a].y + normals[m.b].y,
                       normals[m.a].z + normals[m.b].z);
    Eigen::Vector3d z = nn - nn.dot(x) * x;
    z.normalize();
    Eigen::Vector3d y = z.cross(x);
    Eigen::Matrix3d r;
    r.row(0) = x;
    r.row(1) = y;
    r.row(2) = z;
    // Tip flexibility of the member clamped at end 1, dofs u v w rx ry rz.
    Eigen::Matrix<double, 6, 6> f = Eigen::Matrix<double, 6, 6>::Zero();
    f(0, 0) = len / (e * m.area);
    f(1, 1) = len * len * len / (3 * e * m.iz);
    f(1, 5) = f(5, 1) = len * len / (2 * e * m.iz);
    f(5, 5) = len / (e * m.iz);
    f(2, 2) = len * len * len / (3 * e * m.iy);
    f(2, 4) = f(4, 2) = -len * len / (2 * e * m.iy);
    f(4, 4) = len / (e * m.iy);
    f(3, 3) = len / (g * m.torsion);
    Eigen::Matrix<double, 6, 6> k22 = f.inverse();
    // End 1 holds what end 2 receives: f1 = -f2, m1 = -m2 - (L x) x f2 (in local axes x = e1).
    Eigen::Matrix<double, 6, 6> gamma = -Eigen::Matrix<double, 6, 6>::Identity();
    Eigen::Matrix3d skew;
    skew << 0, 0, 0, 0, 0, -len, 0, len, 0;
    gamma.block<3, 3>(3, 0) = -skew;
    Eigen::Matrix<double, 12, 12> kl;
    kl.block<6, 6>(0, 0) = gamma * k22 * gamma.transpose();
    kl.block<6, 6>(0, 6) = gamma * k22;
    kl.block<6, 6>(6, 0) = k22 * gamma.transpose();
    kl.block<6, 6>(6, 6) = k22;
    Eigen::Matrix<double, 12, 12> t = Eigen::Matrix<double, 12, 12>::Zero();
    for (int i = 0; i < 4; ++i) t.block<3, 3>(3 * i, 3 * i) = r;
    Eigen::Matrix<double, 12, 12> kg = t.transpose() * kl * t;
    int dofs[12];
    for (int i = 0; i < 12; ++i) dofs[i] = (i < 6 ? m.a : m.b) * 6 + i % 6;
    for (int i = 0; i < 12; ++i) {
      for (int j = 0; j < 12; ++j) k(dofs[i], dofs[j]) += kg(i, j);
    }
    // A uniform load: the clamped member's end reactions (from its cantilever statics: the load's
    // resultant at mid-length, the end moments from slope compatibility) become loads on the nodes.
    Eigen::Vector3d q = r * Eigen::Vector3d(m.load.x, m.load.y, m.load.z);
    Eigen::Matrix<double, 12, 1> fixedEnd = Eigen::Matrix<double, 12, 1>::Zero();
    {
      // Reactions of the clamped-clamped member on it (nodes on member): -qL/2 each end, moments
      // -+ q L^2/12 with the signs of a positive rz turning v upwards ahead and a positive ry turning w
      // downwards.
      const double h = len / 2.0, mm = len * len / 12.0;
      fixedEnd << -q.x() * h, -q.y() * h, -q.z() * h, 0.0, q.z() * mm, -q.y() * mm, -q.x() * h, -q.y() * h,
          -q.z() * h, 0.0, -q.z() * mm, q.y() * mm;
    }
    Eigen::Matrix<double, 12, 1> nodal = -(t.transpose() * fixedEnd);
    for (int i = 0; i < 12; ++i) memberLoads[dofs[i]] += nodal[i];
    fixedEnds.push_back(fixedEnd);
    locals.push_back(kl);
    transforms.push_back(t);
  }
  std::vector<int> freeDofs;
  for (int i = 0; i < 6 * n; ++i) {
    if (!(fixed[i / 6] & (1u << (i % 6)))) freeDofs.push_back(i);
  }
  const int nf = static_cast<int>(freeDofs.size());
  Eigen::MatrixXd kf(nf, nf);
  Eigen::VectorXd rhs = Eigen::VectorXd::Zero(nf);
  for (int i = 0; i < nf; ++i) {
    for (int j = 0; j < nf; ++j) kf(i, j) = k(freeDofs[i], freeDofs[j]);
    if (freeDofs[i] % 6 < 3) rhs[i] = forces[3 * (freeDofs[i] / 6) + freeDofs[i] % 6];
    rhs[i] += memberLoads[freeDofs[i]];
  }
  Eigen::VectorXd u = kf.fullPivLu().solve(rhs);
  ReferenceResult res;
  res.displacements.assign(6 * n, 0.0);
  for (int i = 0; i < nf; ++i) res.displacements[freeDofs[i]] = u[i];
  for (size_t j = 0; j < members.size(); ++j) {
    Eigen::Matrix<double, 12, 1> ug;
    for (int i = 0; i < 12; ++i) ug[i] = res.displacements[(i < 6 ? members[j].a : members[j].b) * 6 + i % 6];
    Eigen::Matrix<double, 12, 1> fl = locals[j] * (transforms[j] * ug) + fixedEnds[j];
    std::array<double, 12> out;
    for (int i = 0; i < 12; ++i) out[i] = fl[i];
    res.endForces.push_back(out);
  }
  return res;
}

}  // namespace vornak::opt::testing
