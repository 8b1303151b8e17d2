// The buckling eigenproblem, solved as -K_G phi = mu K phi (mu = 1 / lambda) by Spectra's Lanczos
// iteration on L^-1 (-K_G) L^-T with K = L L^T (shift-invert about 0): one factorisation of K serves every
// iteration, the lowest critical load factors are the largest mu.
#include "buckling.h"

#include <Spectra/SymGEigsSolver.h>

#include <Eigen/Cholesky>
#include <Eigen/Dense>
#include <Eigen/SparseCore>
#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "sparse_solver.h"

namespace vornak::opt {

void LocalGeometricStiffness(double n, const SectionProps& s, double L, double k[144]) {
  std::fill(k, k + 144, 0.0);
  auto set = [&](int i, int j, double v) {
    k[i * 12 + j] = v;
    k[j * 12 + i] = v;
  };
  const double c = n / (30.0 * L);
  const double a = 36.0 * c, b = 3.0 * L * c, d = 4.0 * L * L * c, e = -L * L * c;
  // v and rz.
  set(1, 1, a), set(7, 7, a), set(1, 7, -a);
  set(1, 5, b), set(1, 11, b), set(5, 7, -b), set(7, 11, -b);
  set(5, 5, d), set(11, 11, d), set(5, 11, e);
  // w and ry (a positive ry lowers w ahead of the node).
  set(2, 2, a), set(8, 8, a), set(2, 8, -a);
  set(2, 4, -b), set(2, 10, -b), set(4, 8, b), set(8, 10, b);
  set(4, 4, d), set(10, 10, d), set(4, 10, e);
  // Twist under axial force (Wagner term of a doubly symmetric section).
  const double t = s.area > 0.0 ? n * (s.iy + s.iz) / (s.area * L) : 0.0;
  set(3, 3, t), set(9, 9, t), set(3, 9, -t);
}

namespace {

using SpMat = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
using Triplet = Eigen::Triplet<double, int>;

// Forward and backward substitution with a dense lower triangle packed by rows (L[i (i + 1) / 2 + j]),
// its diagonal stored as reciprocals.
void ForwardSolve(const double* l, int n, double* x) {
  for (int i = 0; i < n; ++i) {
    const double* row = l + static_cast<size_t>(i) * (i + 1) / 2;
    double v = x[i];
    for (int j = 0; j < i; ++j) v -= row[j] * x[j];
    x[i] = v * row[i];
  }
}
void BackwardSolve(const double* l, int n, double* x) {
  for (int i = n - 1; i >= 0; --i) {
    const double* row = l + static_cast<size_t>(i) * (i + 1) / 2;
    x[i] *= row[i];
    const double v = x[i];
    for (int j = 0; j < i; ++j) x[j] -= row[j] * v;
  }
}

// The subdivided structure's equations: the structure's nodes first (equations 0 .. structure - 1), then
// the inner nodes of each subdivided member, member by member (six each, never restrained).
struct Layout {
  std::vector<int> parts;  // elements per member
  std::vector<int> inner;  // first equation of each member's inner nodes
  std::vector<int> eq;     // equation of each degree of freedom of the structure's nodes, -1 if none
  int structure = 0;       // equations of the structure's nodes
  int total = 0;           // all equations
  int dof(int node, int c) const { return eq[static_cast<size_t>(node) * 6 + c]; }
};

// Products with -K_G element by element, in each member's local axes (K_G has a dozen distinct terms
// per element; an assembled K_G of the subdivided structure took more memory than the factor).
class GeometricOp {
 public:
  using Scalar = double;
  GeometricOp(const Layout& lay, const FrameGeometry& g, const std::vector<MemberFrame>& frames,
              const std::vector<SectionProps>& sections, std::vector<std::vector<double>> axial)
      : lay_(lay), g_(g), frames_(frames), sections_(sections), axial_(std::move(axial)) {}
  Eigen::Index rows() const { return lay_.total; }
  Eigen::Index cols() const { return lay_.total; }
  void perform_op(const double* in, double* out) const {
    std::fill(out, out + lay_.total, 0.0);
    const int m = static_cast<int>(g_.members.size());
    for (int j = 0; j < m; ++j) {
      const int p = lay_.parts[j];
      double r[9];
      MemberRotation(frames_[j], r);
      const SectionProps& s = sections_[j];
      const double len = frames_[j].length / p;
      const double polar = s.area > 0.0 ? (s.iy + s.iz) / (s.area * len) : 0.0;
      int dofs[12];
      for (int c = 0; c < 6; ++c) dofs[c] = lay_.dof(g_.members[j][0], c);
      for (int k = 0; k < p; ++k) {
        if (k + 1 < p) {
          for (int c = 0; c < 6; ++c) dofs[6 + c] = lay_.inner[j] + 6 * k + c;
        } else {
          for (int c = 0; c < 6; ++c) dofs[6 + c] = lay_.dof(g_.members[j][1], c);
        }
        double u[12], ul[12], fl[12], f[12];
        for (int q = 0; q < 12; ++q) u[q] = dofs[q] >= 0 ? in[dofs[q]] : 0.0;
        for (int b = 0; b < 4; ++b) {
          for (int i = 0; i < 3; ++i) {
            ul[b * 3 + i] = r[i * 3] * u[b * 3] + r[i * 3 + 1] * u[b * 3 + 1] + r[i * 3 + 2] * u[b * 3 + 2];
          }
        }
        // -K_G: compression (n < 0) makes it positive; the terms of LocalGeometricStiffness.
        const double n = -axial_[j][k];
        const double c = n / (30.0 * len);
        const double a = 36.0 * c, bb = 3.0 * len * c, d = 4.0 * len * len * c, e = -len * len * c;
        const double t = n * polar;
        fl[0] = fl[6] = 0.0;
        fl[1] = a * ul[1] + bb * ul[5] - a * ul[7] + bb * ul[11];
        fl[5] = bb * ul[1] + d * ul[5] - bb * ul[7] + e * ul[11];
        fl[7] = -fl[1];
        fl[11] = bb * ul[1] + e * ul[5] - bb * ul[7] + d * ul[11];
        fl[2] = a * ul[2] - bb * ul[4] - a * ul[8] - bb * ul[10];
        fl[4] = -bb * ul[2] + d * ul[4] + bb * ul[8] + e * ul[10];
        fl[8] = -fl[2];
        fl[10] = -bb * ul[2] + e * ul[4] + bb * ul[8] + d * ul[10];
        fl[3] = t * (ul[3] - ul[9]);
        fl[9] = -fl[3];
        for (int b = 0; b < 4; ++b) {
          for (int i = 0; i < 3; ++i) {
            f[b * 3 + i] = r[i] * fl[b * 3] + r[3 + i] * fl[b * 3 + 1] + r[6 + i] * fl[b * 3 + 2];
          }
        }
        for (int q = 0; q < 12; ++q) {
          if (dofs[q] >= 0) out[dofs[q]] += f[q];
        }
        for (int c = 0; c < 6; ++c) dofs[c] = dofs[6 + c];
      }
    }
  }

