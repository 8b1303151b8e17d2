// Speed of the optimiser's analysis and sizing, in process: one analysis of the 5,041-node grid against
// factorising and solving its assembled matrix alone, and a whole sizing run of the default vault
// against single analyses of it. The CalculiX rows are bench/rows/opt_ccx.sh.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_models.h"
#include "optimiser.h"

namespace vornak::opt {
namespace {

std::vector<double> LoadsWithSelfWeight(const SizingSetup& s, const std::vector<SectionProps>& sections,
                                        const std::vector<MemberFrame>& frames) {
  std::vector<double> f = s.loads;
  for (size_t j = 0; j < sections.size(); ++j) {
    double g = s.unitWeight * sections[j].area * frames[j].length;
    f[3 * s.geometry.members[j][0] + 2] -= g / 2.0;
    f[3 * s.geometry.members[j][1] + 2] -= g / 2.0;
  }
  return f;
}

// One analysis from the structure: axes, numbering, pattern, symbolic and numeric factorisation,
// solution and member forces.
bool SingleAnalysis(const SizingSetup& s) {
  FrameSolver solver;
  FrameProblem problem;
  if (!solver.Prepare(s.geometry, s.youngs, s.poisson, problem)) return false;
  std::vector<SectionProps> sections(s.geometry.members.size(),
                                     PlateSection(s.widths[0], s.thickness, s.plates, s.plateDistance));
  return solver.Analyse(sections, LoadsWithSelfWeight(s, sections, solver.frames()), problem);
}

template <class F>
double SecondsPerCall(F&& f, int repeats) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / repeats;
}

void BM_GridSingleAnalysis(benchmark::State& state) {
  SizingSetup s = bench::SetupOf(bench::Grid5041(), "opt_bench_grid");
  FrameSolver solver;
  FrameProblem problem;
  solver.Prepare(s.geometry, s.youngs, s.poisson, problem);
  std::vector<SectionProps> sections(s.geometry.members.size(),
                                     PlateSection(s.widths[0], s.thickness, 1, 0.0));
  solver.Analyse(sections, s.loads, problem);
  // Factorising and solving the assembled matrix alone, for the comparison counter.
  const double factorSolve = SecondsPerCall([&] { solver.FactoriseAndSolve(); }, 3);
  double total = 0.0;
  int runs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(SingleAnalysis(s));
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
  }
  state.counters["nodes"] = static_cast<double>(s.geometry.positions.size());
  state.counters["equations"] = solver.equationCount();
  state.counters["factor_solve_ms"] = factorSolve * 1e3;
  state.counters["analysis_over_factor_solve"] = total / runs / factorSolve;
}
BENCHMARK(BM_GridSingleAnalysis)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_VaultSizingRun(benchmark::State& state) {
  SizingSetup s = bench::SetupOf(bench::DefaultVault(), "opt_bench_vault");
  const double single = SecondsPerCall([&] { SingleAnalysis(s); }, 50);
  double total = 0.0;
  int runs = 0;
  SizingResult last;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    last = RunSizing(s, nullptr);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
  }
  state.counters["members"] = static_cast<double>(s.geometry.members.size());
  state.counters["analyses"] = last.analyses;
  state.counters["single_analysis_ms"] = single * 1e3;
  state.counters["run_over_single_analysis"] = total / runs / single;
}
BENCHMARK(BM_VaultSizingRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornak::opt

BENCHMARK_MAIN();
