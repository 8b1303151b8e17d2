// View commands: effects, check marks, the update hints and the Workplane settings dialog.
#include "resources/command_ids.h"
#include "view/workplane_dialog.h"
#include "view_fixture.h"

namespace vornak::testing_view {
namespace {

using CommandTest = DesignFixture;

TEST_F(CommandTest, ModeCommandsSetTheModeAndTheirCheckMarks) {
  struct Case {
    int id;
    int mode;
  };
  const Case cases[] = {{ID_ZOOM, 4},
                        {ID_PAN, 5},
                        {ID_VIEW_ROTATE, 0},
                        {ID_SHAPE_EDIT_AREA, 2},
                        {ID_SHAPE_EDIT_POINT, 3},
                        {ID_LOAD_EDIT_MODE, 6},
                        {ID_ADD_HOLE, 7},
                        {ID_ADD_OPENED_SURFACE, 8},
                        {ID_REMOVE_OPENED_SURFACE, 9},
                        {ID_SET_WIND_DIRECTION, 10},
                        {ID_ADD_MEMBER, 11},
                        {ID_REMOVE_MEMBER, 12},
                        {ID_ADD_NODE, 13},
                        {ID_ADD_FREE_NODE, 14},
                        {ID_REMOVE_NODE, 15},
                        {ID_ADD_TRIANGLE, 16},
                        {ID_REMOVE_TRIANGLE, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    doc().m_nPicked = 3;
    doc().m_aSelection = {3};
    view().pointPicked = 1;
    int before = window.invalidations;
    ASSERT_TRUE(view().OnCommand(c.id));
    EXPECT_EQ(view().editMode, c.mode);
    EXPECT_GT(window.invalidations, before);
    // The shape and node modes start without a pick.
    bool fresh = c.mode == 2 || c.mode == 3 || c.mode == 6 || c.mode >= 11;
    EXPECT_EQ(view().pointPicked == 0, fresh);
    EXPECT_EQ(doc().m_nPicked == -1, fresh);
    EXPECT_EQ(doc().m_aSelection.empty(), fresh);
    for (int id : {ID_VIEW_ROTATE, ID_SHAPE_EDIT_AREA, ID_SHAPE_EDIT_POINT, ID_LOAD_EDIT_MODE})
      EXPECT_EQ(view().IsCommandChecked(id),
                (id == ID_VIEW_ROTATE && c.mode == 0) || (id == ID_SHAPE_EDIT_AREA && c.mode == 2) ||
                    (id == ID_SHAPE_EDIT_POINT && c.mode == 3) || (id == ID_LOAD_EDIT_MODE && c.mode == 6));
  }
  EXPECT_FALSE(view().OnCommand(ID_ADD_LOAD));  // a document command
}

TEST_F(CommandTest, DisplaySwitchesToggleAndShowTheirState) {
  struct Case {
    int id;
    int CDorvelView::*flag;
  };
  const Case cases[] = {{ID_SHADE_SURFACE, &CDorvelView::showShadedSurface},
                        {ID_SHOW_BONE, &CDorvelView::showBone},
                        {ID_SHOW_OPTIMIZED, &CDorvelView::showOptimisedMembers},
                        {ID_SHOW_CONTROL_MESH, &CDorvelView::showControlMesh},
                        {ID_SHOW_LOAD, &CDorvelView::showLoads},
                        {ID_SELECT_OPENED_SURFACE, &CDorvelView::showOpenedSurfaces}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    int start = view().*c.flag;
    EXPECT_EQ(view().IsCommandChecked(c.id), start != 0);
    view().OnCommand(c.id);
    EXPECT_EQ(view().*c.flag, start ? 0 : 1);
    EXPECT_EQ(view().IsCommandChecked(c.id), start == 0);
    view().OnCommand(c.id);
    EXPECT_EQ(view().*c.flag, start);
  }
  view().showOpenedSurfaces = 0;
  view().OnCommand(ID_REMOVE_TRIANGLE);
  EXPECT_EQ(view().showOpenedSurfaces, 1);
}

TEST_F(CommandTest, CameraCommandsMoveTheWindowAndRepaint) {
  const double width = view().windowMaxX - view().windowMinX;
  view().OnCommand(ID_ZOOM_UP);
  EXPECT_NEAR(view().windowMaxX - view().windowMinX, width * 0.8, 1e-12);
  view().OnCommand(ID_ZOOM_DOWN);
  EXPECT_NEAR(view().windowMaxX - view().windowMinX, width * 0.96, 1e-12);
  const double cx = view().windowCentreX;
  view().OnCommand(ID_PAN_LEFT);
  EXPECT_GT(view().windowCentreX, cx);
  view().OnCommand(ID_PAN_RIGHT);
  EXPECT_NEAR(view().windowCentreX, cx, 1e-12);
  const double head = view().head;
  view().OnCommand(ID_ROTATE_LEFT);
  EXPECT_NE(view().head, head);
  view().OnCommand(ID_ROTATE_RIGHT);
  EXPECT_NEAR(view().head, head, 1e-9);
  view().OnCommand(ID_VIEW_PLAN_XY);
  EXPECT_TRUE(view().IsCommandChecked(ID_GRID_XY));
  view().OnCommand(ID_VIEW_ELEV_YZ);
  EXPECT_TRUE(view().IsCommandChecked(ID_GRID_YZ));
  int before = window.invalidations;
  view().OnCommand(ID_ZOOM_EXTENTS);
  EXPECT_EQ(window.invalidations, before + 1);
}

TEST_F(CommandTest, GridXZWhileAPointIsPickedCentresOnIt) {
  doc().m_ptPicked = {0.3, 0.4, 0.2};
  view().pointPicked = 1;
  view().OnCommand(ID_GRID_XZ);
  EXPECT_EQ(view().workplanePlane, 1);
  EXPECT_EQ(view().workplaneCentre, (Point3D{0.3, 0.4, 0.2}));
  EXPECT_TRUE(view().IsCommandChecked(ID_GRID_XZ));
  EXPECT_FALSE(view().IsCommandChecked(ID_GRID_XY));
  view().pointPicked = 0;
  view().OnCommand(ID_GRID_YZ);
  EXPECT_EQ(view().workplaneCentre, (Point3D{0, 0.5, 0.5}));
}

TEST_F(CommandTest, UpdateHintsOnlyEverTurnDisplaysOn) {
  view().showBone = 0;
  view().showOptimisedMembers = 0;
  view().OnUpdate(24);
  EXPECT_EQ(view().showBone, 0);
  EXPECT_EQ(view().showOptimisedMembers, 0);
  view().OnUpdate(9);
  EXPECT_EQ(view().showBone, 1);
  view().OnUpdate(17);
  EXPECT_EQ(view().showOptimisedMembers, 1);
  view().showControlMesh = view().showShadedSurface = view().showLoads = 0;
  view().OnUpdate(1 | 2 | 4 | 32);
  EXPECT_EQ(view().showControlMesh + view().showShadedSurface + view().showLoads, 3);
  view().OnUpdate(0);
  EXPECT_EQ(view().showControlMesh + view().showShadedSurface + view().showLoads, 3);
}

TEST_F(CommandTest, WorkplaneSettingsShowMetresAndApplyOnOk) {
  ASSERT_EQ(doc().m_pTreeInput->modelSize[0], 20.0);
  WorkplaneDialog* shown = nullptr;
  host.onDialog = [&](DialogModel& m) {
    shown = dynamic_cast<WorkplaneDialog*>(&m);
    EXPECT_EQ(m.Title(), "Workplane settings");
    EXPECT_EQ(shown->plane, 0);
    EXPECT_EQ(shown->centreX, "10");
    EXPECT_EQ(shown->centreY, "10");
    EXPECT_EQ(shown->centreZ, "0");
    shown->plane = 1;
    shown->centreX = "5";
    shown->centreY = "2.5";
    shown->centreZ = "abc";
    auto error = m.Validate();
    EXPECT_TRUE(error && error->field == WorkplaneDialog::kCentreZ);
    EXPECT_EQ(error->message, "Please enter a number.");
    shown->centreZ = "-4";
    return !m.Validate();
  };
  view().OnCommand(ID_WORKPLANE_SETTINGS);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(view().workplanePlane, 1);
  EXPECT_EQ(view().workplaneCentre, (Point3D{0.25, 0.125, -0.2}));
  EXPECT_EQ(view().workplaneGrid.size(), 22u);
  EXPECT_EQ(view().workplaneGrid[0].a, (Point3D{-0.75, 0.125, -1.2}));

  // Cancel changes nothing; a plane or size from a file that the dialog cannot show is brought in range.
  host.onDialog = [](DialogModel&) { return false; };
  view().OnCommand(ID_WORKPLANE_SETTINGS);
  EXPECT_EQ(view().workplanePlane, 1);
  view().workplanePlane = 7;
  doc().m_pTreeInput->modelSize[0] = 0;
  host.onDialog = [](DialogModel& m) {
    auto& d = dynamic_cast<WorkplaneDialog&>(m);
    EXPECT_EQ(d.plane, 0);
    EXPECT_EQ(d.centreX, "0.25");
    return !m.Validate();
  };
  view().OnCommand(ID_WORKPLANE_SETTINGS);
  EXPECT_EQ(view().workplanePlane, 0);
  EXPECT_EQ(view().workplaneCentre, (Point3D{0.25, 0.125, -0.2}));
  // Without parameters there is no dialog.
  doc().m_pTreeInput.reset();
  bool asked = false;
  host.onDialog = [&](DialogModel&) { return asked = true; };
  view().OnCommand(ID_WORKPLANE_SETTINGS);
  EXPECT_FALSE(asked);
}

TEST_F(CommandTest, ANewDocumentAfterAnotherResetsCameraWorkplaneAndMode) {
  view().OnCommand(ID_VIEW_ELEV_XZ);
  view().OnCommand(ID_ADD_MEMBER);
  view().resetPending = 0;  // as after reading a view record
  doc().OnNewDocument();
  view().OnInitialUpdate();
  EXPECT_EQ(view().editMode, 0);
  EXPECT_EQ(view().workplanePlane, 0);
  EXPECT_EQ(view().eye, (Point3D{1000, -1000, 1000}));
}

}  // namespace
}  // namespace vornak::testing_view