 private:
  const Layout& lay_;
  const FrameGeometry& g_;
  const std::vector<MemberFrame>& frames_;
  const std::vector<SectionProps>& sections_;
  std::vector<std::vector<double>> axial_;  // per member, the axial force of each element
};

// B = K for Spectra's Cholesky mode (the eigenproblem becomes M^-1 (-K_G) M^-T y = mu y with K = M M^T),
// with the inner nodes of the subdivided members eliminated first. Their equations couple only within
// their member and to its two end nodes, so that part of M is one small dense triangle per member, and
// what remains is the Schur complement on the structure's nodes: the pattern of the linear analysis,
// factorised by CHOLMOD. This is an exact factorisation of the subdivided K, not an approximation; it
// replaces one of the whole subdivided model, whose chains of small blocks made slow supernodes.
class CondensedStiffness {
 public:
  using Scalar = double;
  Eigen::Index rows() const { return lay_->total; }
  Eigen::Index cols() const { return lay_->total; }

  // False when K is not positive definite (a mechanism of the subdivided structure). With `factor`, the
  // linear analysis' factor of the structure's stiffness in this numbering, the Schur complement is
  // neither assembled nor factorised: it is that matrix.
  bool Factorise(const Layout& lay, const FrameGeometry& g, const std::vector<MemberFrame>& frames,
                 const std::vector<SectionProps>& sections, double youngs, double shear,
                 const std::vector<int>& groups, SparseSolver* factor) {
    std::vector<Triplet> ts;
    if (!Eliminate(lay, g, frames, sections, youngs, shear, factor ? nullptr : &ts)) return false;
    scratch_.resize(lay.structure);
    if (factor) {
      solver_ = factor;
      return true;
    }
    SpMat s(lay.structure, lay.structure);
    s.setFromTriplets(ts.begin(), ts.end());
    std::vector<Triplet>().swap(ts);
    s.makeCompressed();
    const SymmetricMatrix sm{lay.structure, s.outerIndexPtr(), s.innerIndexPtr(), s.valuePtr()};
    const std::vector<int> structureGroups(groups.begin(), groups.begin() + lay.structure);
    own_.Analyse(sm, structureGroups);
    solver_ = &own_;
    return own_.Factorise(sm);
  }

