// RecordingCanvas keeps every drawing call with the pen and brush it used, so tests can read a paint.
#pragma once

#include <string>
#include <vector>

#include "platform/canvas.h"

namespace vornak {

enum class CanvasOpKind { MoveTo, LineTo, Polygon, Ellipse, Rectangle, Clear };

struct CanvasOp {
  CanvasOpKind kind = CanvasOpKind::MoveTo;
  Pen pen;
  Brush brush;
  bool invert = false;
  // MoveTo/LineTo: the target point; LineTo also starts with the point it came from (two points).
  // Polygon: its vertices. Ellipse/Rectangle: (left, top), (right, bottom).
  std::vector<CanvasPoint> points;
};

class RecordingCanvas : public Canvas {
 public:
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Polygon(const CanvasPoint* points, int count) override;
  using Canvas::Polygon;
  void Ellipse(int left, int top, int right, int bottom) override;
  void Rectangle(int left, int top, int right, int bottom) override;
  void SetInvert(bool invert) override { invert_ = invert; }
  void Clear() override;
  void Text(int x, int y, const std::string& text, Colour colour) override { texts.push_back(text); }
  // Batches are kept as the single calls they stand for, and counted.
  void Lines(const CanvasLine* lines, int count) override {
    ++lineBatches;
    Canvas::Lines(lines, count);
  }
  void Polygons(const CanvasPoint* points, int count, int vertices) override {
    ++polygonBatches;
    Canvas::Polygons(points, count, vertices);
  }

  std::vector<CanvasOp> ops;
  int lineBatches = 0;
  int polygonBatches = 0;
  int penSelections = 0;
  std::vector<std::string> texts;  // every line of text, in order

 protected:
  void PenChanged() override { ++penSelections; }

 private:
  CanvasOp Make(CanvasOpKind kind) const;
  CanvasPoint position_;
  bool invert_ = false;
};

// The inverted shapes a toolkit that paints only in its paint event shows over the last picture.
// Drawing a shape in invert mode a second time takes it off the list, as it would vanish from the
// screen; shapes drawn without invert stay until the next full paint (DropPlain).
class OverlayList : public Canvas {
 public:
  struct Item {
    CanvasOpKind kind = CanvasOpKind::LineTo;  // LineTo (a segment) or Rectangle
    Pen pen;
    Brush brush;
    bool invert = false;
    CanvasPoint a, b;
    friend bool operator==(const Item&, const Item&) = default;
  };

  void MoveTo(int x, int y) override { position_ = {x, y}; }
  void LineTo(int x, int y) override;
  void Polygon(const CanvasPoint* points, int count) override;
  using Canvas::Polygon;
  void Ellipse(int left, int top, int right, int bottom) override {}
  void Rectangle(int left, int top, int right, int bottom) override;
  void SetInvert(bool invert) override { invert_ = invert; }
  void Clear() override { items_.clear(); }

  // A full paint has drawn the picture again: shapes drawn on top of the old one are gone.
  void DropPlain();
  // Paints the list over a picture: inverted shapes in invert mode, the others as they were drawn.
  void Replay(Canvas& canvas) const;
  const std::vector<Item>& Items() const { return items_; }
  bool Empty() const { return items_.empty(); }

 private:
  void Toggle(const Item& item);
  std::vector<Item> items_;
  CanvasPoint position_;
  bool invert_ = false;
};

}  // namespace vornak
