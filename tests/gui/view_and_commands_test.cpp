// The view widget's rubber bands across repaints, New and its Cancel, the Environment Setting, and the
// progress window of a child run with its Cancel.
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <fstream>

#include "gui_fixture.h"
#include "resources/command_ids.h"

namespace vornak::testing_gui {
namespace {

TEST_F(GuiFixture, ZoomRubberBandSurvivesARepaintAndLeavesNothingBehind) {
  ASSERT_TRUE(Start());
  Trigger(ID_ZOOM);
  const QPoint a(60, 60), b(160, 130);
  QTest::mousePress(&View(), Qt::LeftButton, Qt::NoModifier, a);
  QTest::mouseMove(&View(), b);
  ASSERT_FALSE(View().Overlay().Empty());
  const auto items = View().Overlay().Items();
  ViewState().Repaint();  // something else asks for a full paint meanwhile
  View().repaint();
  EXPECT_EQ(View().Overlay().Items(), items);
  // The band is on the screen, inverted over the white background.
  const QImage shown = View().grab().toImage();
  EXPECT_NE(shown.pixel(a.x(), (a.y() + b.y()) / 2), View().Picture().pixel(a.x(), (a.y() + b.y()) / 2));
  const double width = ViewState().windowMaxX - ViewState().windowMinX;
  QTest::mouseRelease(&View(), Qt::LeftButton, Qt::NoModifier, b);
  EXPECT_TRUE(View().Overlay().Empty());
  EXPECT_LT(ViewState().windowMaxX - ViewState().windowMinX, width);
  View().repaint();
  EXPECT_EQ(View().grab().toImage().pixel(a.x(), (a.y() + b.y()) / 2),
            View().Picture().pixel(a.x(), (a.y() + b.y()) / 2));
}

TEST_F(GuiFixture, NewAsksForTheShapeAndCancelKeepsTheDesignAndItsView) {
  ASSERT_TRUE(Start());
  Trigger(ID_SHADE_SURFACE);
  Doc().SetModifiedFlag();
  shapeChoice = -1;
  Trigger(ID_FILE_NEW);
  EXPECT_EQ(messages.back(), "Save changes to Untitled?");
  EXPECT_EQ(titles.back(), "Initial Shape");
  EXPECT_TRUE(Doc().IsModified());
  EXPECT_EQ(Doc().m_pTreeInput->ist, 1);
  EXPECT_EQ(ViewState().showShadedSurface, 1);
  shapeChoice = 2;
  QTest::keyClick(&View(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(Doc().m_pTreeInput->ist, 3);
  EXPECT_FALSE(Doc().IsModified());
}

TEST_F(GuiFixture, EnvironmentSettingRefusesElevenAndSetsTheNextNewSurface) {
  ASSERT_TRUE(Start());
  onDialog = [this](QDialog& d) {
    Type(d, "uN", "11");
    Click(d, "ok");
    EXPECT_EQ(messages.back(), "Please enter an integer between 3 and 10.");
    Type(d, "uN", "5");
    Type(d, "vN", "4");
    Click(d, "ok");
    return d.result();
  };
  Trigger(ID_ENVIRONMENT_SETTING);  // on no menu and without a key
  EXPECT_EQ(S().App().m_nControlU, 5);
  EXPECT_EQ(S().App().m_nControlV, 4);
  const size_t before = Doc().m_pSurface->net.size();
  Trigger(ID_FILE_NEW);
  EXPECT_NE(Doc().m_pSurface->net.size(), before);
}

TEST_F(GuiFixture, ARunningChildShowsItsOutputAndCancelEndsIt) {
  const fs::path fake = fs::path(VORNAK_TEST_BIN_DIR) / "fake_child";
  if (!fs::exists(fake)) GTEST_SKIP() << "fake_child is not built";
  fs::copy_file(fake, dir / "opt.exe");
  std::ofstream(dir / "fake_mode.txt") << "hang";
  shapeChoice = 4;
  chosenFile = VORNAK_TEST_DATA "/stl/dome.stl";
  ASSERT_TRUE(Start());
  onDialog = [](QDialog& d) {
    Click(d, "ok");
    return d.result();
  };
  QString shownLine;
  bool modal = false;
  std::function<void()> cancelWhenShown = [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != "progressWindow" || !w->isVisible()) continue;
      auto* line = w->findChild<QLabel*>("lastLine");
      if (line && line->text().startsWith("fake")) {
        shownLine = line->text();
        modal = w->isModal();
        if (auto* cancel = w->findChild<QAbstractButton*>()) cancel->click();
        return;
      }
    }
    QTimer::singleShot(20, cancelWhenShown);
  };
  QTimer::singleShot(20, cancelWhenShown);
  QElapsedTimer clock;
  clock.start();
  Key(Qt::Key_F8);
  EXPECT_LT(clock.elapsed(), 20000);  // the child sleeps for a minute unless it is ended
  EXPECT_EQ(shownLine, "fake child running: hang");
  EXPECT_TRUE(modal);
}

}  // namespace
}  // namespace vornak::testing_gui