  // The members' chain factors and, when `schur` is given, the Schur complement's lower triangle.
  bool Eliminate(const Layout& lay, const FrameGeometry& g, const std::vector<MemberFrame>& frames,
                 const std::vector<SectionProps>& sections, double youngs, double shear,
                 std::vector<Triplet>* schur) {
    lay_ = &lay;
    g_ = &g;
    const int m = static_cast<int>(g.members.size());
    offset_.assign(m + 1, 0);
    size_t size = 0;
    for (int j = 0; j < m; ++j) {
      offset_[j] = size;
      const size_t ni = 6 * static_cast<size_t>(lay.parts[j] - 1);
      if (ni > 0) size += ni * (ni + 1) / 2 + 36;
    }
    offset_[m] = size;
    store_.assign(size, 0.0);
    if (schur) schur->reserve(static_cast<size_t>(m) * 78);
    double kl[144], kg[144], r[9];
    Eigen::MatrixXd kii, w;
    for (int j = 0; j < m; ++j) {
      const int p = lay.parts[j];
      if (p == 1 && !schur) continue;
      MemberRotation(frames[j], r);
      LocalStiffness(youngs, shear, sections[j], frames[j].length / p, kl);
      ElementToGlobal(kl, r, kg);
      double cond[144];
      std::copy(kg, kg + 144, cond);
      if (p > 1) {
        // Inner nodes 0 .. p - 2; element k joins inner node k - 1 (its first node) and k (its second).
        // Every element is the same: [A X; X^T C] in 6 x 6 blocks.
        const int ni = 6 * (p - 1);
        kii.setZero(ni, ni);
        for (int k = 0; k + 1 < p; ++k) {
          for (int a = 0; a < 6; ++a) {
            for (int b = 0; b < 6; ++b) {
              kii(6 * k + a, 6 * k + b) = kg[(6 + a) * 12 + 6 + b] + kg[a * 12 + b];
              if (k + 2 < p) {
                kii(6 * k + a, 6 * (k + 1) + b) = kg[a * 12 + 6 + b];
                kii(6 * (k + 1) + b, 6 * k + a) = kg[a * 12 + 6 + b];
              }
            }
          }
        }
        Eigen::LLT<Eigen::MatrixXd> llt(kii);
        if (llt.info() != Eigen::Success) return false;
        const Eigen::MatrixXd l = llt.matrixL();
        double* lp = &store_[offset_[j]];
        for (int i = 0; i < ni; ++i) {
          for (int c = 0; c < i; ++c) lp[static_cast<size_t>(i) * (i + 1) / 2 + c] = l(i, c);
          lp[static_cast<size_t>(i) * (i + 1) / 2 + i] = 1.0 / l(i, i);
        }
        double* x = lp + static_cast<size_t>(ni) * (ni + 1) / 2;
        for (int a = 0; a < 6; ++a) {
          for (int b = 0; b < 6; ++b) x[a * 6 + b] = kg[a * 12 + 6 + b];
        }
        if (!schur) continue;
        // K_IS: the first inner node meets end 1 through X^T, the last one end 2 through X.
        w.setZero(ni, 12);
        for (int a = 0; a < 6; ++a) {
          for (int b = 0; b < 6; ++b) {
            w(a, b) = x[b * 6 + a];
            w(ni - 6 + a, 6 + b) = x[a * 6 + b];
          }
        }
        l.triangularView<Eigen::Lower>().solveInPlace(w);
        const Eigen::MatrixXd schur = w.transpose() * w;
        for (int a = 0; a < 12; ++a) {
          for (int b = 0; b < 12; ++b) {
            const bool endBlock = (a < 6) == (b < 6);
            cond[a * 12 + b] = (endBlock ? kg[a * 12 + b] : 0.0) - schur(a, b);
          }
        }
      }
      if (!schur) continue;
      int dofs[12];
      for (int q = 0; q < 12; ++q) dofs[q] = lay.dof(g.members[j][q / 6], q % 6);
      for (int a = 0; a < 12; ++a) {
        for (int b = 0; b < 12; ++b) {
          const int row = dofs[a], col = dofs[b];
          if (row < 0 || col < 0 || row < col || cond[a * 12 + b] == 0.0) continue;
          schur->emplace_back(row, col, cond[a * 12 + b]);
        }
      }
    }
    return true;
  }

