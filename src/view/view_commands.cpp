// The view's commands: camera steps, standard views, display switches, edit modes and the workplane,
// one row each in the table that the routing, the check marks and the menus read.

#include "document/dorvel_doc.h"
#include "resources/command_ids.h"
#include "view/dorvel_view.h"
#include "view/workplane_dialog.h"

namespace vornak {

namespace {

template <int mode>
void EnterMode(CDorvelView& v) {
  v.SetEditMode(mode);
}
// The network-editing modes start with no triangle nodes picked.
template <int mode>
void EnterNetworkMode(CDorvelView& v) {
  v.triangleCount = 0;
  v.SetEditMode(mode);
}
// The modes that pick the network's triangles show them.
template <int mode>
void EnterTriangleMode(CDorvelView& v) {
  v.triangleCount = 0;
  v.showOpenedSurfaces = 1;
  v.SetEditMode(mode);
}
template <int mode>
bool InMode(const CDorvelView& v) {
  return v.editMode == mode;
}
template <int CDorvelView::*flag>
void Toggle(CDorvelView& v) {
  v.*flag = v.*flag ? 0 : 1;
  v.Repaint();
}
template <int CDorvelView::*flag>
bool IsOn(const CDorvelView& v) {
  return v.*flag != 0;
}
template <int plane>
void Grid(CDorvelView& v) {
  v.SetWorkplaneGrid(plane);
  v.Repaint();
}
template <int plane>
bool OnGrid(const CDorvelView& v) {
  return v.workplanePlane == plane;
}
template <int plane>
void Standard(CDorvelView& v) {
  v.StandardView(plane);
  v.Repaint();
}
template <PanDirection direction>
void Pan(CDorvelView& v) {
  v.PanStep(direction);
  v.Repaint();
}
template <int dHead, int dPitch>
void Rotate(CDorvelView& v) {
  v.RotateStep(dHead, dPitch);
  v.Repaint();
}

// In the order of the menus and the toolbar; a null check means no check mark.
constexpr ViewCommand kViewCommands[] = {
    {ID_ZOOM, EnterMode<kModeZoomWindow>, nullptr},
    {ID_ZOOM_UP,
     [](CDorvelView& v) {
       v.ZoomStep(0.4);
       v.Repaint();
     },
     nullptr},
    {ID_ZOOM_DOWN,
     [](CDorvelView& v) {
       v.ZoomStep(0.6);
       v.Repaint();
     },
     nullptr},
    {ID_ZOOM_EXTENTS,
     [](CDorvelView& v) {
       v.ZoomExtents();
       v.Repaint();
     },
     nullptr},
    {ID_PAN, EnterMode<kModePan>, nullptr},
    {ID_VIEW_ROTATE, EnterMode<kModeViewRotate>, InMode<kModeViewRotate>},
    {ID_VIEW_ROTATE_HEAD, Rotate<10, 0>, nullptr},
    {ID_VIEW_ROTATE_PITCH, Rotate<0, 10>, nullptr},
    {ID_VIEW_PLAN_XY, Standard<kPlaneXY>, nullptr},
    {ID_VIEW_ELEV_XZ, Standard<kPlaneXZ>, nullptr},
    {ID_VIEW_ELEV_YZ, Standard<kPlaneYZ>, nullptr},
    {ID_SHAPE_EDIT_AREA, EnterMode<kModeShapeEditByArea>, InMode<kModeShapeEditByArea>},
    {ID_GRID_XY, Grid<kPlaneXY>, OnGrid<kPlaneXY>},
    {ID_GRID_XZ, Grid<kPlaneXZ>, OnGrid<kPlaneXZ>},
    {ID_GRID_YZ, Grid<kPlaneYZ>, OnGrid<kPlaneYZ>},
    {ID_PAN_LEFT, Pan<kPanLeft>, nullptr},
    {ID_PAN_RIGHT, Pan<kPanRight>, nullptr},
    {ID_PAN_UP, Pan<kPanUp>, nullptr},
    {ID_PAN_DOWN, Pan<kPanDown>, nullptr},
    {ID_SHAPE_EDIT_POINT,
     [](CDorvelView& v) {
       v.SetEditMode(kModeShapeEditByPoint);
       if (CDorvelDoc* doc = v.GetDocument()) doc->m_nPicked = -1;
     },
     InMode<kModeShapeEditByPoint>},
    {ID_ROTATE_LEFT, Rotate<10, 0>, nullptr},
    {ID_ROTATE_RIGHT, Rotate<-10, 0>, nullptr},
    {ID_ROTATE_UP, Rotate<0, -10>, nullptr},
    {ID_ROTATE_DOWN, Rotate<0, 10>, nullptr},
    {ID_SHADE_SURFACE, Toggle<&CDorvelView::showShadedSurface>, IsOn<&CDorvelView::showShadedSurface>},
    {ID_SHOW_BONE, Toggle<&CDorvelView::showBone>, IsOn<&CDorvelView::showBone>},
    {ID_SHOW_OPTIMIZED, Toggle<&CDorvelView::showOptimisedMembers>, IsOn<&CDorvelView::showOptimisedMembers>},
    {ID_LOAD_EDIT_MODE,
     [](CDorvelView& v) {
       v.showLoads = 1;
       v.SetEditMode(kModeLoadEdit);
     },
     InMode<kModeLoadEdit>},
    {ID_SHOW_CONTROL_MESH, Toggle<&CDorvelView::showControlMesh>, IsOn<&CDorvelView::showControlMesh>},
    {ID_SHOW_LOAD, Toggle<&CDorvelView::showLoads>, IsOn<&CDorvelView::showLoads>},
    // A mode of the shown menus and the toolbar, checked like the others.
    {ID_ADD_HOLE, EnterMode<kModeAddHole>, InMode<kModeAddHole>},
    {ID_SELECT_OPENED_SURFACE, Toggle<&CDorvelView::showOpenedSurfaces>,
     IsOn<&CDorvelView::showOpenedSurfaces>},
    {ID_ADD_OPENED_SURFACE,
     [](CDorvelView& v) {
       v.showOpenedSurfaces = 1;
       v.SetEditMode(kModeAddOpenedSurface);
     },
     nullptr},
    {ID_REMOVE_OPENED_SURFACE,
     [](CDorvelView& v) {
       v.showOpenedSurfaces = 1;
       v.SetEditMode(kModeRemoveOpenedSurface);
     },
     nullptr},
    {ID_SET_WIND_DIRECTION, EnterNetworkMode<kModeSetWindDirection>, nullptr},
    {ID_REMOVE_MEMBER, EnterNetworkMode<kModeRemoveMember>, nullptr},
    {ID_ADD_MEMBER, EnterNetworkMode<kModeAddMember>, nullptr},
    {ID_ADD_NODE, EnterNetworkMode<kModeAddNodeOnSurface>, nullptr},
    {ID_REMOVE_NODE, EnterNetworkMode<kModeRemoveNode>, nullptr},
    {ID_ADD_TRIANGLE, EnterTriangleMode<kModeAddTriangle>, nullptr},
    {ID_REMOVE_TRIANGLE, EnterTriangleMode<kModeRemoveTriangle>, nullptr},
    {ID_ADD_FREE_NODE, EnterNetworkMode<kModeAddFreeNode>, nullptr},
    {ID_WORKPLANE_SETTINGS,
     [](CDorvelView& v) {
       if (CDorvelDoc* doc = v.GetDocument()) v.OnWorkplaneSettings(doc->Host());
     },
     nullptr},
};

const ViewCommand* Find(int id) {
  for (const ViewCommand& c : kViewCommands)
    if (c.id == id) return &c;
  return nullptr;
}

}  // namespace

std::span<const ViewCommand> CDorvelView::Commands() { return kViewCommands; }

const std::vector<int>& CDorvelView::CommandIds() {
  static const std::vector<int> ids = [] {
    std::vector<int> v;
    for (const ViewCommand& c : kViewCommands) v.push_back(c.id);
    return v;
  }();
  return ids;
}

bool CDorvelView::HasCheckMark(int id) {
  const ViewCommand* c = Find(id);
  return c ? c->checked != nullptr : HasResultsCheckMark(id);
}

bool CDorvelView::IsCommandChecked(int id) const {
  const ViewCommand* c = Find(id);
  return c && c->checked && c->checked(*this);
}

bool CDorvelView::OnCommand(int id) {
  const ViewCommand* c = Find(id);
  if (!c) return false;
  c->run(*this);
  return true;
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

}  // namespace vornak
