// The toolbar images drawn from their SVG files: sharp pixel art with the colours of the pictures they
// replaced.
#include "gui/icons.h"

#include <gtest/gtest.h>

#include <QImage>

#include "gui_fixture.h"
#include "resources/command_ids.h"
#include "resources/command_table.h"

namespace vornak::testing_gui {
namespace {

QImage IconImage(int id) {
  return CommandIcon(id).pixmap(QSize(16, 15)).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(ToolbarIcons, EveryButtonHasASharpImage) {
  Application();
  int buttons = 0;
  for (ToolbarId bar : {ToolbarId::Open, ToolbarId::Main, ToolbarId::View, ToolbarId::Results})
    for (int id : ToolbarButtons(bar)) {
      if (id == 0) continue;
      ++buttons;
      SCOPED_TRACE(FindCommand(id)->menuText);
      const QImage image = IconImage(id);
      ASSERT_EQ(image.size(), QSize(16, 15));
      int opaque = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const int alpha = qAlpha(image.pixel(x, y));
          // A partly covered pixel is antialiasing, which blurs 16 x 15 pixel art.
          EXPECT_TRUE(alpha == 0 || alpha == 255) << x << "," << y << " alpha " << alpha;
          opaque += alpha == 255;
        }
      EXPECT_GT(opaque, 10);
    }
  EXPECT_GT(buttons, 40);
  EXPECT_TRUE(CommandIcon(ID_APP_EXIT).isNull());
}

TEST(ToolbarIcons, PixelsKeepTheirColours) {
  Application();
  struct Case {
    int id, x, y;
    QRgb colour;  // 0: transparent
  };
  const Case cases[] = {
      {ID_FILE_SAVE, 2, 2, qRgb(48, 64, 192)},          // the disk's body
      {ID_FILE_SAVE, 5, 2, qRgb(255, 255, 255)},        // its label
      {ID_ADD_TRIANGLE, 5, 5, qRgb(128, 128, 255)},     // the hatch of the triangle
      {ID_ADD_TRIANGLE, 6, 5, 0},                       // between its lines
      {ID_RESULTS_AXIAL, 5, 3, qRgb(0, 90, 230)},       // compression band
      {ID_RESULTS_AXIAL, 5, 7, 0},                      // between the bands
      {ID_VIEW_ROTATE, 7, 1, qRgb(48, 64, 192)},        // the arrowhead
      {ID_VIEW_PLAN_XY, 11, 4, qRgb(208, 32, 32)},      // the X glyph
      {ID_VIEW_PLAN_XY, 12, 4, 0},                      // inside it
      {ID_SHOW_CONTROL_MESH, 2, 4, 0},                  // a gap of the dotted line
      {ID_SHOW_CONTROL_MESH, 2, 5, qRgb(64, 64, 192)},  // a dot
  };
  for (const Case& c : cases) {
    const QRgb got = IconImage(c.id).pixel(c.x, c.y);
    if (c.colour == 0)
      EXPECT_EQ(qAlpha(got), 0) << c.id << " at " << c.x << "," << c.y;
    else
      EXPECT_EQ(got, c.colour) << c.id << " at " << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace vornak::testing_gui
