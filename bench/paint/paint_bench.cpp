// A full shaded paint of a large surface against filling the same polygons alone, on a 1024 x 768 image.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <memory>
#include <vector>

#include "app/session.h"
#include "platform/qt/qpainter_canvas.h"

namespace vornak {
namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kPatchNumber = 100;

struct Scene {
  MemoryProfile profile;
  ScriptedHost host;
  Session session{profile, host, "/tmp/vornak-bench"};
  Scene() {
    session.NewDocument(0);
    session.Doc().m_nPatchNumber = kPatchNumber;
    session.Doc().Retessellate();
    session.View().OnResize(0, kWidth, kHeight);
    session.View().ZoomExtents();
    session.View().showShadedSurface = 1;
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_ShadedPaint(benchmark::State& state) {
  Scene& scene = TheScene();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    QPainterCanvas canvas(painter);
    scene.session.View().PaintWindow(canvas);
  }
  state.counters["facets"] = static_cast<double>(scene.session.Doc().m_pSurface->facets.size());
}
BENCHMARK(BM_ShadedPaint)->Unit(benchmark::kMillisecond);

// The same polygons in the same pixels, already projected, sorted and shaded.
struct FillScene {
  std::vector<std::vector<CanvasPoint>> polygons;
  std::vector<Colour> colours;
  explicit FillScene(Scene& scene) {
    CDorvelView& view = scene.session.View();
    {
      QImage scratch(kWidth, kHeight, QImage::Format_RGB32);
      QPainter painter(&scratch);
      QPainterCanvas canvas(painter);
      view.PaintWindow(canvas);  // leaves the facets in painted order
    }
    unsigned k = 0;
    for (const auto& f : scene.session.Doc().m_pSurface->facets) {
      std::vector<CanvasPoint> pts;
      for (const Point3D& v : f->vertices) {
        CanvasPoint p;
        view.PixelOf(v, p);
        pts.push_back(p);
      }
      polygons.push_back(std::move(pts));
      k = k * 1103515245u + 12345u;
      colours.push_back(
          {static_cast<uint8_t>(k >> 24), static_cast<uint8_t>(k >> 16), static_cast<uint8_t>(k >> 8)});
    }
  }
  void Fill(QImage& image) const {
    QPainter painter(&image);
    QPainterCanvas canvas(painter);
    canvas.Clear();
    canvas.SelectPen(kNullPen);
    for (size_t i = 0; i < polygons.size(); ++i) {
      canvas.SelectBrush(SolidBrush(colours[i]));
      canvas.Polygon(polygons[i]);
    }
  }
};

void BM_FillPolygonsOnly(benchmark::State& state) {
  FillScene fill(TheScene());
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) fill.Fill(image);
  state.counters["facets"] = static_cast<double>(fill.polygons.size());
}
BENCHMARK(BM_FillPolygonsOnly)->Unit(benchmark::kMillisecond);

// Paint and fill alternately, so a busy machine slows both alike: the time is the paint's, the
// counter `paint_over_fill` the ratio of the two sums (the goal is at most 1.5).
void BM_PaintOverFill(benchmark::State& state) {
  Scene& scene = TheScene();
  FillScene fill(scene);
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  double paintSeconds = 0, fillSeconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    {
      QPainter painter(&image);
      QPainterCanvas canvas(painter);
      scene.session.View().PaintWindow(canvas);
    }
    auto t1 = std::chrono::steady_clock::now();
    fill.Fill(image);
    auto t2 = std::chrono::steady_clock::now();
    double paint = std::chrono::duration<double>(t1 - t0).count();
    paintSeconds += paint;
    fillSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(paint);
  }
  state.counters["fill_ms"] = fillSeconds * 1000 / static_cast<double>(state.iterations());
  state.counters["paint_over_fill"] = paintSeconds / fillSeconds;
}
BENCHMARK(BM_PaintOverFill)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornak

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
