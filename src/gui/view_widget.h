// ViewWidget: the window of the one 3D view. The view paints into a picture kept between paints; rubber
// bands live in an overlay list that is replayed over the picture, so they survive every repaint.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "platform/recording_canvas.h"
#include "view/dorvel_view.h"

namespace vornak {

class Session;

class ViewWidget : public QWidget, public ViewWindow {
 public:
  ViewWidget(Session& session, QWidget* parent = nullptr);
  ~ViewWidget() override;

  // ViewWindow
  void Invalidate() override;
  void ShowCoordinates(double x, double y, double z) override;
  void Beep() override;
  Canvas* BeginOverlay() override { return &overlay_; }
  void EndOverlay() override { update(); }
  void ClearOverlay() override;

  // The design made before the window existed is fitted to the view when it is first painted.
  void FitOnFirstPaint() { fitPending_ = true; }
  const OverlayList& Overlay() const { return overlay_; }
  // The last picture of the view, without the overlay.
  const QImage& Picture() const { return picture_; }

  // The last argument says whether the panes may repaint at once (not while the view itself paints).
  std::function<void(double, double, double, bool)> onCoordinates;
  // After every mouse gesture: the main window updates its commands and title.
  std::function<void()> onActivity;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  // Zoom about the pointer.
  void wheelEvent(QWheelEvent*) override;

 private:
  void RenderPicture();
  Session& session_;
  OverlayList overlay_;
  QImage picture_;
  QImage frame_;
  bool dirty_ = true;
  bool fitPending_ = false;
  bool painting_ = false;
};

}  // namespace vornak
