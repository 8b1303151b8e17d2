// QPainterCanvas: the Canvas on a QPainter (a widget or a QImage), antialiasing off.
#pragma once

#include <QPainter>
#include <QPoint>
#include <vector>

#include "platform/canvas.h"

namespace vornak {

class QPainterCanvas : public Canvas {
 public:
  explicit QPainterCanvas(QPainter& painter);

  void MoveTo(int x, int y) override { position_ = QPoint(x, y); }
  void LineTo(int x, int y) override;
  void Polygon(const CanvasPoint* points, int count) override;
  using Canvas::Polygon;
  void Ellipse(int left, int top, int right, int bottom) override;
  void Rectangle(int left, int top, int right, int bottom) override;
  // Inverting draws with XOR, so a white shape drawn twice leaves the picture as it was.
  void SetInvert(bool invert) override;
  void Clear() override;
  void Text(int x, int y, const std::string& text, Colour colour) override;

 protected:
  void PenChanged() override;
  void BrushChanged() override;

 private:
  void SetOpaque(bool opaque);
  QPainter& painter_;
  bool opaque_ = false;
  QPoint position_;
  std::vector<QPoint> points_;
};

}  // namespace vornak
