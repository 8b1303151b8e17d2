// HeadlessWindow: a ViewWindow without a screen, for the command line and the tests: it counts repaint
// requests and beeps, keeps the status-bar coordinates and holds the overlay as a list.
#pragma once

#include "platform/recording_canvas.h"
#include "view/dorvel_view.h"

namespace vornak {

class HeadlessWindow : public ViewWindow {
 public:
  void Invalidate() override {
    ++invalidations;
    overlay.DropPlain();
  }
  void ShowCoordinates(double x, double y, double z) override {
    coordinates = {x, y, z};
    ++coordinateUpdates;
  }
  void Beep() override { ++beeps; }
  Canvas* BeginOverlay() override { return &overlay; }
  void EndOverlay() override {}
  void ClearOverlay() override { overlay.Clear(); }
  void CaptureMouse(bool capture) override { captured = capture; }

  int invalidations = 0;
  int beeps = 0;
  int coordinateUpdates = 0;
  Point3D coordinates;
  bool captured = false;
  OverlayList overlay;
};

}  // namespace vornak
