// Speed of the two internal generators at two network sizes each, so the table shows how the cost grows.
#include <benchmark/benchmark.h>

#include <cmath>

#include "../tests/formgen/literal_growth.h"
#include "common/random.h"
#include "formgen/form_parameter_dialog.h"
#include "formgen/growth_generator.h"
#include "formgen/lattice_generator.h"
#include "surface/initial_shapes.h"

namespace vornak {
namespace {

std::unique_ptr<CSurfaceMesh> DefaultVault() { return std::move(BuildInitialShape(0, 3, 3, 2, 0).surface); }

struct Lists {
  std::vector<BoneNode> surfaceNodes, nodes, prevNodes;
  std::vector<BoneMember> members, prevMembers;
  std::vector<Point3D> normals;
  std::vector<BoneTriangle> triangles, prevTriangles;
  GrowthLists Refs() {
    return {surfaceNodes, nodes, members, normals, triangles, prevNodes, prevMembers, prevTriangles};
  }
};

// 20 evenly spaced starting points; delta[0] is 0.01 for range 0 and 0.01 * sqrt(2) (half the network)
// for range 1. The minimum length follows at half the standard length, so the lengths are not all
// raised to it (the default 0.02 would make every member 0.02 long at these sizes).
TreeInput GrowthParameters(int size) {
  TreeInput t;
  t.ParseStartPoints(EvenStartPoints(20));
  t.delta[0] = size == 0 ? 0.01 : 0.01 * std::sqrt(2.0);
  t.dminlen = t.delta[0] / 2;
  return t;
}

template <typename Generator>
void RunGrowth(benchmark::State& state) {
  auto surface = DefaultVault();
  const TreeInput t = GrowthParameters(static_cast<int>(state.range(0)));
  Lists lists;
  RandomGenerator random;
  for (auto _ : state) {
    Generator generator(lists.Refs(), t, surface.get(), random);
    generator.Run();
    benchmark::DoNotOptimize(lists.nodes.data());
  }
  state.counters["nodes"] = static_cast<double>(lists.nodes.size());
  state.counters["members"] = static_cast<double>(lists.members.size());
  state.counters["pass_nodes"] = static_cast<double>(lists.prevNodes.size());
}

void BM_Generate2(benchmark::State& state) { RunGrowth<GrowthGenerator>(state); }
BENCHMARK(BM_Generate2)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same with the quadratic steps as the text writes them, for comparison.
void BM_Generate2Literal(benchmark::State& state) { RunGrowth<testing_literal::LiteralGrowth>(state); }
BENCHMARK(BM_Generate2Literal)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

// Maximum member length 0.01 (N = 101: 20,604 lattice nodes before merging) and 0.0142 (N = 71:
// 10,224 nodes, about half).
void BM_Generate3(benchmark::State& state) {
  auto surface = DefaultVault();
  const double a = state.range(0) == 0 ? 0.01 : 0.0142;
  LatticeNetwork net;
  for (auto _ : state) {
    SharedRandom().Seed(1);
    BuildLatticeNetwork(*surface, a, 0.01, 0.8, net);
    benchmark::DoNotOptimize(net.nodes.data());
  }
  const double n = 1 - std::trunc(-1 / a);
  state.counters["lattice_nodes"] = 2 * n * (n + 1);
  state.counters["nodes"] = static_cast<double>(net.nodes.size());
  state.counters["members"] = static_cast<double>(net.members.size());
}
BENCHMARK(BM_Generate3)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornak

BENCHMARK_MAIN();
