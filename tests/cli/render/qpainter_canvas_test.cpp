// The QPainter canvas the PNG renders use: exclusive boxes, invert mode that undoes itself, opaque hatches.
#include "platform/qt/qpainter_canvas.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

namespace vornak {
namespace {

struct CanvasFixture : testing::Test {
  QImage image{40, 40, QImage::Format_RGB32};
  void SetUp() override { image.fill(QColor(10, 100, 200)); }
  QColor At(int x, int y) const { return image.pixelColor(x, y); }
};

TEST_F(CanvasFixture, EllipseBoxesExcludeRightAndBottom) {
  {
    QPainter p(&image);
    QPainterCanvas c(p);
    c.Clear();
    c.SelectPen({PenStyle::Solid, 0, {0, 0, 0}});
    c.SelectBrush(SolidBrush({255, 0, 0}));
    c.Ellipse(10, 10, 18, 18);
  }
  int minX = 99, maxX = -1, minY = 99, maxY = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (At(x, y) != QColor(Qt::white)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  EXPECT_EQ(minX, 10);
  EXPECT_EQ(maxX, 17);
  EXPECT_EQ(minY, 10);
  EXPECT_EQ(maxY, 17);
  EXPECT_EQ(At(13, 13), QColor(255, 0, 0));
}

TEST_F(CanvasFixture, InvertModeDrawnTwiceLeavesThePictureAsItWas) {
  const QImage before = image.copy();
  QPainter p(&image);
  QPainterCanvas c(p);
  c.SetInvert(true);
  c.SelectPen({PenStyle::Solid, 0, kWhite});
  c.SelectBrush(kHollowBrush);
  c.Rectangle(5, 5, 30, 25);
  c.MoveTo(0, 39);
  c.LineTo(39, 0);
  p.end();
  EXPECT_NE(image, before);
  const QColor inverted(255 - 10, 255 - 100, 255 - 200);
  EXPECT_EQ(image.pixelColor(5, 5), inverted);
  // The rectangle's right and bottom edges are exclusive.
  EXPECT_EQ(image.pixelColor(29, 15), inverted);
  EXPECT_EQ(image.pixelColor(30, 15), QColor(10, 100, 200));
  EXPECT_EQ(image.pixelColor(12, 24), inverted);
  EXPECT_EQ(image.pixelColor(12, 25), QColor(10, 100, 200));
  p.begin(&image);
  QPainterCanvas again(p);
  again.SetInvert(true);
  again.SelectPen({PenStyle::Solid, 0, kWhite});
  again.SelectBrush(kHollowBrush);
  again.Rectangle(5, 5, 30, 25);
  again.MoveTo(0, 39);
  again.LineTo(39, 0);
  p.end();
  EXPECT_EQ(image, before);
}

TEST_F(CanvasFixture, HatchedPolygonsHaveOpaqueWhiteGaps) {
  {
    QPainter p(&image);
    QPainterCanvas c(p);
    c.SelectPen(kNullPen);
    c.SelectBrush(HatchBrush({255, 128, 255}));
    CanvasPoint square[4] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    c.Polygon(square, 4);
  }
  int hatch = 0, white = 0, other = 0;
  for (int y = 5; y < 35; ++y)
    for (int x = 5; x < 35; ++x) {
      QColor q = At(x, y);
      if (q == QColor(255, 128, 255))
        ++hatch;
      else if (q == QColor(Qt::white))
        ++white;
      else
        ++other;
    }
  EXPECT_GT(hatch, 0);
  EXPECT_GT(white, hatch);
  EXPECT_EQ(other, 0);
}

// The batches copy Qt's pixels of repeated small shapes instead of asking Qt again; the picture must be
// the one the single calls give, pixel for pixel, for every pen and brush the view uses, for shapes too
// large to keep, for shapes at and across the picture's edges, and where the painter clips or inverts.
struct BatchCase {
  const char* name;
  Pen pen;
  Brush brush;
  int vertices;  // 2: lines
  int reach;     // largest size of a shape
};

class BatchesMatchSingleCalls : public testing::TestWithParam<BatchCase> {};

TEST_P(BatchesMatchSingleCalls, PixelForPixel) {
  const BatchCase& bc = GetParam();
  constexpr int kWidth = 160, kHeight = 120, kShapes = 3000;
  std::vector<CanvasPoint> points;
  unsigned seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
  };
  for (int i = 0; i < kShapes; ++i) {
    // Mostly small shapes, which repeat; some large ones, and some that cross the edges.
    const int reach = i % 10 == 0 ? 3 * bc.reach : bc.reach;
    const int x = next(kWidth + 20) - 10, y = next(kHeight + 20) - 10;
    for (int v = 0; v < bc.vertices; ++v) points.push_back({x + next(reach + 1), y + next(reach + 1)});
    if (bc.vertices == 5) points.back() = points[points.size() - 5];  // closed, as the member faces
  }
  auto paint = [&](bool batched, int mode) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) image.setPixelColor(x, y, QColor(x, y, (x * y) & 255));
    QPainter p(&image);
    if (mode == 1) p.setClipRect(20, 10, 100, 90);
    QPainterCanvas c(p);
    if (mode == 2) c.SetInvert(true);
    c.SelectPen(bc.pen);
    c.SelectBrush(bc.brush);
    if (bc.vertices == 2) {
      std::vector<CanvasLine> lines;
      for (size_t i = 0; i < points.size(); i += 2) lines.push_back({points[i], points[i + 1]});
      if (batched)
        c.Lines(lines.data(), static_cast<int>(lines.size()));
      else
        for (const CanvasLine& l : lines) {
          c.MoveTo(l.a.x, l.a.y);
          c.LineTo(l.b.x, l.b.y);
        }
    } else if (batched) {
      c.Polygons(points.data(), kShapes, bc.vertices);
    } else {
      for (int i = 0; i < kShapes; ++i) c.Polygon(points.data() + i * bc.vertices, bc.vertices);
    }
    p.end();
    return image;
  };
  for (int mode : {0, 1, 2}) {
    const QImage single = paint(false, mode);
    // Twice: the second batch finds every shape already kept.
    for (int round = 0; round < 2; ++round) {
      const QImage batch = paint(true, mode);
      int differ = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) differ += batch.pixel(x, y) != single.pixel(x, y);
      EXPECT_EQ(differ, 0) << "mode " << mode << ", round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BatchesMatchSingleCalls,
    testing::Values(BatchCase{"WideRoundLines", {PenStyle::Solid, 3, {60, 60, 60}}, kHollowBrush, 2, 6},
                    BatchCase{"WideLongLines", {PenStyle::Solid, 3, {0, 0, 0}}, kHollowBrush, 2, 40},
                    BatchCase{"DashedLines", {PenStyle::Dashed, 1, {90, 90, 90}}, kHollowBrush, 2, 30},
                    BatchCase{"DottedThinLines", {PenStyle::Dotted, 0, {0, 0, 200}}, kHollowBrush, 2, 12},
                    BatchCase{"ThinLines", {PenStyle::Solid, 0, {192, 192, 192}}, kHollowBrush, 2, 8},
                    BatchCase{"HatchedTriangles", kThinBlackPen, HatchBrush({255, 128, 255}), 3, 6},
                    BatchCase{"HatchedTrianglesNoPen", kNullPen, HatchBrush({128, 128, 255}), 3, 8},
                    BatchCase{"SolidFacesOutlined", kThinBlackPen, SolidBrush({10, 200, 30}), 5, 7},
                    BatchCase{"SolidQuadsNoPen", kNullPen, SolidBrush({200, 100, 0}), 4, 10},
                    BatchCase{"HollowTriangles", {PenStyle::Solid, 1, {255, 0, 0}}, kHollowBrush, 3, 5},
                    BatchCase{
                        "DashedPenPolygons", {PenStyle::Dashed, 0, {0, 0, 0}}, HatchBrush({0, 0, 0}), 3, 30}),
    [](const testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vornak

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
