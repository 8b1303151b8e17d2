// A design with its view on a headless window, plus small helpers to read a recorded paint.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "document/dorvel_doc.h"
#include "optimise/bone_tree.h"
#include "platform/recording_canvas.h"
#include "view/dorvel_view.h"
#include "view/headless_window.h"

namespace vornak::testing_view {

struct DesignFixture : ::testing::Test {
  AppSettings app;
  MemoryProfile profile;
  ScriptedHost host;
  std::unique_ptr<CDorvelDoc> docPtr;
  std::unique_ptr<CDorvelView> viewPtr;
  HeadlessWindow window;

  CDorvelDoc& doc() { return *docPtr; }
  CDorvelView& view() { return *viewPtr; }

  void NewDesign(int shape) {
    if (docPtr) docPtr->SetView(nullptr);
    app.m_nShape = shape;
    docPtr = std::make_unique<CDorvelDoc>(app, profile, host);
    viewPtr = std::make_unique<CDorvelView>(docPtr.get());
    docPtr->SetView(viewPtr.get());
    viewPtr->SetWindowHost(&window);
    docPtr->OnNewDocument();
    viewPtr->OnResize(0, 400, 400);
    viewPtr->OnInitialUpdate();
  }
  void SetUp() override { NewDesign(0); }
  void TearDown() override {
    if (docPtr) docPtr->SetView(nullptr);
  }

  // Plan view with u = x and v = y, the unit square filling a 400 x 400 client area: the model point
  // (x, y) is the pixel (trunc(400 x), 400 + trunc(-400 y)).
  void PlanUnitWindow() {
    view().StandardView(0);
    view().SetWindow(0, 0, 1, 1, 0);
  }

  CBoneTree& Network() {
    if (!doc().m_pBoneTree) doc().ReplaceNetwork();
    return *doc().m_pBoneTree;
  }
  int AddNode(double x, double y, double z, int restraint = 0) {
    CBoneTree& t = Network();
    t.m_aNodes.push_back({x, y, z, 0});
    t.m_aRestraints.push_back(restraint);
    t.m_aNormals.push_back({0, 0, 1});
    return static_cast<int>(t.m_aNodes.size()) - 1;
  }

  PixelPoint PixelOfModel(const Point3D& p) { return view().ModelToScreen(p); }

  RecordingCanvas Paint() {
    RecordingCanvas c;
    view().OnDraw(c);
    return c;
  }
};

inline std::vector<CanvasOp> OpsWithPen(const RecordingCanvas& c, const Pen& pen) {
  std::vector<CanvasOp> out;
  for (const CanvasOp& op : c.ops)
    if (op.pen == pen && op.kind != CanvasOpKind::MoveTo) out.push_back(op);
  return out;
}

inline std::vector<CanvasOp> OpsOfKind(const RecordingCanvas& c, CanvasOpKind kind) {
  std::vector<CanvasOp> out;
  for (const CanvasOp& op : c.ops)
    if (op.kind == kind) out.push_back(op);
  return out;
}

// The order in which the layers first draw, each named by the pen it draws with.
inline std::vector<int> LayerOrder(const RecordingCanvas& c, const std::vector<Pen>& layers) {
  std::vector<int> order;
  for (const CanvasOp& op : c.ops) {
    if (op.kind == CanvasOpKind::MoveTo) continue;
    for (size_t i = 0; i < layers.size(); ++i)
      if (op.pen == layers[i] && std::find(order.begin(), order.end(), static_cast<int>(i)) == order.end())
        order.push_back(static_cast<int>(i));
  }
  return order;
}

}  // namespace vornak::testing_view
