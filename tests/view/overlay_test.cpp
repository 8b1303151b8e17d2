// The overlay list that stands in for drawing in invert mode outside a paint.
#include <gtest/gtest.h>

#include "platform/recording_canvas.h"

namespace vornak {
namespace {

TEST(OverlayList, InvertedShapesDrawnTwiceDisappearPlainOnesLastUntilTheNextPaint) {
  OverlayList overlay;
  overlay.SetInvert(true);
  overlay.SelectPen({PenStyle::Solid, 0, kWhite});
  overlay.Rectangle(10, 10, 50, 40);
  overlay.MoveTo(0, 0);
  overlay.LineTo(5, 5);
  EXPECT_EQ(overlay.Items().size(), 2u);
  overlay.Rectangle(10, 10, 50, 40);
  ASSERT_EQ(overlay.Items().size(), 1u);
  EXPECT_EQ(overlay.Items()[0].kind, CanvasOpKind::LineTo);
  overlay.SetInvert(false);
  overlay.MoveTo(1, 1);
  overlay.LineTo(2, 2);
  overlay.LineTo(2, 2 + 0);
  EXPECT_EQ(overlay.Items().size(), 3u);  // plain shapes are not toggled

  RecordingCanvas screen;
  overlay.Replay(screen);
  ASSERT_EQ(screen.ops.size(), 6u);
  EXPECT_TRUE(screen.ops[1].invert);
  EXPECT_FALSE(screen.ops[3].invert);

  // A repaint keeps the rubber band and drops what was drawn over the old picture.
  overlay.DropPlain();
  EXPECT_EQ(overlay.Items().size(), 1u);
  overlay.Clear();
  EXPECT_TRUE(overlay.Empty());
}

}  // namespace
}  // namespace vornak