  // y = M^-1 x
  void lower_triangular_solve(const double* in, double* out) const {
    const Layout& lay = *lay_;
    std::copy(in, in + lay.structure, scratch_.begin());
    ForEachChain([&](int j, int ni, const double* l, const double* x) {
      double* yi = out + lay.inner[j];
      std::copy(in + lay.inner[j], in + lay.inner[j] + ni, yi);
      ForwardSolve(l, ni, yi);
      double z[kMaxInner];
      std::copy(yi, yi + ni, z);
      BackwardSolve(l, ni, z);
      // The structure's part less K_SI K_II^-1 x_I: end 1 meets the first inner node through X, end 2
      // the last through X^T.
      const int a = g_->members[j][0], b = g_->members[j][1];
      for (int r = 0; r < 6; ++r) {
        double va = 0.0, vb = 0.0;
        for (int c = 0; c < 6; ++c) {
          va += x[r * 6 + c] * z[c];
          vb += x[c * 6 + r] * z[ni - 6 + c];
        }
        const int ea = lay.dof(a, r), eb = lay.dof(b, r);
        if (ea >= 0) scratch_[ea] -= va;
        if (eb >= 0) scratch_[eb] -= vb;
      }
    });
    solver_->LowerSolve(scratch_.data(), out);
  }
  // x = M^-T y
  void upper_triangular_solve(const double* in, double* out) const {
    const Layout& lay = *lay_;
    solver_->UpperSolve(in, scratch_.data());
    ForEachChain([&](int j, int ni, const double* l, const double* x) {
      const int a = g_->members[j][0], b = g_->members[j][1];
      double v[kMaxInner] = {};
      for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 6; ++c) {
          const int ea = lay.dof(a, c), eb = lay.dof(b, c);
          if (ea >= 0) v[r] += x[c * 6 + r] * scratch_[ea];
          if (eb >= 0) v[ni - 6 + r] += x[r * 6 + c] * scratch_[eb];
        }
      }
      ForwardSolve(l, ni, v);
      double* xi = out + lay.inner[j];
      const double* yi = in + lay.inner[j];
      for (int i = 0; i < ni; ++i) xi[i] = yi[i] - v[i];
      BackwardSolve(l, ni, xi);
    });
    std::copy(scratch_.begin(), scratch_.end(), out);
  }

  static constexpr int kMaxInner = 6 * 15;  // inner equations of a member split into 16 elements

 private:
  template <class F>
  void ForEachChain(F&& f) const {
    const int m = static_cast<int>(lay_->parts.size());
    for (int j = 0; j < m; ++j) {
      const int ni = 6 * (lay_->parts[j] - 1);
      if (ni == 0) continue;
      const double* l = &store_[offset_[j]];
      f(j, ni, l, l + static_cast<size_t>(ni) * (ni + 1) / 2);
    }
  }

  const Layout* lay_ = nullptr;
  const FrameGeometry* g_ = nullptr;
  std::vector<size_t> offset_;
  std::vector<double> store_;  // per subdivided member: its packed factor of K_II, then X (6 x 6)
  SparseSolver own_;
  SparseSolver* solver_ = nullptr;
  mutable std::vector<double> scratch_;
};

// The same factor without the elimination: the whole subdivided K through CHOLMOD (kept to show in the
// tests that the condensed factorisation gives the same factors).
class WholeStiffness {
 public:
  using Scalar = double;
  Eigen::Index rows() const { return n_; }
  Eigen::Index cols() const { return n_; }
  bool Factorise(const SpMat& lower, const std::vector<int>& groups) {
    n_ = static_cast<int>(lower.rows());
    const SymmetricMatrix m{n_, lower.outerIndexPtr(), lower.innerIndexPtr(), lower.valuePtr()};
    solver_.Analyse(m, groups);
    return solver_.Factorise(m);
  }
  void lower_triangular_solve(const double* in, double* out) const { solver_.LowerSolve(in, out); }
  void upper_triangular_solve(const double* in, double* out) const { solver_.UpperSolve(in, out); }

