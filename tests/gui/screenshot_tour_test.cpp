// Pictures of the main window and of every dialog, for the manual and docs/. Runs only when
// VORNAK_SCREENSHOTS names a folder, on a real X server with a window manager (docs/make_screenshots.sh).
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <map>

#include "gui_fixture.h"
#include "resources/command_ids.h"

namespace vornak::testing_gui {
namespace {

struct Tour : GuiFixture {
  fs::path out;
  std::map<std::string, int> seen;

  // The window with its frame, as the screen shows it.
  void Shoot(QWidget& w, const std::string& name) {
    w.show();
    w.raise();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(500);  // the window manager draws the frame
    const QRect f = w.frameGeometry();
    QPixmap shot = w.screen()->grabWindow(0, f.x(), f.y(), f.width(), f.height());
    EXPECT_TRUE(shot.save(QString::fromStdString((out / (name + ".png")).string())));
  }
  static std::string FileName(const std::string& title) {
    std::string name;
    for (char c : title) {
      if (std::isalnum(static_cast<unsigned char>(c)))
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      else if (!name.empty() && name.back() != '_')
        name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
  }
  void ShootMain(const std::string& name) {
    QApplication::processEvents();
    View().repaint();
    Shoot(Window(), name);
  }
};

TEST_F(Tour, ScreenshotTour) {
  const char* folder = std::getenv("VORNAK_SCREENSHOTS");
  if (!folder || !*folder) GTEST_SKIP() << "set VORNAK_SCREENSHOTS to a folder to take the pictures";
  out = fs::absolute(folder);
  fs::create_directories(out);
  fs::copy_file(VORNAK_BIN_DIR "/opt.exe", dir / "opt.exe");
  {
    // A window size that reads well in the manual.
    QtProfile ini(Ini());
    ini.SetInt("General", "LastWindowLeft", 40);
    ini.SetInt("General", "LastWindowTop", 40);
    ini.SetInt("General", "LastWindowRight", 1000);
    ini.SetInt("General", "LastWindowBottom", 760);
  }
  beforeAnswer = [this](QDialog& d) {
    if (qobject_cast<QMessageBox*>(&d) || qobject_cast<QFileDialog*>(&d)) return;
    std::string name = FileName(d.windowTitle().toStdString());
    if (seen[name]++) name += "_" + std::to_string(seen[name]);
    Shoot(d, name);
  };
  ASSERT_TRUE(Start());
  ShootMain("main_window");

  for (int id : {ID_DOCUMENT_SETTING, ID_WORKPLANE_SETTINGS, ID_ENVIRONMENT_SETTING, ID_APP_ABOUT})
    Trigger(id);
  Doc().AddHole(0.5, 0.5, 0.1);
  onDialog = [](QDialog& d) {
    if (d.windowTitle() == "Set Hole") {
      Type(d, "x", "0.25");
      Type(d, "y", "0.25");
      Type(d, "radius", "0.08");
      Click(d, "ok");
    } else {
      Click(d, "add");
      Click(d, "ok");
    }
    return d.result();
  };
  Trigger(ID_EDIT_HOLE);
  Trigger(ID_SHADE_SURFACE);
  ShootMain("main_window_holes");

  // A design with a member network for the loads and the optimiser.
  shapeChoice = 4;
  chosenFile = VORNAK_TEST_DATA "/stl/dome.stl";
  onDialog = nullptr;
  Trigger(ID_FILE_NEW);
  Trigger(ID_LOAD_EDIT_MODE);
  const auto& nodes = Doc().m_pBoneTree->m_aNodes;
  for (size_t k = nodes.size() / 2; k < nodes.size() && Doc().m_nPicked < 0; ++k)
    ClickAt(Pixel({nodes[k].x, nodes[k].y, nodes[k].z}));
  ASSERT_GE(Doc().m_nPicked, 0);
  onDialog = [](QDialog& d) {
    if (d.windowTitle() == "Vertical Load") {
      Type(d, "pz", "10");
      Click(d, "threeD");
    } else {
      Type(d, "px", "2");
      Type(d, "pz", "-10");
      Click(d, "ok");
    }
    return d.result();
  };
  Key(Qt::Key_F10);
  ShootMain("main_window_load");

  onDialog = [](QDialog& d) {
    Click(d, "ok");
    return d.result();
  };
  Key(Qt::Key_F8);
  ShootMain("main_window_sized");
  Trigger(ID_CONFIRM_RESULT);

  // The progress window, with a program that waits until it is cancelled.
  fs::remove(dir / "opt.exe");
  fs::copy_file(VORNAK_TEST_BIN_DIR "/fake_child", dir / "opt.exe");
  std::ofstream(dir / "fake_mode.txt") << "hang";
  std::function<void()> shootProgress = [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* line = w->findChild<QLabel*>("lastLine");
      if (w->objectName() == "progressWindow" && w->isVisible() && line && line->text().startsWith("fake")) {
        Shoot(*w, "progress");
        if (auto* cancel = w->findChild<QAbstractButton*>()) cancel->click();
        return;
      }
    }
    QTimer::singleShot(50, shootProgress);
  };
  QTimer::singleShot(50, shootProgress);
  onDialog = [](QDialog& d) {
    Click(d, "ok");
    return d.result();
  };
  Key(Qt::Key_F8);
}

}  // namespace
}  // namespace vornak::testing_gui
