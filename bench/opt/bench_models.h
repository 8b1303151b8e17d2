// The benchmark structures (a flat grid of 5,041 nodes, the default vault network with loads, shells)
// and how a bench reads one as opt.exe does.
#pragma once

#include <filesystem>

#include "opt_fixtures.h"
#include "optimiser.h"

namespace vornak::opt::bench {

// 71 x 71 nodes 0.3 m apart (9,940 members), pinned along its edges, 1 kN on every node; analysis only.
inline fixtures::Model Grid5041() {
  fixtures::Model m = fixtures::FlatGrid(71, 71, 0.3, true);
  fixtures::LoadEveryNode(m, {0.0, 0.0, -1.0});
  m.nmax = 0;
  return m;
}

// The default vault (20 m model size) as a lattice of 12 x 12 cells (members about 1.7 m long, close to
// the growth generator's standard length), with the automatic-sizing settings the design program writes:
// 0.05 m plates, widths 0.025 / 0.05 / 0.075 m, coverage limit 0.3, 10 members sized up per step,
// self-weight and 3 kN on every node.
inline fixtures::Model DefaultVault() {
  fixtures::Model m = fixtures::VaultLattice(12, 12, 20.0);
  fixtures::LoadEveryNode(m, {0.0, 0.0, -3.0});
  m.eee = 2e8;
  m.dmu = 0.3;
  m.rr = 77.0;
  m.hhh = 0.05;
  m.dmax = 0.3;
  m.isca = 1;
  m.multiup = 10;
  m.dv = {0.001, 0.025, 0.05, 0.075};
  return m;
}

// The large-model benchmark: the default vault as a triangulated lattice of n x n nodes (n = 224 gives
// 50,176 nodes and about 150,000 members), 20 m model size, ground nodes fixed, 1 kN down on every node;
// one analysis (nmax 0).
inline fixtures::Model Shell(int n) {
  fixtures::Model m = fixtures::VaultLattice(n - 1, n - 1, 20.0);
  fixtures::LoadEveryNode(m, {0.0, 0.0, -1.0});
  m.nmax = 0;
  return m;
}

// A model as opt.exe reads it: written to a scratch folder NAME and read back.
inline SizingSetup SetupOf(const fixtures::Model& m, const char* name) {
  const std::string folder = (std::filesystem::temp_directory_path() / name).string();
  fixtures::WriteModel(m, folder);
  OptProblem problem;
  Findings findings;
  ReadProblem(folder, problem, findings);
  std::filesystem::remove_all(folder);
  return MakeSetup(problem, findings);
}

}  // namespace vornak::opt::bench