 private:
  int n_ = 0;
  mutable SparseSolver solver_;
};

// The largest mu of -K_G phi = mu K phi; false with `failure` set when the iteration fails.
template <class BOp>
bool LargestMu(GeometricOp& aop, BOp& bop, int neq, int modes, Eigen::VectorXd& mu, Eigen::MatrixXd& vectors,
               std::string& failure) {
  const int nev = std::max(1, std::min(modes, neq - 1));
  const int ncv = std::min(neq, std::max(2 * nev + 1, 16));
  Spectra::SymGEigsSolver<GeometricOp, BOp, Spectra::GEigsMode::Cholesky> eigs(aop, bop, nev, ncv);
  try {
    eigs.init();
    eigs.compute(Spectra::SortRule::LargestAlge, 2000, 1e-7);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    failure = "the eigenvalue iteration failed";
    return false;
  }
  if (eigs.info() != Spectra::CompInfo::Successful) {
    failure = "the eigenvalue iteration did not converge";
    return false;
  }
  mu = eigs.eigenvalues();
  vectors = eigs.eigenvectors();
  return true;
}

// The subdivided structure: which members are split, the numbering of every equation and the axial
// force of every element.
struct Subdivision {
  Layout lay;
  std::vector<int> firstInside;  // node index of each member's first inner node
  int total = 0;                 // nodes of the structure and inner nodes
  std::vector<std::vector<double>> axial;
  bool given = false;  // the structure's equations are numbered as input.equations
  int nodeOf(const FrameGeometry& g, int j, int k) const {  // k = 0..parts[j] along member j
    if (k == 0) return g.members[j][0];
    if (k == lay.parts[j]) return g.members[j][1];
    return firstInside[j] + (k - 1);
  }
};

// False when there is nothing to solve: no compression (res.compression false) or too few equations.
bool Subdivide(const BucklingInput& in, Subdivision& sub, BucklingResult& res) {
  const FrameGeometry& g = *in.geometry;
  const auto& frames = *in.frames;
  const auto& forces = *in.endForces;
  const int n = static_cast<int>(g.positions.size());
  const int m = static_cast<int>(g.members.size());
  const int d = std::clamp(in.divisions, 1, kMostDivisions);

  // Axial force at x along member j (tension positive); it varies with the self-weight along it.
  auto axialAtX = [&](int j, double x) {
    const double qx = in.loadsLocal ? (*in.loadsLocal)[j].x : 0.0;
    return -forces[j][0] - qx * x;
  };
  double largestForce = 0.0, largestCompression = 0.0;
  for (int j = 0; j < m; ++j) {
    for (double x : {0.0, frames[j].length}) {
      const double v = axialAtX(j, x);
      largestForce = std::max(largestForce, std::fabs(v));
      largestCompression = std::max(largestCompression, -v);
    }
  }
  // Round-off in a structure that carries its load in bending alone is no compression.
  res.compression = largestCompression > 1e-9 * std::max(largestForce, 1e-300) && largestCompression > 0.0;
  if (!res.compression) return false;

  // Compressed members are split into d elements: one cubic element cannot follow them bowing between
  // their nodes. Members in tension only stiffen the structure and keep one element.
  const double noise = 1e-9 * largestForce;
  Layout& lay = sub.lay;
  std::vector<int>& parts = lay.parts;
  parts.assign(m, 1);
  sub.firstInside.assign(m, 0);
  int total = n;
  for (int j = 0; j < m; ++j) {
    if (std::min(axialAtX(j, 0.0), axialAtX(j, frames[j].length)) < -noise) parts[j] = d;
    sub.firstInside[j] = total;
    total += parts[j] - 1;
  }
  sub.total = total;
  std::vector<char> used(n, 0);
  for (const auto& mb : g.members) used[mb[0]] = used[mb[1]] = 1;
  auto fixedOf = [&](int i) { return i < static_cast<int>(g.fixed.size()) ? g.fixed[i] & 63u : 0u; };
  std::vector<int>& eq = lay.eq;
  eq.assign(static_cast<size_t>(total) * 6, -1);
  int neq = 0;
  for (int i = 0; i < n; ++i) {
    if (!used[i]) continue;
    for (int c = 0; c < 6; ++c) {
      if (!(fixedOf(i) & (1u << c))) eq[static_cast<size_t>(i) * 6 + c] = neq++;
    }
  }
  lay.structure = neq;
  // The given numbering serves when it numbers exactly these equations, each once.
  if (in.equations && in.equations->size() == static_cast<size_t>(n) * 6) {
    const std::vector<int>& given = *in.equations;
    std::vector<char> seen(neq, 0);
    bool same = true;
    for (size_t k = 0; k < given.size() && same; ++k) {
      const int e = given[k];
      same = (e >= 0) == (eq[k] >= 0) && e < neq && (e < 0 || !seen[e]);
      if (same && e >= 0) seen[e] = 1;
    }
    if (same) {
      std::copy(given.begin(), given.end(), eq.begin());
      sub.given = true;
    }
  }
  for (int i = n; i < total; ++i) {
    for (int c = 0; c < 6; ++c) eq[static_cast<size_t>(i) * 6 + c] = neq++;
  }
  res.equations = neq;
  if (neq < 2) {
    res.failure = "too few free degrees of freedom";
    return false;
  }
  lay.inner.assign(m, 0);
  lay.total = neq;
  for (int j = 0; j < m; ++j) {
    if (parts[j] > 1) lay.inner[j] = eq[static_cast<size_t>(sub.firstInside[j]) * 6];
  }
  sub.axial.resize(m);
  for (int j = 0; j < m; ++j) {
    sub.axial[j].resize(parts[j]);
    for (int k = 0; k < parts[j]; ++k) sub.axial[j][k] = axialAtX(j, frames[j].length * (k + 0.5) / parts[j]);
  }
  return true;
}

}  // namespace

