// The buckling eigenproblem, solved as -K_G phi = mu K phi (mu = 1 / lambda) by Spectra's Lanczos
// iteration on L^-1 (-K_G) L^-T with K = L L^T (shift-invert about 0): one factorisation of K serves every
// iteration, the lowest critical load factors are the largest mu.
#include "buckling.h"

#include <Spectra/SymGEigsSolver.h>

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <stdexcept>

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

// The one place where the buckling analysis factorises K = P^T L L^T P and solves with its halves. Eigen's
// simplicial factor on a node-by-node AMD order, not CHOLMOD's supernodal one: the subdivided members make
// long chains of 6 x 6 blocks, whose supernodes are too small for the dense kernels, and the Lanczos
// iteration's 40-odd half solves ran about three times faster this way on the 5,041-node grid (its whole
// buckling analysis 4 to 5 times one linear analysis instead of 11). From BucklingInput::supernodalFrom
// equations on the supernodal factor wins (whole run of opt.exe on the 19,881-node shell, 0.8 million
// buckling equations: 9.4 s against 10.1 s; on the 50,176-node shell, 2.1 million: 29 s against 37.5 s).
class SymmetricFactor {
 public:
  // groups: the node of each equation; nodes are ordered, each node's equations kept together.
  bool Factorise(const SpMat& lower, const std::vector<int>& groups, int supernodalFrom) {
    const int n = static_cast<int>(lower.rows());
    supernodal_ = n >= supernodalFrom;
    if (supernodal_) {
      const SymmetricMatrix m{n, lower.outerIndexPtr(), lower.innerIndexPtr(), lower.valuePtr()};
      sparse_.Analyse(m, groups);
      return sparse_.Factorise(m);
    }
    int ng = 0;
    for (int g : groups) ng = std::max(ng, g + 1);
    std::vector<Triplet> trip;
    trip.reserve(static_cast<size_t>(ng) + static_cast<size_t>(lower.nonZeros()) / 18);
    for (int g = 0; g < ng; ++g) trip.emplace_back(g, g, 1.0);
    for (int c = 0; c < n; ++c) {
      for (SpMat::InnerIterator it(lower, c); it; ++it) {
        const int a = groups[it.row()], b = groups[c];
        if (a != b) {
          trip.emplace_back(a, b, 1.0);
          trip.emplace_back(b, a, 1.0);
        }
      }
    }
    SpMat graph(ng, ng);
    graph.setFromTriplets(trip.begin(), trip.end());
    Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> nodeOrder;
    Eigen::AMDOrdering<int> amd;
    amd(graph, nodeOrder);
    std::vector<int> first(ng + 1, 0), byNode(n);
    for (int e = 0; e < n; ++e) ++first[groups[e] + 1];
    for (int g = 0; g < ng; ++g) first[g + 1] += first[g];
    std::vector<int> at(first.begin(), first.end() - 1);
    for (int e = 0; e < n; ++e) byNode[at[groups[e]]++] = e;
    perm_.resize(n);
    int pos = 0;
    for (int k = 0; k < ng; ++k) {
      const int g = nodeOrder.indices()[k];
      for (int i = first[g]; i < first[g + 1]; ++i) perm_.indices()[byNode[i]] = pos++;
    }
    SpMat permuted(n, n);
    permuted.selfadjointView<Eigen::Lower>() = lower.selfadjointView<Eigen::Lower>().twistedBy(perm_);
    llt_.compute(permuted);
    return llt_.info() == Eigen::Success;
  }
  // y = L^-1 P x
  void LowerSolve(const double* in, double* out, int n) const {
    if (supernodal_) return sparse_.LowerSolve(in, out);
    Eigen::Map<Eigen::VectorXd> y(out, n);
    y = perm_ * Eigen::Map<const Eigen::VectorXd>(in, n);
    llt_.matrixL().solveInPlace(y);
  }
  // y = P^T L^-T x
  void UpperSolve(const double* in, double* out, int n) const {
    if (supernodal_) return sparse_.UpperSolve(in, out);
    Eigen::Map<Eigen::VectorXd> y(out, n);
    Eigen::VectorXd t = llt_.matrixU().solve(Eigen::Map<const Eigen::VectorXd>(in, n));
    y = perm_.inverse() * t;
  }

 private:
  bool supernodal_ = false;
  mutable SparseSolver sparse_;
  Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> perm_;
  Eigen::SimplicialLLT<SpMat, Eigen::Lower, Eigen::NaturalOrdering<int>> llt_;
};

// B = K for Spectra's Cholesky mode: the eigenproblem becomes L^-1 (-K_G) L^-T y = mu y.
class StiffnessHalves {
 public:
  using Scalar = double;
  StiffnessHalves(int n, const SymmetricFactor& f) : n_(n), f_(f) {}
  Eigen::Index rows() const { return n_; }
  Eigen::Index cols() const { return n_; }
  void lower_triangular_solve(const double* in, double* out) const { f_.LowerSolve(in, out, n_); }
  void upper_triangular_solve(const double* in, double* out) const { f_.UpperSolve(in, out, n_); }

 private:
  int n_;
  const SymmetricFactor& f_;
};

// Products with -K_G, stored whole by rows (faster than a product through one triangle).
class GeometricOp {
 public:
  using Scalar = double;
  explicit GeometricOp(const Eigen::SparseMatrix<double, Eigen::RowMajor, int>& a) : a_(a) {}
  Eigen::Index rows() const { return a_.rows(); }
  Eigen::Index cols() const { return a_.cols(); }
  void perform_op(const double* in, double* out) const {
    const int n = static_cast<int>(a_.rows());
    Eigen::Map<Eigen::VectorXd>(out, n).noalias() = a_ * Eigen::Map<const Eigen::VectorXd>(in, n);
  }

