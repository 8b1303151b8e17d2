// ShapeStamps: Qt's pixels of small shapes, drawn once off screen and copied for every repeat of a shape.
#pragma once

#include <QImage>
#include <QPainter>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/canvas.h"

namespace vornak {

// A large network at screen size is hundreds of thousands of lines and polygons a few pixels across, and
// Qt's cost is per shape. Aliased shapes with integer vertices cover the same pixels wherever they sit
// (the raster engine works in fixed point), so each distinct shape is drawn by Qt once, with marker
// colours, and its pixels are kept by kind; a repeat writes them straight into the picture. Pattern
// brushes depend on the absolute pixel, so fills keep only "filled" and take the colour where they land.
class ShapeStamps {
 public:
  enum Kind : uint8_t { kPen, kFill, kWhite };
  struct Pixel {
    int8_t dx, dy;
    Kind kind;
  };
  struct Stamp {
    uint32_t first = 0, count = 0;  // into Pixels()
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool usable = false;
  };
  // Largest offset of a vertex from the first one that a stamp holds.
  static constexpr int kReach = 40;

  // The stamp of a line from (0, 0) to (dx, dy), or null when the shape is not one a stamp can hold.
  const Stamp* Line(const Pen& pen, int dx, int dy);
  // The stamp of a polygon whose first vertex is at (0, 0); `filled` when the brush is not hollow. Pens
  // other than solid or empty are drawn by Qt.
  const Stamp* Polygon(const Pen& pen, bool filled, const CanvasPoint* points, int count);
  const std::vector<Pixel>& Pixels() const { return pixels_; }

  // Ends the off-screen painter; the stamps stay for the next paint.
  void EndPaint();
  // Forgets every stamp (a benchmark's first paint).
  void Clear() {
    stamps_.clear();
    pixels_.clear();
  }

 private:
  struct Key {
    uint64_t a = 0, b = 0;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      uint64_t h = k.a * 0x9E3779B97F4A7C15ull ^ (k.b + 0x632BE59BD9B4E019ull + (k.a << 6) + (k.a >> 2));
      return static_cast<size_t>(h ^ (h >> 29));
    }
  };
  const Stamp* Make(const Key& key, const Pen& pen, bool filled, const CanvasPoint* points, int count,
                    bool line);
  std::unordered_map<Key, Stamp, KeyHash> stamps_;
  std::vector<Pixel> pixels_;
  QImage scratch_;
  std::unique_ptr<QPainter> painter_;
};

// One set of stamps per thread: painting is single-threaded, and a repaint finds the shapes of the last.
ShapeStamps& ThreadShapeStamps();

// The bits of the DiagCross brush at (x & 7, y & 7) with the brush origin at (0, 0).
const std::array<bool, 64>& DiagonalCrossBits();

}  // namespace vornak