std::vector<MatrixEntry> CondensedStructureStiffness(const BucklingInput& in) {
  std::vector<MatrixEntry> out;
  Subdivision sub;
  BucklingResult res;
  if (!Subdivide(in, sub, res) || !sub.given) return out;
  CondensedStiffness k;
  std::vector<Triplet> ts;
  if (!k.Eliminate(sub.lay, *in.geometry, *in.frames, *in.sections, in.youngs, in.shear, &ts)) return out;
  SpMat s(sub.lay.structure, sub.lay.structure);
  s.setFromTriplets(ts.begin(), ts.end());
  for (int c = 0; c < s.outerSize(); ++c) {
    for (SpMat::InnerIterator it(s, c); it; ++it) out.push_back({static_cast<int>(it.row()), c, it.value()});
  }
  return out;
}

BucklingResult AnalyseBuckling(const BucklingInput& in) {
  BucklingResult res;
  const FrameGeometry& g = *in.geometry;
  const auto& frames = *in.frames;
  const int n = static_cast<int>(g.positions.size());
  const int m = static_cast<int>(g.members.size());
  res.memberEnergy.assign(m, 0.0);
  Subdivision sub;
  if (!Subdivide(in, sub, res)) return res;
  const Layout& lay = sub.lay;
  const std::vector<int>& eq = lay.eq;
  const std::vector<int>& parts = lay.parts;
  const int total = sub.total;
  const int neq = lay.total;
  auto nodeOf = [&](int j, int k) { return sub.nodeOf(g, j, k); };
  std::vector<int> nodeOfEq(neq);
  {
    int group = 0;
    for (int i = 0; i < total; ++i) {
      bool any = false;
      for (int c = 0; c < 6; ++c) {
        const int e = eq[static_cast<size_t>(i) * 6 + c];
        if (e >= 0) nodeOfEq[e] = group, any = true;
      }
      if (any) ++group;
    }
  }
  // The given factor is of the structure's stiffness in the given numbering.
  SparseSolver* factor = sub.given && in.factor && in.factor->size() == lay.structure ? in.factor : nullptr;
  GeometricOp aop(lay, g, frames, *in.sections, std::move(sub.axial));
  Eigen::VectorXd mu;
  Eigen::MatrixXd vectors;
  const char* singular = "the stiffness of the subdivided structure could not be factorised";
  if (in.condense) {
    CondensedStiffness bop;
    if (!bop.Factorise(lay, g, frames, *in.sections, in.youngs, in.shear, nodeOfEq, factor)) {
      res.failure = singular;
      return res;
    }
    if (!LargestMu(aop, bop, neq, in.modes, mu, vectors, res.failure)) return res;
  } else {
    std::vector<Triplet> tk;
    tk.reserve(static_cast<size_t>(total - n + m) * 78);
    double kl[144], kglob[144], r[9];
    for (int j = 0; j < m; ++j) {
      MemberRotation(frames[j], r);
      LocalStiffness(in.youngs, in.shear, (*in.sections)[j], frames[j].length / parts[j], kl);
      ElementToGlobal(kl, r, kglob);
      for (int k = 0; k < parts[j]; ++k) {
        int dofs[12];
        const int a = nodeOf(j, k), b = nodeOf(j, k + 1);
        for (int p = 0; p < 12; ++p) dofs[p] = eq[static_cast<size_t>(p < 6 ? a : b) * 6 + p % 6];
        for (int p = 0; p < 12; ++p) {
          for (int q = 0; q < 12; ++q) {
            const int row = dofs[p], col = dofs[q];
            if (row < 0 || col < 0 || row < col || kglob[p * 12 + q] == 0.0) continue;
            tk.emplace_back(row, col, kglob[p * 12 + q]);
          }
        }
      }
    }
    SpMat k(neq, neq);
    k.setFromTriplets(tk.begin(), tk.end());
    std::vector<Triplet>().swap(tk);
    k.makeCompressed();
    WholeStiffness bop;
    if (!bop.Factorise(k, nodeOfEq)) {
      res.failure = singular;
      return res;
    }
    if (!LargestMu(aop, bop, neq, in.modes, mu, vectors, res.failure)) return res;
  }
  res.solved = true;
  int first = -1;
  for (int i = 0; i < mu.size(); ++i) {
    if (mu[i] > 0.0) {
      res.factors.push_back(1.0 / mu[i]);
      if (first < 0 || mu[i] > mu[first]) first = i;
    }
  }
  std::sort(res.factors.begin(), res.factors.end());
  if (first < 0) return res;
  const Eigen::VectorXd phi = vectors.col(first);

  // Strain energy of the mode per member, phi^T K_e phi summed over its elements.
  double totalEnergy = 0.0;
  double kl[144], kglob[144], r[9];
  for (int j = 0; j < m; ++j) {
    const double len = frames[j].length / parts[j];
    MemberRotation(frames[j], r);
    LocalStiffness(in.youngs, in.shear, (*in.sections)[j], len, kl);
    ElementToGlobal(kl, r, kglob);
    double energy = 0.0;
    for (int k = 0; k < parts[j]; ++k) {
      double u[12];
      const int a0 = nodeOf(j, k), b0 = nodeOf(j, k + 1);
      for (int p = 0; p < 12; ++p) {
        const int e = eq[static_cast<size_t>(p < 6 ? a0 : b0) * 6 + p % 6];
        u[p] = e >= 0 ? phi[e] : 0.0;
      }
      for (int p = 0; p < 12; ++p) {
        double row = 0.0;
        for (int q = 0; q < 12; ++q) row += kglob[p * 12 + q] * u[q];
        energy += u[p] * row;
      }
    }
    res.memberEnergy[j] = std::max(0.0, energy);
    totalEnergy += res.memberEnergy[j];
  }
  if (totalEnergy > 0.0) {
    for (double& e : res.memberEnergy) e /= totalEnergy;
  }

  // The mode at the structure's nodes, largest translation 1 and positive; when the nodes hardly move
  // (members bowing between them) the largest translation anywhere is the unit.
  res.mode.assign(static_cast<size_t>(n) * 6, 0.0);
  double largest = 0.0, signed_ = 1.0, largestInside = 0.0;
  for (int i = 0; i < total; ++i) {
    for (int c = 0; c < 3; ++c) {
      const int e = eq[static_cast<size_t>(i) * 6 + c];
      if (e < 0) continue;
      const double v = phi[e];
      if (i < n && std::fabs(v) > largest) {
        largest = std::fabs(v);
        signed_ = v;
      }
      largestInside = std::max(largestInside, std::fabs(v));
    }
  }
  double unit = largest > 1e-6 * largestInside ? signed_ : largestInside;
  if (!(std::fabs(unit) > 0.0)) unit = 1.0;
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 6; ++c) {
      const int e = eq[static_cast<size_t>(i) * 6 + c];
      if (e >= 0) res.mode[static_cast<size_t>(i) * 6 + c] = phi[e] / unit;
    }
  }
  return res;
}

}  // namespace vornak::opt
