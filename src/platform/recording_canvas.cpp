// The recording canvas of the tests and the overlay list of toolkits that paint only in paint events.
#include "platform/recording_canvas.h"

#include <algorithm>

namespace vornak {

CanvasOp RecordingCanvas::Make(CanvasOpKind kind) const {
  CanvasOp op;
  op.kind = kind;
  op.pen = CurrentPen();
  op.brush = CurrentBrush();
  op.invert = invert_;
  return op;
}

void RecordingCanvas::MoveTo(int x, int y) {
  CanvasOp op = Make(CanvasOpKind::MoveTo);
  op.points = {{x, y}};
  ops.push_back(std::move(op));
  position_ = {x, y};
}

void RecordingCanvas::LineTo(int x, int y) {
  CanvasOp op = Make(CanvasOpKind::LineTo);
  op.points = {position_, {x, y}};
  ops.push_back(std::move(op));
  position_ = {x, y};
}

void RecordingCanvas::Polygon(const CanvasPoint* points, int count) {
  CanvasOp op = Make(CanvasOpKind::Polygon);
  op.points.assign(points, points + count);
  ops.push_back(std::move(op));
}

void RecordingCanvas::Ellipse(int left, int top, int right, int bottom) {
  CanvasOp op = Make(CanvasOpKind::Ellipse);
  op.points = {{left, top}, {right, bottom}};
  ops.push_back(std::move(op));
}

void RecordingCanvas::Rectangle(int left, int top, int right, int bottom) {
  CanvasOp op = Make(CanvasOpKind::Rectangle);
  op.points = {{left, top}, {right, bottom}};
  ops.push_back(std::move(op));
}

void RecordingCanvas::Clear() { ops.push_back(Make(CanvasOpKind::Clear)); }

void OverlayList::Toggle(const Item& item) {
  if (item.invert) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it != items_.end()) {
      items_.erase(it);
      return;
    }
  }
  items_.push_back(item);
}

void OverlayList::LineTo(int x, int y) {
  Toggle({CanvasOpKind::LineTo, CurrentPen(), CurrentBrush(), invert_, position_, {x, y}});
  position_ = {x, y};
}

void OverlayList::Polygon(const CanvasPoint* points, int count) {
  // Only outlines reach the overlay; a polygon is kept as its edges.
  for (int i = 0; i < count; ++i) {
    CanvasPoint a = points[i], b = points[(i + 1) % count];
    Toggle({CanvasOpKind::LineTo, CurrentPen(), CurrentBrush(), invert_, a, b});
  }
}

void OverlayList::Rectangle(int left, int top, int right, int bottom) {
  Toggle({CanvasOpKind::Rectangle, CurrentPen(), CurrentBrush(), invert_, {left, top}, {right, bottom}});
}

void OverlayList::DropPlain() {
  std::erase_if(items_, [](const Item& i) { return !i.invert; });
}

void OverlayList::Replay(Canvas& canvas) const {
  Pen oldPen = canvas.CurrentPen();
  Brush oldBrush = canvas.CurrentBrush();
  for (const Item& item : items_) {
    canvas.SetInvert(item.invert);
    canvas.SelectPen(item.pen);
    canvas.SelectBrush(item.brush);
    if (item.kind == CanvasOpKind::Rectangle) {
      canvas.Rectangle(item.a.x, item.a.y, item.b.x, item.b.y);
    } else {
      canvas.MoveTo(item.a.x, item.a.y);
      canvas.LineTo(item.b.x, item.b.y);
    }
  }
  canvas.SetInvert(false);
  canvas.SelectPen(oldPen);
  canvas.SelectBrush(oldBrush);
}

}  // namespace vornak
