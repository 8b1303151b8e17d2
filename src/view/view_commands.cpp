// The view's commands: camera steps, standard views, display switches, edit modes and the workplane.
#include <algorithm>

#include "document/dorvel_doc.h"
#include "resources/command_ids.h"
#include "view/dorvel_view.h"
#include "view/workplane_dialog.h"

namespace vornak {

const std::vector<int>& CDorvelView::CommandIds() {
  static const std::vector<int> ids = {
      ID_ZOOM,
      ID_ZOOM_UP,
      ID_ZOOM_DOWN,
      ID_ZOOM_EXTENTS,
      ID_PAN,
      ID_VIEW_ROTATE,
      ID_VIEW_ROTATE_HEAD,
      ID_VIEW_ROTATE_PITCH,
      ID_VIEW_PLAN_XY,
      ID_VIEW_ELEV_XZ,
      ID_VIEW_ELEV_YZ,
      ID_SHAPE_EDIT_AREA,
      ID_GRID_XY,
      ID_GRID_XZ,
      ID_GRID_YZ,
      ID_PAN_LEFT,
      ID_PAN_RIGHT,
      ID_PAN_UP,
      ID_PAN_DOWN,
      ID_SHAPE_EDIT_POINT,
      ID_ROTATE_LEFT,
      ID_ROTATE_RIGHT,
      ID_ROTATE_UP,
      ID_ROTATE_DOWN,
      ID_SHADE_SURFACE,
      ID_SHOW_BONE,
      ID_SHOW_OPTIMIZED,
      ID_LOAD_EDIT_MODE,
      ID_SHOW_CONTROL_MESH,
      ID_SHOW_LOAD,
      ID_ADD_HOLE,
      ID_SELECT_OPENED_SURFACE,
      ID_ADD_OPENED_SURFACE,
      ID_REMOVE_OPENED_SURFACE,
      ID_SET_WIND_DIRECTION,
      ID_REMOVE_MEMBER,
      ID_ADD_MEMBER,
      ID_ADD_NODE,
      ID_REMOVE_NODE,
      ID_ADD_TRIANGLE,
      ID_REMOVE_TRIANGLE,
      ID_ADD_FREE_NODE,
      ID_WORKPLANE_SETTINGS,
  };
  return ids;
}

bool CDorvelView::HasCheckMark(int id) {
  switch (id) {
    case ID_VIEW_ROTATE:
    case ID_SHAPE_EDIT_AREA:
    case ID_GRID_XY:
    case ID_GRID_XZ:
    case ID_GRID_YZ:
    case ID_SHAPE_EDIT_POINT:
    case ID_SHADE_SURFACE:
    case ID_SHOW_BONE:
    case ID_SHOW_OPTIMIZED:
    case ID_LOAD_EDIT_MODE:
    case ID_SHOW_CONTROL_MESH:
    case ID_SHOW_LOAD:
    case ID_SELECT_OPENED_SURFACE:
    case ID_ADD_HOLE:  // a mode of the shown menus and the toolbar, checked like the others
      return true;
    default:
      return HasResultsCheckMark(id);
  }
}

bool CDorvelView::IsCommandChecked(int id) const {
  switch (id) {
    case ID_VIEW_ROTATE:
      return editMode == kModeViewRotate;
    case ID_SHAPE_EDIT_AREA:
      return editMode == kModeShapeEditByArea;
    case ID_GRID_XY:
      return workplanePlane == kPlaneXY;
    case ID_GRID_XZ:
      return workplanePlane == kPlaneXZ;
    case ID_GRID_YZ:
      return workplanePlane == kPlaneYZ;
    case ID_SHAPE_EDIT_POINT:
      return editMode == kModeShapeEditByPoint;
    case ID_SHADE_SURFACE:
      return showShadedSurface != 0;
    case ID_SHOW_BONE:
      return showBone != 0;
    case ID_SHOW_OPTIMIZED:
      return showOptimisedMembers != 0;
    case ID_LOAD_EDIT_MODE:
      return editMode == kModeLoadEdit;
    case ID_SHOW_CONTROL_MESH:
      return showControlMesh != 0;
    case ID_SHOW_LOAD:
      return showLoads != 0;
    case ID_SELECT_OPENED_SURFACE:
      return showOpenedSurfaces != 0;
    case ID_ADD_HOLE:
      return editMode == kModeAddHole;
    default:
      return false;
  }
}

bool CDorvelView::LoadCommandsEnabled() const {
  return editMode == kModeLoadEdit && m_pDoc && m_pDoc->m_nPicked != -1;
}

void CDorvelView::SetEditMode(int mode) {
  const bool fresh = mode == kModeShapeEditByArea || mode == kModeShapeEditByPoint || mode == kModeLoadEdit ||
                     (mode >= kModeAddMember && mode <= kModeRemoveTriangle);
  if (fresh && m_pDoc) m_pDoc->ClearSelection();
  if (fresh) pointPicked = 0;
  editMode = mode;
  ClearOverlay();
  Repaint();
}

void CDorvelView::OnWorkplaneSettings(UiHost& host) {
  if (!m_pDoc || !m_pDoc->m_pTreeInput) return;
  const double s = WorkplaneScale(m_pDoc->m_pTreeInput->modelSize[0]);
  WorkplaneDialog dialog;
  dialog.Fill(workplanePlane, workplaneCentre, s);
  if (!host.RunDialog(dialog)) return;
  workplanePlane = dialog.plane;
  BuildWorkplaneGrid(dialog.CentreIn(s), workplanePlane);
  Repaint();
}

bool CDorvelView::OnCommand(int id) {
  auto toggle = [this](int& flag) {
    flag = flag ? 0 : 1;
    Repaint();
  };
  switch (id) {
    case ID_ZOOM:
      SetEditMode(kModeZoomWindow);
      break;
    case ID_ZOOM_UP:
      ZoomStep(0.4);
      Repaint();
      break;
    case ID_ZOOM_DOWN:
      ZoomStep(0.6);
      Repaint();
      break;
    case ID_ZOOM_EXTENTS:
      ZoomExtents();
      Repaint();
      break;
    case ID_PAN:
      SetEditMode(kModePan);
      break;
    case ID_VIEW_ROTATE:
      SetEditMode(kModeViewRotate);
      break;
    case ID_VIEW_ROTATE_HEAD:
    case ID_ROTATE_LEFT:
      RotateStep(10, 0);
      Repaint();
      break;
    case ID_ROTATE_RIGHT:
      RotateStep(-10, 0);
      Repaint();
      break;
    case ID_ROTATE_UP:
      RotateStep(0, -10);
      Repaint();
      break;
    case ID_VIEW_ROTATE_PITCH:
    case ID_ROTATE_DOWN:
      RotateStep(0, 10);
      Repaint();
      break;
    case ID_VIEW_PLAN_XY:
    case ID_VIEW_ELEV_XZ:
    case ID_VIEW_ELEV_YZ:
      StandardView(id == ID_VIEW_PLAN_XY ? kPlaneXY : id == ID_VIEW_ELEV_XZ ? kPlaneXZ : kPlaneYZ);
      Repaint();
      break;
    case ID_SHAPE_EDIT_AREA:
      SetEditMode(kModeShapeEditByArea);
      break;
    case ID_GRID_XY:
    case ID_GRID_XZ:
    case ID_GRID_YZ:
      SetWorkplaneGrid(id - ID_GRID_XY);
      Repaint();
      break;
    case ID_PAN_LEFT:
    case ID_PAN_RIGHT:
    case ID_PAN_UP:
    case ID_PAN_DOWN:
      PanStep(id - ID_PAN_LEFT);
      Repaint();
      break;
    case ID_SHAPE_EDIT_POINT:
      SetEditMode(kModeShapeEditByPoint);
      if (m_pDoc) m_pDoc->m_nPicked = -1;
      break;
    case ID_SHADE_SURFACE:
      toggle(showShadedSurface);
      break;
    case ID_SHOW_BONE:
      toggle(showBone);
      break;
    case ID_SHOW_OPTIMIZED:
      toggle(showOptimisedMembers);
      break;
    case ID_SHOW_CONTROL_MESH:
      toggle(showControlMesh);
      break;
    case ID_SHOW_LOAD:
      toggle(showLoads);
      break;
    case ID_SELECT_OPENED_SURFACE:
      toggle(showOpenedSurfaces);
      break;
    case ID_LOAD_EDIT_MODE:
      showLoads = 1;
      SetEditMode(kModeLoadEdit);
      break;
    case ID_ADD_HOLE:
      SetEditMode(kModeAddHole);
      break;
    case ID_ADD_OPENED_SURFACE:
    case ID_REMOVE_OPENED_SURFACE:
      showOpenedSurfaces = 1;
      SetEditMode(id == ID_ADD_OPENED_SURFACE ? kModeAddOpenedSurface : kModeRemoveOpenedSurface);
      break;
    case ID_SET_WIND_DIRECTION:
      triangleCount = 0;
      SetEditMode(kModeSetWindDirection);
      break;
    case ID_REMOVE_MEMBER:
    case ID_ADD_MEMBER:
    case ID_ADD_NODE:
    case ID_REMOVE_NODE:
    case ID_ADD_FREE_NODE:
      triangleCount = 0;
      SetEditMode(id == ID_REMOVE_MEMBER ? kModeRemoveMember
                  : id == ID_ADD_MEMBER  ? kModeAddMember
                  : id == ID_ADD_NODE    ? kModeAddNodeOnSurface
                  : id == ID_REMOVE_NODE ? kModeRemoveNode
                                         : kModeAddFreeNode);
      break;
    case ID_ADD_TRIANGLE:
    case ID_REMOVE_TRIANGLE:
      triangleCount = 0;
      showOpenedSurfaces = 1;
      SetEditMode(id == ID_ADD_TRIANGLE ? kModeAddTriangle : kModeRemoveTriangle);
      break;
    case ID_WORKPLANE_SETTINGS:
      if (m_pDoc) OnWorkplaneSettings(m_pDoc->Host());
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace vornak
