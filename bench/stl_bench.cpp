// Import time of real-size STL models (200,000 triangles, text and packed) through the new-document path.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "common/number_format.h"
#include "common/text_file.h"
#include "document/dorvel_doc.h"
#include "surface/stl_reader.h"

namespace {

using namespace vornak;
namespace fs = std::filesystem;

constexpr int kQuadsU = 400;
constexpr int kQuadsV = 250;  // 2 x 400 x 250 = 200,000 triangles

// A shell roof in millimetres: 40 m x 25 m in plan, a smooth double curvature, float coordinates.
Point3D RoofPoint(int i, int j) {
  float x = static_cast<float>(i * 100.0);
  float y = static_cast<float>(j * 100.0);
  float z = static_cast<float>(6000.0 * std::sin(3.141592653589793 * i / kQuadsU) *
                               std::sin(3.141592653589793 * j / kQuadsV));
  return {x, y, z};
}

template <typename Emit>
void ForEachTriangle(Emit emit) {
  for (int i = 0; i < kQuadsU; ++i)
    for (int j = 0; j < kQuadsV; ++j) {
      Point3D a = RoofPoint(i, j), b = RoofPoint(i + 1, j), c = RoofPoint(i + 1, j + 1),
              d = RoofPoint(i, j + 1);
      emit(a, b, c);
      emit(a, c, d);
    }
}

Point3D FloatNormal(const Point3D& a, const Point3D& b, const Point3D& c) {
  Point3D n = Normalise(Cross(b - a, c - a));
  return {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
}

// The layout most tools write: indented lines, nine significant digits.
std::string AsciiModel() {
  std::string out = "solid roof\n";
  auto p3 = [](const Point3D& p) {
    return FormatGeneral(p.x, 9) + " " + FormatGeneral(p.y, 9) + " " + FormatGeneral(p.z, 9);
  };
  ForEachTriangle([&](const Point3D& a, const Point3D& b, const Point3D& c) {
    out += "  facet normal " + p3(FloatNormal(a, b, c)) + "\n    outer loop\n";
    for (const Point3D& v : {a, b, c}) out += "      vertex " + p3(v) + "\n";
    out += "    endloop\n  endfacet\n";
  });
  return out + "endsolid roof\n";
}

std::string BinaryModel() {
  std::string out = "binary roof";
  out.resize(80, ' ');
  auto put32 = [&out](uint32_t u) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
  };
  put32(2 * kQuadsU * kQuadsV);
  ForEachTriangle([&](const Point3D& a, const Point3D& b, const Point3D& c) {
    for (const Point3D& p : {FloatNormal(a, b, c), a, b, c})
      for (double v : {p.x, p.y, p.z}) put32(std::bit_cast<uint32_t>(static_cast<float>(v)));
    out.append(2, '\0');
  });
  return out;
}

bool WriteModels(const fs::path& dir) {
  return WriteTextFile((dir / "roof_ascii.stl").string(), AsciiModel()) == 0 &&
         WriteTextFile((dir / "roof_binary.stl").string(), BinaryModel()) == 0;
}

fs::path& ModelFolder() {
  static fs::path dir;
  return dir;
}

void BM_ImportStl(benchmark::State& state, const char* file) {
  std::string path = (ModelFolder() / file).string();
  AppSettings app;
  app.m_nShape = 4;
  MemoryProfile profile;
  ScriptedHost host;
  host.onFile = [&path](const FileChoice&, std::string& out) {
    out = path;
    return true;
  };
  CDorvelDoc doc(app, profile, host);
  for (auto _ : state) {
    doc.OnNewDocument();
    benchmark::DoNotOptimize(doc.m_pBoneTree.get());
  }
  if (!host.messages.empty() || !doc.m_pBoneTree) {
    state.SkipWithError("the import was refused");
    return;
  }
  state.counters["triangles"] = static_cast<double>(doc.m_pBoneTree->m_aTriangles.size());
  state.counters["nodes"] = static_cast<double>(doc.m_pBoneTree->m_aNodes.size());
  state.counters["members"] = static_cast<double>(doc.m_pBoneTree->m_aMembers.size());
  state.counters["MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}
BENCHMARK_CAPTURE(BM_ImportStl, ascii_200000, "roof_ascii.stl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportStl, binary_200000, "roof_binary.stl")->Unit(benchmark::kMillisecond);

// The network build alone, from polygons already read.
void BM_BuildStlNetwork(benchmark::State& state) {
  std::string bytes;
  ReadWholeFile((ModelFolder() / "roof_binary.stl").string(), bytes);
  std::vector<StlPolygon> polygons;
  std::vector<Point3D> normals;
  ReadStl(bytes, polygons, normals, 1.0);
  for (auto _ : state) {
    StlNetwork net;
    BuildStlNetwork(polygons, normals, net);
    benchmark::DoNotOptimize(net.members.data());
  }
  state.counters["triangles"] = static_cast<double>(polygons.size());
}
BENCHMARK(BM_BuildStlNetwork)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // --write-stl-files=DIR writes the models and stops: bench/rows/stl_admesh.sh times admesh on them.
  const char* flag = "--write-stl-files=";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
      return WriteModels(argv[i] + std::strlen(flag)) ? 0 : 1;
  benchmark::Initialize(&argc, argv);
  ModelFolder() = fs::temp_directory_path() / ("vornak_stl_bench_" + std::to_string(std::random_device{}()));
  fs::create_directories(ModelFolder());
  if (!WriteModels(ModelFolder())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(ModelFolder());
  return 0;
}
