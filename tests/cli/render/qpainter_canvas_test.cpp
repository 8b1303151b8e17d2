// The QPainter canvas the PNG renders use: exclusive boxes, invert mode that undoes itself, opaque hatches.
#include "platform/qt/qpainter_canvas.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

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

}  // namespace
}  // namespace vornak

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
