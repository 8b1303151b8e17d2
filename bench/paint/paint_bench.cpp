// A full shaded paint of a large surface against filling the same polygons alone, on a 1024 x 768 image.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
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

// The same polygons in the same pixels and colours, already projected, sorted and shaded.
void BM_FillPolygonsOnly(benchmark::State& state) {
  Scene& scene = TheScene();
  CDorvelView& view = scene.session.View();
  std::vector<std::vector<CanvasPoint>> polygons;
  std::vector<Colour> colours;
  {
    QImage scratch(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&scratch);
    QPainterCanvas canvas(painter);
    view.PaintWindow(canvas);  // leaves the facets sorted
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
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    QPainterCanvas canvas(painter);
    canvas.Clear();
    canvas.SelectPen(kNullPen);
    for (size_t i = 0; i < polygons.size(); ++i) {
      canvas.SelectBrush(SolidBrush(colours[i]));
      canvas.Polygon(polygons[i]);
    }
  }
  state.counters["facets"] = static_cast<double>(polygons.size());
}
BENCHMARK(BM_FillPolygonsOnly)->Unit(benchmark::kMillisecond);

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
