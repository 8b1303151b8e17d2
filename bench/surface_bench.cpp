// Speed of the surface work done on every control-point drag and by the lattice generator.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "../tests/surface/literal_reference.h"
#include "app/session.h"
#include "common/random.h"
#include "platform/recording_canvas.h"
#include "surface/initial_shapes.h"
#include "surface/surface_mesh.h"

namespace vornak {
namespace {

std::unique_ptr<CSurfaceMesh> DefaultVault() { return std::move(BuildInitialShape(0, 3, 3, 2, 0).surface); }

// Re-tessellation at the document's "patch number" (100 gives 156,816 facets).
void BM_TessellateVault(benchmark::State& state) {
  auto s = DefaultVault();
  const int samples = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(s->Tessellate(samples, nullptr));
  state.counters["facets"] = static_cast<double>(s->facets.size());
}
BENCHMARK(BM_TessellateVault)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The first tessellation of a surface allocates every facet.
void BM_TessellateNewSurface(benchmark::State& state) {
  auto s = DefaultVault();
  for (auto _ : state) {
    state.PauseTiming();
    auto fresh = std::make_unique<CSurfaceMesh>(2, 2, 3, 3);
    fresh->net = s->net;
    state.ResumeTiming();
    benchmark::DoNotOptimize(fresh->Tessellate(100, nullptr));
    state.PauseTiming();
    fresh.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TessellateNewSurface)->Unit(benchmark::kMillisecond);

void BM_TessellateVaultWithHoles(benchmark::State& state) {
  auto s = DefaultVault();
  std::vector<Point3D> holes = {{0.3, 0.3, 0.1}, {0.7, 0.6, 0.15}, {0.5, 0.5, 0.05}};
  for (auto _ : state) benchmark::DoNotOptimize(s->Tessellate(100, &holes));
  state.counters["facets"] = static_cast<double>(s->facets.size());
}
BENCHMARK(BM_TessellateVaultWithHoles)->Unit(benchmark::kMillisecond);

struct Lattice {
  std::vector<BoneNode> nodes, params;
  std::vector<BoneMember> members;
};

// The lattice at the smallest step the dialog allows: about 20,000 nodes.
Lattice MakeLattice(CSurfaceMesh& s) {
  Lattice l;
  SharedRandom().Seed(1);
  s.JitteredLattice(l.nodes, l.params, l.members, 0.01, 0.01, 0.8);
  return l;
}

void BM_JitteredLattice(benchmark::State& state) {
  auto s = DefaultVault();
  Lattice l;
  for (auto _ : state) l = MakeLattice(*s);
  state.counters["nodes"] = static_cast<double>(l.nodes.size());
}
BENCHMARK(BM_JitteredLattice)->Unit(benchmark::kMillisecond);

template <bool kLiteral>
void BM_MergeCloseNodes(benchmark::State& state) {
  auto s = DefaultVault();
  const Lattice base = MakeLattice(*s);
  size_t left = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Lattice l = base;
    state.ResumeTiming();
    if constexpr (kLiteral)
      left = static_cast<size_t>(literal::MergeCloseNodes(l.params, l.nodes, l.members, 0.01));
    else
      left = static_cast<size_t>(s->MergeCloseNodes(l.params, l.nodes, l.members, 0.01));
  }
  state.counters["nodes"] = static_cast<double>(base.nodes.size());
  state.counters["left"] = static_cast<double>(left);
}
BENCHMARK(BM_MergeCloseNodes<false>)->Name("BM_MergeCloseNodes")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeCloseNodes<true>)
    ->Name("BM_MergeCloseNodes_literal")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

template <bool kLiteral>
void BM_TrianglesFromMembers(benchmark::State& state) {
  auto s = DefaultVault();
  Lattice l = MakeLattice(*s);
  s->MergeCloseNodes(l.params, l.nodes, l.members, 0.01);
  std::vector<BoneTriangle> triangles;
  for (auto _ : state) {
    if constexpr (kLiteral)
      literal::TrianglesFromMembers(l.members, triangles);
    else
      s->TrianglesFromMembers(l.members, triangles);
  }
  state.counters["members"] = static_cast<double>(l.members.size());
  state.counters["triangles"] = static_cast<double>(triangles.size());
}
BENCHMARK(BM_TrianglesFromMembers<false>)->Name("BM_TrianglesFromMembers")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrianglesFromMembers<true>)
    ->Name("BM_TrianglesFromMembers_literal")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_NodeNormals(benchmark::State& state) {
  auto s = DefaultVault();
  Lattice l = MakeLattice(*s);
  std::vector<Point3D> normals;
  for (auto _ : state) benchmark::DoNotOptimize(s->NodeNormals(l.params, normals));
  state.counters["nodes"] = static_cast<double>(l.params.size());
}
BENCHMARK(BM_NodeNormals)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornak

namespace vornak {
namespace {

// A design of about 10 MB: 400,000 small avoid holes scattered over the surface at patch number 100.
// Opening it tessellates the surface; the first paint draws the wireframe around the holes.
std::string HoleHeavyDesign() {
  // Removed when the benchmark program ends.
  static struct File {
    std::string path;
    ~File() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove(path, ec);
    }
  } file;
  std::string& path = file.path;
  if (!path.empty()) return path;
  path = (std::filesystem::temp_directory_path() / ("vornak_holes_" + std::to_string(::getpid()) + ".dvl"))
             .string();
  MemoryProfile profile;
  ScriptedHost host;
  Session s(profile, host, std::filesystem::temp_directory_path().string());
  s.NewDocument(0);
  s.Doc().m_nPatchNumber = 100;
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> unit(0.0, 1.0), radius(0.0001, 0.0005);
  auto& holes = s.Doc().m_pTreeInput->avoidRegions;
  for (int i = 0; i < 400000; ++i) holes.push_back({unit(rng), unit(rng), radius(rng)});
  s.Doc().m_pTreeInput->nr = static_cast<int>(holes.size());
  s.Save(path, false);
  return path;
}

void BM_OpenHoleHeavyDesign(benchmark::State& state) {
  const std::string path = HoleHeavyDesign();
  MemoryProfile profile;
  ScriptedHost host;
  size_t facets = 0;
  for (auto _ : state) {
    Session s(profile, host, std::filesystem::temp_directory_path().string());
    if (s.Open(path, false) != nullptr) {
      state.SkipWithError("the design did not open");
      return;
    }
    RecordingCanvas canvas;
    s.View().OnDraw(canvas);
    facets = s.Doc().m_pSurface->facets.size();
    benchmark::DoNotOptimize(canvas);
  }
  state.counters["holes"] = 400000;
  state.counters["facets"] = static_cast<double>(facets);
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  state.counters["goal_s"] = 2.0;
}
BENCHMARK(BM_OpenHoleHeavyDesign)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace vornak

BENCHMARK_MAIN();
