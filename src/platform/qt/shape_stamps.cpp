// The stamps of small shapes: made by Qt in a scratch image with marker colours, kept by shape.
#include "platform/qt/shape_stamps.h"

#include <QBrush>
#include <QPen>
#include <algorithm>

#include "platform/qt/qpainter_canvas.h"

namespace vornak {

namespace {

// Markers: the scratch background, the fill and the pen. None is white, which dash gaps take.
constexpr QRgb kUntouched = 0xff010203u;
constexpr QRgb kFillMarker = 0xff0a141eu;
constexpr QRgb kPenMarker = 0xff28323cu;
constexpr QRgb kWhiteRgb = 0xffffffffu;
// Room around the shape for wide pens and round caps.
constexpr int kMargin = 4;
constexpr int kScratch = 2 * (ShapeStamps::kReach + kMargin) + 2;
constexpr int kOrigin = ShapeStamps::kReach + kMargin;

bool InReach(int v) { return v >= -ShapeStamps::kReach && v <= ShapeStamps::kReach; }

uint64_t Byte(int v) { return static_cast<uint64_t>(static_cast<uint8_t>(static_cast<int8_t>(v))); }

uint64_t PenBits(const Pen& pen) {
  return static_cast<uint64_t>(pen.style) | (static_cast<uint64_t>(std::clamp(pen.width, 0, 255)) << 8);
}

}  // namespace

ShapeStamps& ThreadShapeStamps() {
  thread_local ShapeStamps stamps;
  return stamps;
}

const std::array<bool, 64>& DiagonalCrossBits() {
  static const std::array<bool, 64> bits = [] {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter p(&image);
      p.fillRect(0, 0, 8, 8, QBrush(Qt::black, Qt::DiagCrossPattern));
    }
    std::array<bool, 64> out{};
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) out[static_cast<size_t>(y * 8 + x)] = image.pixel(x, y) == qRgb(0, 0, 0);
    return out;
  }();
  return bits;
}

const ShapeStamps::Stamp* ShapeStamps::Line(const Pen& pen, int dx, int dy) {
  if (pen.style == PenStyle::Null || pen.width > 8 || !InReach(dx) || !InReach(dy)) return nullptr;
  Key key{1 | (PenBits(pen) << 8), Byte(dx) | (Byte(dy) << 8)};
  auto it = stamps_.find(key);
  if (it != stamps_.end()) return it->second.usable ? &it->second : nullptr;
  CanvasPoint points[2] = {{0, 0}, {dx, dy}};
  return Make(key, pen, false, points, 2, true);
}

const ShapeStamps::Stamp* ShapeStamps::Polygon(const Pen& pen, bool filled, const CanvasPoint* points,
                                               int count) {
  if (count < 1 || count > 5 || pen.width > 1) return nullptr;
  if (pen.style != PenStyle::Solid && pen.style != PenStyle::Null) return nullptr;
  uint64_t b = 0;
  for (int i = 1; i < count; ++i) {
    const int dx = points[i].x - points[0].x, dy = points[i].y - points[0].y;
    if (!InReach(dx) || !InReach(dy)) return nullptr;
    b |= (Byte(dx) | (Byte(dy) << 8)) << (16 * (i - 1));
  }
  Key key{
      2 | (PenBits(pen) << 8) | (static_cast<uint64_t>(filled) << 24) | (static_cast<uint64_t>(count) << 32),
      b};
  auto it = stamps_.find(key);
  if (it != stamps_.end()) return it->second.usable ? &it->second : nullptr;
  CanvasPoint rel[5];
  for (int i = 0; i < count; ++i) rel[i] = {points[i].x - points[0].x, points[i].y - points[0].y};
  return Make(key, pen, filled, rel, count, false);
}

