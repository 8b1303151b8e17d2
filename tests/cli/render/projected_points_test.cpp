// Renders checked where the camera puts known model points, with the camera math written out here apart
// from the view's: every control point's ring must sit where an orthographic look from the stored eye
// to the stored target puts it.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "tests/support/cli_run.h"

namespace vornak {
namespace {

namespace fs = std::filesystem;
using Vec = std::array<double, 3>;

Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Unit(const Vec& a) {
  const double n = std::sqrt(Dot(a, a));
  return {a[0] / n, a[1] / n, a[2] / n};
}
Vec VecOf(const QJsonValue& v) {
  const QJsonArray a = v.toArray();
  return {a[0].toDouble(), a[1].toDouble(), a[2].toDouble()};
}

// The screen of a parallel projection looking from eye to target with the world's z up: x to the right
// of the look, y up. A point's pixel is the one whose cell holds it, rows counted from the top.
struct Camera {
  Vec right, up;
  double minX = 0, minY = 0, scale = 0;
  int height = 0;
  std::array<int, 2> Pixel(const Vec& p) const {
    return {static_cast<int>(std::floor((Dot(p, right) - minX) * scale)),
            height - static_cast<int>(std::floor((Dot(p, up) - minY) * scale))};
  }
};

struct ProjectedPoints : testing::TestWithParam<const char*> {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("vornak_projected_" + std::to_string(::getpid()) + "_" + std::string(GetParam()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_P(ProjectedPoints, EveryControlPointRingIsWhereTheCameraPutsIt) {
  const std::string design = (dir / "d.dvl").string(), picture = (dir / "d.png").string();
  ASSERT_EQ(test_support::Cli({"new", GetParam(), "-o", design}).code, 0);
  test_support::Run info = test_support::Cli({"info", design, "--json"});
  ASSERT_EQ(info.code, 0) << info.err;
  test_support::Run render = test_support::Cli({"render", design, picture});
  ASSERT_EQ(render.code, 0) << render.err;

  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(info.out)).object();
  const QJsonObject view = json["view"].toObject();
  ASSERT_EQ(view["projectionMode"].toInt(), 5);  // the parallel look from the eye
  const Vec eye = VecOf(view["eye"]), target = VecOf(view["target"]);
  const Vec look = Unit({target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]});
  Camera cam;
  cam.right = Unit(Cross(look, {0, 0, 1}));
  cam.up = Cross(cam.right, look);
  const QJsonArray window = view["window"].toArray();  // min x, min y, max x, max y
  cam.minX = window[0].toDouble();
  cam.minY = window[1].toDouble();
  QImage image(QString::fromStdString(picture));
  ASSERT_FALSE(image.isNull());
  cam.scale = image.width() / (window[2].toDouble() - cam.minX);
  cam.height = image.height();

  // A control point is a ring in the 8-pixel box from (x - 4, y - 4), its right and bottom edges left
  // out: each side of the box must show the ring's colour at one of its four middle pixels (other lines
  // may cross the rest).
  const QColor ring(64, 64, 192);
  auto ringAt = [&](int x, int y) { return image.valid(x, y) && image.pixelColor(x, y) == ring; };
  struct Side {
    const char* name;
    int x, y, stepX, stepY;  // the first middle pixel from the point, and the step to the next
  };
  const Side sides[] = {
      {"top", -2, -4, 1, 0}, {"bottom", -2, 3, 1, 0}, {"left", -4, -2, 0, 1}, {"right", 3, -2, 0, 1}};
  const QJsonArray net = json["surface"].toObject()["net"].toArray();
  ASSERT_GT(net.size(), 8);
  int checked = 0;
  for (const QJsonValue& v : net) {
    const Vec p = VecOf(v);
    // The coordinate axes are drawn over the points on them.
    if ((p[0] == 0) + (p[1] == 0) + (p[2] == 0) >= 2) continue;
    const auto [x, y] = cam.Pixel(p);
    if (x < 5 || y < 5 || x + 5 >= image.width() || y + 5 >= image.height()) continue;
    ++checked;
    for (const Side& side : sides) {
      bool seen = false;
      for (int k = 0; k < 4; ++k)
        seen = seen || ringAt(x + side.x + k * side.stepX, y + side.y + k * side.stepY);
      EXPECT_TRUE(seen) << GetParam() << ": no ring on the " << side.name << " of the point at (" << x << ", "
                        << y << ")";
    }
  }
  EXPECT_GT(checked, net.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ProjectedPoints, testing::Values("vault", "dome", "torus", "twisted"));

}  // namespace
}  // namespace vornak