 private:
  const Eigen::SparseMatrix<double, Eigen::RowMajor, int>& a_;
};

}  // namespace

BucklingResult AnalyseBuckling(const BucklingInput& in) {
  BucklingResult res;
  const FrameGeometry& g = *in.geometry;
  const auto& frames = *in.frames;
  const auto& forces = *in.endForces;
  const int n = static_cast<int>(g.positions.size());
  const int m = static_cast<int>(g.members.size());
  const int d = std::max(1, in.divisions);
  res.memberEnergy.assign(m, 0.0);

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
  if (!res.compression) return res;

  // Compressed members are split into d elements: one cubic element cannot follow them bowing between
  // their nodes. Members in tension only stiffen the structure and keep one element.
  const double noise = 1e-9 * largestForce;
  std::vector<int> parts(m, 1), firstInside(m, 0);
  int total = n;
  for (int j = 0; j < m; ++j) {
    if (std::min(axialAtX(j, 0.0), axialAtX(j, frames[j].length)) < -noise) parts[j] = d;
    firstInside[j] = total;
    total += parts[j] - 1;
  }
  auto axialAt = [&](int j, int k) { return axialAtX(j, frames[j].length * (k + 0.5) / parts[j]); };
  auto nodeOf = [&](int j, int k) {  // k = 0..parts[j] along member j
    if (k == 0) return g.members[j][0];
    if (k == parts[j]) return g.members[j][1];
    return firstInside[j] + (k - 1);
  };
  std::vector<char> used(n, 0);
  for (const auto& mb : g.members) used[mb[0]] = used[mb[1]] = 1;
  std::vector<int> eq(static_cast<size_t>(total) * 6, -1);
  int neq = 0;
  for (int i = 0; i < total; ++i) {
    const unsigned fixed = i < n ? (i < static_cast<int>(g.fixed.size()) ? g.fixed[i] & 63u : 0u) : 0u;
    if (i < n && !used[i]) continue;
    for (int c = 0; c < 6; ++c) {
      if (!(fixed & (1u << c))) eq[static_cast<size_t>(i) * 6 + c] = neq++;
    }
  }
  res.equations = neq;
  if (neq < 2) {
    res.failure = "too few free degrees of freedom";
    return res;
  }

  std::vector<Triplet> tk, tg;
  tk.reserve(static_cast<size_t>(total - n + m) * 78);
  tg.reserve(static_cast<size_t>(total - n + m) * 78);
  double kl[144], kgl[144], kglob[144], r[9];
  for (int j = 0; j < m; ++j) {
    const double len = frames[j].length / parts[j];
    MemberRotation(frames[j], r);
    LocalStiffness(in.youngs, in.shear, (*in.sections)[j], len, kl);
    ElementToGlobal(kl, r, kglob);
    for (int k = 0; k < parts[j]; ++k) {
      int dofs[12];
      const int a = nodeOf(j, k), b = nodeOf(j, k + 1);
      for (int p = 0; p < 12; ++p) dofs[p] = eq[static_cast<size_t>(p < 6 ? a : b) * 6 + p % 6];
      LocalGeometricStiffness(axialAt(j, k), (*in.sections)[j], len, kgl);
      double kgg[144];
      ElementToGlobal(kgl, r, kgg);
      for (int p = 0; p < 12; ++p) {
        for (int q = 0; q < 12; ++q) {
          const int row = dofs[p], col = dofs[q];
          if (row < 0 || col < 0 || row < col) continue;
          if (kglob[p * 12 + q] != 0.0) tk.emplace_back(row, col, kglob[p * 12 + q]);
          // -K_G, both triangles: compression makes it positive.
          if (kgg[p * 12 + q] != 0.0) {
            tg.emplace_back(row, col, -kgg[p * 12 + q]);
            if (row != col) tg.emplace_back(col, row, -kgg[p * 12 + q]);
          }
        }
      }
    }
  }
  SpMat k(neq, neq);
  Eigen::SparseMatrix<double, Eigen::RowMajor, int> a(neq, neq);
  k.setFromTriplets(tk.begin(), tk.end());
  a.setFromTriplets(tg.begin(), tg.end());
  tk.clear();
  tk.shrink_to_fit();
  tg.clear();
  tg.shrink_to_fit();

  k.makeCompressed();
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
  SymmetricFactor factor;
  if (!factor.Factorise(k, nodeOfEq, in.supernodalFrom)) {
    res.failure = "the stiffness of the subdivided structure could not be factorised";
    return res;
  }
  const int nev = std::max(1, std::min(in.modes, neq - 1));
  const int ncv = std::min(neq, std::max(2 * nev + 1, 16));
  GeometricOp aop(a);
  StiffnessHalves bop(neq, factor);
  Spectra::SymGEigsSolver<GeometricOp, StiffnessHalves, Spectra::GEigsMode::Cholesky> eigs(aop, bop, nev,
                                                                                           ncv);
  try {
    eigs.init();
    eigs.compute(Spectra::SortRule::LargestAlge, 2000, 1e-7);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    res.failure = "the eigenvalue iteration failed";
    return res;
  }
  if (eigs.info() != Spectra::CompInfo::Successful) {
    res.failure = "the eigenvalue iteration did not converge";
    return res;
  }
  res.solved = true;
  const Eigen::VectorXd mu = eigs.eigenvalues();
  const Eigen::MatrixXd vectors = eigs.eigenvectors();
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