const ShapeStamps::Stamp* ShapeStamps::Make(const Key& key, const Pen& pen, bool filled,
                                            const CanvasPoint* points, int count, bool line) {
  // Bounded memory: a view that keeps turning makes new shapes without end.
  if (stamps_.size() > 200000 || pixels_.size() > (size_t{16} << 20)) Clear();
  if (!painter_) {
    if (scratch_.isNull()) scratch_ = QImage(kScratch, kScratch, QImage::Format_RGB32);
    if (scratch_.isNull()) return nullptr;
    painter_ = std::make_unique<QPainter>(&scratch_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setBackground(QBrush(Qt::white));
  }
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < count; ++i) {
    minX = std::min(minX, points[i].x);
    maxX = std::max(maxX, points[i].x);
    minY = std::min(minY, points[i].y);
    maxY = std::max(maxY, points[i].y);
  }
  const int x0 = kOrigin + minX - kMargin, x1 = kOrigin + maxX + kMargin;
  const int y0 = kOrigin + minY - kMargin, y1 = kOrigin + maxY + kMargin;
  for (int y = y0; y <= y1; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(scratch_.scanLine(y));
    std::fill(row + x0, row + x1 + 1, kUntouched);
  }
  painter_->setPen(pen.style == PenStyle::Null ? QPen(Qt::NoPen)
                                               : MakeQPen(pen, QColor::fromRgb(kPenMarker)));
  painter_->setBrush(filled ? QBrush(QColor::fromRgb(kFillMarker)) : QBrush(Qt::NoBrush));
  // Dash gaps are white, as the canvas draws them; fills are kept by kind, so they need no background.
  const bool gaps = line && (pen.style == PenStyle::Dashed || pen.style == PenStyle::Dotted);
  painter_->setBackgroundMode(gaps ? Qt::OpaqueMode : Qt::TransparentMode);
  QPoint q[5];
  for (int i = 0; i < count; ++i) q[i] = QPoint(kOrigin + points[i].x, kOrigin + points[i].y);
  if (line)
    painter_->drawLine(q[0], q[1]);
  else
    painter_->drawPolygon(q, count, Qt::OddEvenFill);

  Stamp stamp;
  stamp.first = static_cast<uint32_t>(pixels_.size());
  stamp.usable = true;
  stamp.minX = stamp.minY = 1 << 20;
  stamp.maxX = stamp.maxY = -(1 << 20);
  for (int y = y0; y <= y1 && stamp.usable; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(scratch_.constScanLine(y));
    for (int x = x0; x <= x1; ++x) {
      const QRgb c = row[x];
      if (c == kUntouched) continue;
      Kind kind;
      if (c == kPenMarker)
        kind = kPen;
      else if (c == kFillMarker)
        kind = kFill;
      else if (c == kWhiteRgb)
        kind = kWhite;
      else {
        stamp.usable = false;  // a blend, not a plain write: leave this shape to Qt
        break;
      }
      // A pixel at the edge of the scratch area may belong to a shape that reaches beyond it.
      if (x == x0 || x == x1 || y == y0 || y == y1) {
        stamp.usable = false;
        break;
      }
      const int dx = x - kOrigin, dy = y - kOrigin;
      pixels_.push_back({static_cast<int8_t>(dx), static_cast<int8_t>(dy), kind});
      stamp.minX = std::min(stamp.minX, dx);
      stamp.maxX = std::max(stamp.maxX, dx);
      stamp.minY = std::min(stamp.minY, dy);
      stamp.maxY = std::max(stamp.maxY, dy);
    }
  }
  if (!stamp.usable) pixels_.resize(stamp.first);
  stamp.count = static_cast<uint32_t>(pixels_.size()) - stamp.first;
  if (stamp.count == 0) stamp.minX = stamp.minY = stamp.maxX = stamp.maxY = 0;
  auto [it, inserted] = stamps_.emplace(key, stamp);
  return it->second.usable ? &it->second : nullptr;
}

void ShapeStamps::EndPaint() { painter_.reset(); }

}  // namespace vornak
