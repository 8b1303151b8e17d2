// The QPainter canvas: pens, brushes and shapes mapped onto Qt's raster painter.
#include "platform/qt/qpainter_canvas.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QPen>
#include <QRect>
#include <QRectF>
#include <QVector>
#include <algorithm>

namespace vornak {

namespace {

QColor ToQColor(const Colour& c) { return QColor(c.r, c.g, c.b); }

// Right and bottom are exclusive: a box of width w covers w pixels. Qt's outlines take one pixel more
// than the width they are given.
QRect OutlineBox(int left, int top, int right, int bottom) {
  int l = std::min(left, right), r = std::max(left, right);
  int t = std::min(top, bottom), b = std::max(top, bottom);
  return QRect(l, t, r - l - 1, b - t - 1);
}

}  // namespace

QPainterCanvas::QPainterCanvas(QPainter& painter) : painter_(painter) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  // Gaps of hatched brushes and styled pens are white, as on the original device; Qt fills them only in
  // opaque mode, which is switched on just for those (it also whitens some outline pixels of shapes).
  painter_.setBackground(QBrush(Qt::white));
  painter_.setBackgroundMode(Qt::TransparentMode);
  PenChanged();
  BrushChanged();
}

void QPainterCanvas::PenChanged() {
  const Pen& p = CurrentPen();
  if (p.style == PenStyle::Null) {
    painter_.setPen(Qt::NoPen);
    return;
  }
  QPen pen(ToQColor(p.colour));
  pen.setWidth(p.width);
  if (p.width > 1) {
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  if (p.style == PenStyle::Dashed) pen.setDashPattern(QVector<qreal>{18, 6});
  if (p.style == PenStyle::Dotted) pen.setDashPattern(QVector<qreal>{3, 3});
  painter_.setPen(pen);
}

void QPainterCanvas::BrushChanged() {
  const Brush& b = CurrentBrush();
  switch (b.style) {
    case BrushStyle::Solid:
      painter_.setBrush(QBrush(ToQColor(b.colour)));
      break;
    case BrushStyle::DiagonalCross:
      painter_.setBrush(QBrush(ToQColor(b.colour), Qt::DiagCrossPattern));
      break;
    case BrushStyle::Hollow:
      painter_.setBrush(Qt::NoBrush);
      break;
  }
}

void QPainterCanvas::SetOpaque(bool opaque) {
  if (opaque == opaque_) return;
  opaque_ = opaque;
  painter_.setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
}

void QPainterCanvas::LineTo(int x, int y) {
  SetOpaque(CurrentPen().style == PenStyle::Dashed || CurrentPen().style == PenStyle::Dotted);
  QPoint to(x, y);
  if (CurrentPen().style != PenStyle::Null) painter_.drawLine(position_, to);
  position_ = to;
}

void QPainterCanvas::Polygon(const CanvasPoint* points, int count) {
  if (count <= 0) return;
  SetOpaque(CurrentBrush().style == BrushStyle::DiagonalCross);
  points_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) points_[static_cast<size_t>(i)] = QPoint(points[i].x, points[i].y);
  painter_.drawPolygon(points_.data(), count, Qt::OddEvenFill);
}

void QPainterCanvas::Ellipse(int left, int top, int right, int bottom) {
  SetOpaque(CurrentBrush().style == BrushStyle::DiagonalCross);
  painter_.drawEllipse(QRectF(OutlineBox(left, top, right, bottom)));
}

void QPainterCanvas::Rectangle(int left, int top, int right, int bottom) {
  SetOpaque(CurrentBrush().style == BrushStyle::DiagonalCross);
  painter_.drawRect(OutlineBox(left, top, right, bottom));
}

void QPainterCanvas::SetInvert(bool invert) {
  painter_.setCompositionMode(invert ? QPainter::RasterOp_SourceXorDestination
                                     : QPainter::CompositionMode_SourceOver);
}

void QPainterCanvas::Text(int x, int y, const std::string& text, Colour colour) {
  painter_.save();
  QFont font = painter_.font();
  font.setPixelSize(12);
  painter_.setFont(font);
  painter_.setPen(ToQColor(colour));
  painter_.setBackgroundMode(Qt::TransparentMode);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  const QFontMetrics metrics(font);
  painter_.drawText(QPoint(x, y + metrics.ascent()), QString::fromStdString(text));
  painter_.restore();
}

void QPainterCanvas::Clear() {
  QPaintDevice* device = painter_.device();
  if (!device) return;
  painter_.save();
  painter_.setCompositionMode(QPainter::CompositionMode_Source);
  painter_.fillRect(QRect(0, 0, device->width(), device->height()), Qt::white);
  painter_.restore();
}

}  // namespace vornak
