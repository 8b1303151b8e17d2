// Where the main window opens: the rectangle and state stored in the profile when it last closed.
// The rectangle is the window's area without the desktop's frame, which is not known before showing.
#include <QGuiApplication>
#include <QScreen>

#include "gui/main_window.h"
#include "platform/profile.h"

namespace vornak {

namespace {

// A placement must leave this much of the window on some screen to count as on that screen.
constexpr int kVisibleMinimum = 32;

QRect DefaultPlacement() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return QRect(0, 0, 960, 720);
  const QRect area = screen->availableGeometry();
  QRect r(0, 0, area.width() * 3 / 4, area.height() * 3 / 4);
  r.moveCenter(area.center());
  return r;
}

}  // namespace

void MainWindow::ReadPlacement() {
  windowStatus_ = profile_.GetInt("General", "LastWindowStatus", windowStatus_);
  left_ = profile_.GetInt("General", "LastWindowLeft", left_);
  right_ = profile_.GetInt("General", "LastWindowRight", right_);
  top_ = profile_.GetInt("General", "LastWindowTop", top_);
  bottom_ = profile_.GetInt("General", "LastWindowBottom", bottom_);
}

bool MainWindow::PlacementOnScreen() const {
  const QRect r(left_, top_, std::abs(right_ - left_), std::abs(bottom_ - top_));
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect seen = r.intersected(screen->geometry());
    if (seen.width() >= std::min(kVisibleMinimum, r.width()) &&
        seen.height() >= std::min(kVisibleMinimum, r.height()))
      return true;
  }
  return false;
}

void MainWindow::ShowAtStoredPlacement() {
  if (right_ != left_ && bottom_ != top_ && PlacementOnScreen())
    setGeometry(left_, top_, std::abs(right_ - left_), std::abs(bottom_ - top_));
  else
    setGeometry(DefaultPlacement());
  if (windowStatus_ == 1)
    showMaximized();
  else
    show();
}

void MainWindow::WritePlacement() {
  if (isMaximized()) {
    windowStatus_ = 1;  // the rectangle stays the one read at start
  } else if (isMinimized()) {
    windowStatus_ = 0;
  } else {
    windowStatus_ = 0;
    const QRect g = geometry();
    left_ = g.x();
    top_ = g.y();
    right_ = g.x() + g.width();
    bottom_ = g.y() + g.height();
  }
  profile_.SetInt("General", "LastWindowStatus", windowStatus_);
  profile_.SetInt("General", "LastWindowLeft", left_);
  profile_.SetInt("General", "LastWindowRight", right_);
  profile_.SetInt("General", "LastWindowTop", top_);
  profile_.SetInt("General", "LastWindowBottom", bottom_);
}

}  // namespace vornak
