// Compares a rendered PNG with the stored one pixel for pixel (the raster canvas draws without
// antialiasing, so a render is deterministic); writes the actual picture and a difference picture beside
// the stored one when they differ. VORNAK_REGENERATE=1 stores the actual one.
#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: image_compare EXPECTED.png ACTUAL.png\n");
    return 2;
  }
  const QString expectedPath = QString::fromLocal8Bit(argv[1]);
  const QString actualPath = QString::fromLocal8Bit(argv[2]);
  QImage actual(actualPath);
  if (actual.isNull()) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  const char* regenerate = std::getenv("VORNAK_REGENERATE");
  if (regenerate && QString(regenerate) == "1") {
    if (!actual.save(expectedPath, "PNG")) return 1;
    std::printf("stored %s\n", argv[1]);
    return 0;
  }
  QImage expected(expectedPath);
  QFileInfo info(expectedPath);
  const QString stem = info.path() + "/" + info.completeBaseName();
  auto fail = [&](const char* why) {
    actual.save(stem + ".actual.png", "PNG");
    std::printf("%s: %s (actual picture in %s.actual.png)\n", argv[1], why, qPrintable(stem));
    return 1;
  };
  if (expected.isNull()) return fail("no stored picture (VORNAK_REGENERATE=1 stores one)");
  if (expected.size() != actual.size()) return fail("sizes differ");
  expected = expected.convertToFormat(QImage::Format_RGB32);
  actual = actual.convertToFormat(QImage::Format_RGB32);
  QImage diff(expected.size(), QImage::Format_RGB32);
  diff.fill(Qt::white);
  long long different = 0;
  int largest = 0;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      QColor e = expected.pixelColor(x, y), a = actual.pixelColor(x, y);
      int d = std::max(
          {std::abs(e.red() - a.red()), std::abs(e.green() - a.green()), std::abs(e.blue() - a.blue())});
      largest = std::max(largest, d);
      if (d > 0) {
        ++different;
        diff.setPixelColor(x, y, Qt::red);
      } else if (e != QColor(Qt::white)) {
        diff.setPixelColor(x, y, QColor(220, 220, 220));
      }
    }
  }
  std::printf("%lld pixels differ, by at most %d in a channel\n", different, largest);
  if (different > 0) {
    diff.save(stem + ".diff.png", "PNG");
    return fail("pictures differ");
  }
  return 0;
}
