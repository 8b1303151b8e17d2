// The command table's entries and the menus and toolbars built from them.
#include "resources/command_table.h"

#include <algorithm>

#include "resources/command_ids.h"

namespace vornak {

namespace {

using M = MenuId;
using T = ToolbarId;

const std::vector<CommandInfo> kCommands = {
    // File
    {ID_FILE_NEW, "&New\tCtrl+N", "Create a new design\nNew", {"Ctrl+N"}, M::File, T::Main, 0},
    {ID_FILE_OPEN, "&Open...\tCtrl+O", "Open an existing design\nOpen", {"Ctrl+O"}, M::File, T::Open, 0},
    {ID_FILE_SAVE, "&Save\tCtrl+S", "Save the design\nSave", {"Ctrl+S"}, M::File, T::Main, 25},
    {ID_FILE_SAVE_AS, "Save &As...", "Save the design with a new name\nSave As", {}, M::File},
    {ID_EXPORT_DXF, "&Export to DXF...", "Export the sized members to DXF\nExport to DXF", {}, M::File},
    {ID_DOCUMENT_SETTING, "&Document Setting...", "Document Setting\nDocument Setting", {}, M::File},
    {ID_FILE_MRU_FILE1, "Recent File", "Open this design\nRecent File", {}, M::File},
    {ID_APP_EXIT, "E&xit", "Quit the program; asks to save a modified design\nExit", {}, M::File},
    // Edit
    {ID_EDIT_UNDO, "&Undo\tCtrl+Z", "Undo the last change\nUndo", {"Ctrl+Z", "Alt+Backspace"}, M::Edit},
    {ID_EDIT_REDO, "&Redo\tCtrl+Y", "Redo the change undone last\nRedo", {"Ctrl+Y", "Ctrl+Shift+Z"}, M::Edit},
    {ID_ADD_LOAD, "&Add Load", "Add Load\nAdd Load", {}, M::Edit},
    {ID_ADD_VERTICAL_LOAD,
     "Add &Vertical Load\tF10",
     "Add Vertical Load\nAdd Vertical Load",
     {"F10"},
     M::Edit,
     T::Main,
     18},
    {ID_REMOVE_LOAD, "&Remove Load", "Remove Load\nRemove Load", {}, M::Edit, T::Main, 19},
    {ID_AREA_LOAD,
     "Area Lo&ad...",
     "Spread a load per square metre over every node by its tributary area\nArea Load",
     {},
     M::Edit},
    {ID_SET_WIND_DIRECTION, "Set &Wind Direction", "Set Wind Direction\nSet Wind Direction", {}, M::Edit},
    {ID_ADD_MEMBER, "Add &Member", "Add Member\nAdd Member", {}, M::Edit, T::Main, 9},
    {ID_REMOVE_MEMBER, "Remove Mem&ber", "Remove Member\nRemove Member", {}, M::Edit, T::Main, 10},
    {ID_ADD_NODE, "Add &Node on surface", "Add Node\nAdd Node", {}, M::Edit, T::Main, 11},
    {ID_ADD_FREE_NODE,
     "Add &Free Node on workplane",
     "Add Free Node\nAdd Free Node",
     {},
     M::Edit,
     T::Main,
     12},
    {ID_REMOVE_NODE, "Remove N&ode", "Remove Node\nRemove Node", {}, M::Edit, T::Main, 13},
    {ID_ADD_TRIANGLE,
     "Add &Triangle member",
     "Add Triangle member\nAdd Triangle member",
     {},
     M::Edit,
     T::Main,
     14},
    {ID_REMOVE_TRIANGLE,
     "Remove Tr&iangle member",
     "Remove Triangle member\nRemove Triangle member",
     {},
     M::Edit,
     T::Main,
     15},
    // View
    {ID_SHOW_CONTROL_MESH, "Cotrol &Mesh", "Cotrol Mesh\nCotrol Mesh", {}, M::View, T::View, 13},
    {ID_SHADE_SURFACE,
     "&Shade Surface\tCtrl+D",
     "Shade Surface\nShade Surface",
     {"Ctrl+D"},
     M::View,
     T::View,
     14},
    {ID_SHOW_BONE, "&Bone", "Display Generated Form\nDisplay Generated Form", {}, M::View, T::View, 15},
    {ID_SHOW_LOAD, "&Load", "Display Load\nDisplay Load", {}, M::View, T::View, 17},
    {ID_SHOW_OPTIMIZED,
     "&Aptimized (Optimized) Member",
     "Display Aptimized (Optimized) Member\nDisplay Aptimized (Optimized) Member",
     {},
     M::View,
     T::View,
     18},
    {ID_ZOOM, "&Zoom", "Zoom\nZoom", {}, M::View, T::View, 5},
    {ID_ZOOM_UP, "Zoom &Up\tPage Up", "Zoom Up\nZoom Up", {"PageUp"}, M::View},
    {ID_ZOOM_DOWN, "Zoom &Down\tPage Down", "Zoom Down\nZoom Down", {"PageDown"}, M::View},
    {ID_ZOOM_EXTENTS, "Zoom &Extents\tHome", "Zoom Extents\nZoom Extents", {"Home"}, M::View, T::View, 6},
    {ID_PAN, "&Pan", "Pan\nPan", {}, M::View},
    {ID_VIEW_PLAN_XY, "View &Plan XY", "View Plan\nView Plan", {}, M::View, T::View, 9},
    {ID_VIEW_ELEV_XZ, "View Elev. &XZ", "View Elev. XZ\nView Elev. XZ", {}, M::View, T::View, 10},
    {ID_VIEW_ELEV_YZ, "View Elev. &YZ", "View Elev. YZ\nView Elev. YZ", {}, M::View, T::View, 11},
    {ID_VIEW_ROTATE, "View &Rotate", "View Rotate\nView Rotate", {}, M::View, T::View, 8},
    {ID_VIEW_ROTATE_HEAD, "View Rotate &Head", "View Rotate Head\nView Rotate Head", {}, M::View},
    {ID_VIEW_ROTATE_PITCH, "View Rotate &Pitch", "View Rotate Pitch\nView Rotate Pitch", {}, M::View},
    {ID_VIEW_STATUS_BAR, "&Status Bar", "Show or hide the status bar\nToggle Status Bar", {}, M::View},
    {ID_VIEW_TOOLBAR, "&Tool Bar", "Show or hide the toolbars\nToggle Tool Bar", {}, M::View},
    // Mode
    {ID_SHAPE_EDIT_POINT,
     "Shape Edit by &Point",
     "Shape Edit by Point Mode\nShape Edit by Point Mode",
     {},
     M::Mode,
     T::Main,
     2},
    {ID_SHAPE_EDIT_AREA,
     "Shape Edit by &Area",
     "Shape Edit by Area Mode\nShape Edit by Area Mode",
     {},
     M::Mode,
     T::Main,
     3},
    {ID_LOAD_EDIT_MODE, "&Load Edit Mode", "Load Edit Mode\nLoad Edit Mode", {}, M::Mode, T::Main, 17},
    {ID_SELECT_OPENED_SURFACE,
     "Select &Opened Surface",
     "Select Opened Surface\nSelect Opened Surface",
     {},
     M::Mode,
     T::View,
     16},
    {ID_GRID_XY, "Grid &XY", "Grid XY\nDisplay Grid XY", {}, M::Mode, T::View, 0},
    {ID_GRID_XZ, "Grid &XZ", "Grid XZ\nDisplay Grid XZ", {}, M::Mode, T::View, 1},
    {ID_GRID_YZ, "Grid &YZ", "Grid YZ\nDisplay Grid YZ", {}, M::Mode, T::View, 2},
    {ID_WORKPLANE_SETTINGS,
     "&Workplane Settings...",
     "Workplane settings\nWorkplane settings",
     {},
     M::Mode,
     T::View,
     3},
    {ID_EDIT_HOLES,
     "Edit &Holes...",
     "List, add, change and remove the avoid holes\nEdit Holes",
     {"Ctrl+Shift+H"},
     M::Mode,
     T::Main,
     5},
    // Genemize
    {ID_GENERATE2, "Genarate&2", "Generate2\nGenerating Form Type2", {}, M::Genemize, T::Main, 7},
    {ID_GENERATE3, "Generate&3", "Generate3\nGenerating Form Type3", {}, M::Genemize},
    // Form finding
    {ID_FORM_FINDING,
     "&Form Finding...",
     "Find the shape that carries the loads by axial force alone\nForm Finding",
     {},
     M::Genemize,
     T::Main,
     20},
    {ID_OPTIMIZE, "&Aptimize (Optimize)\tF8", "Optimize\nOptimize", {"F8"}, M::Genemize, T::Main, 21},
    {ID_CONFIRM_RESULT, "&Confirm result", "Confirm result\nConfirm result", {}, M::Genemize, T::Main, 23},
    // Help
    {ID_HELP, "&Help...\tF1", "Show the manual\nHelp", {"F1"}, M::Help},
    {ID_APP_ABOUT, "&About Vornak-2...", "Show the program's version\nAbout", {}, M::Help},
    // The hidden menu: reached by keys, or not at all
    {ID_PAN_LEFT, "Pan left", "Pan left\nPan left", {"Ctrl+Left"}, M::Hidden},
    {ID_PAN_RIGHT, "Pan right", "Pan right\nPan right", {"Ctrl+Right"}, M::Hidden},
    {ID_PAN_UP, "Pan up", "Pan up\nPan up", {"Ctrl+Up"}, M::Hidden},
    {ID_PAN_DOWN, "Pan down", "Pan down\nPan down", {"Ctrl+Down"}, M::Hidden},
    {ID_ROTATE_LEFT, "Rotate left", "Rotate left\nRotate left", {"Left"}, M::Hidden},
    {ID_ROTATE_RIGHT, "Rotate right", "Rotate right\nRotate right", {"Right"}, M::Hidden},
    {ID_ROTATE_UP, "Rotate up", "Rotate up\nRotate up", {"Up"}, M::Hidden},
    {ID_ROTATE_DOWN, "Rotate down", "Rotate down\nRotate down", {"Down"}, M::Hidden},
    {ID_ENVIRONMENT_SETTING,
     "&Environment Setting...",
     "Environment Setting\nEnvironment Setting",
     {},
     M::Hidden},
    {ID_GENERATE, "&Generate\tF5", "Generate\nGenerating Form", {"F5"}, M::Hidden},
    // Also on the Mode menu and the main toolbar.
    {ID_ADD_HOLE, "Add &Hole", "Add hole\nAdd hole", {"Ctrl+H"}, M::Hidden, T::Main, 4},
    {ID_EDIT_HOLE, "&Edit Hole", "Edit Hole\nEdit Hole", {}, M::Hidden},
    {ID_ADD_OPENED_SURFACE, "Add &Opened Surface", "Add Opened Surface\nAdd Opened Surface", {}, M::Hidden},
    {ID_REMOVE_OPENED_SURFACE,
     "Remove Opened &Surface",
     "Remove Opened Surface\nRemove Opened Surface",
     {},
     M::Hidden},
    // Keys only
    {ID_TEST_DXF, "", "Export the sized members to opt.dxf\nTest export", {"Ctrl+T"}, M::None},
};

const std::vector<MenuInfo> kMenus = {
    {M::File,
     "&File",
     {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, 0, ID_EXPORT_DXF, ID_DOCUMENT_SETTING,
      ID_ENVIRONMENT_SETTING, 0, ID_FILE_MRU_FILE1, 0, ID_APP_EXIT}},
    {M::Edit,
     "&Edit",
     {ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_ADD_LOAD, ID_ADD_VERTICAL_LOAD, ID_REMOVE_LOAD, ID_AREA_LOAD, 0,
      ID_SET_WIND_DIRECTION, 0, ID_ADD_MEMBER, ID_REMOVE_MEMBER, ID_ADD_NODE, ID_ADD_FREE_NODE,
      ID_REMOVE_NODE, ID_ADD_TRIANGLE, ID_REMOVE_TRIANGLE}},
    {M::View,
     "&View",
     {ID_SHOW_CONTROL_MESH,
      ID_SHADE_SURFACE,
      ID_SHOW_BONE,
      ID_SHOW_LOAD,
      ID_SHOW_OPTIMIZED,
      0,
      ID_ZOOM,
      ID_ZOOM_UP,
      ID_ZOOM_DOWN,
      ID_ZOOM_EXTENTS,
      ID_PAN,
      0,
      ID_VIEW_PLAN_XY,
      ID_VIEW_ELEV_XZ,
      ID_VIEW_ELEV_YZ,
      0,
      ID_VIEW_ROTATE,
      ID_VIEW_ROTATE_HEAD,
      ID_VIEW_ROTATE_PITCH,
      0,
      ID_VIEW_STATUS_BAR,
      ID_VIEW_TOOLBAR}},
    {M::Mode,
     "&Mode",
     {ID_SHAPE_EDIT_POINT, ID_SHAPE_EDIT_AREA, ID_LOAD_EDIT_MODE, ID_SELECT_OPENED_SURFACE, 0, ID_ADD_HOLE,
      ID_EDIT_HOLES, 0, ID_GRID_XY, ID_GRID_XZ, ID_GRID_YZ, 0, ID_WORKPLANE_SETTINGS}},
    {M::Genemize,
     "&Genemize",
     {ID_GENERATE2, ID_GENERATE3, ID_FORM_FINDING, ID_OPTIMIZE, 0, ID_CONFIRM_RESULT}},
    {M::Help, "&Help", {ID_HELP, 0, ID_APP_ABOUT}},
    {M::Hidden,
     "hidden",
     {ID_PAN_LEFT, ID_PAN_RIGHT, ID_PAN_UP, ID_PAN_DOWN, ID_ROTATE_LEFT, ID_ROTATE_RIGHT, ID_ROTATE_UP,
      ID_ROTATE_DOWN, ID_ENVIRONMENT_SETTING, ID_GENERATE, ID_ADD_HOLE, ID_EDIT_HOLE, ID_ADD_OPENED_SURFACE,
      ID_REMOVE_OPENED_SURFACE}},
};

}  // namespace

const std::vector<CommandInfo>& CommandTable() { return kCommands; }

const CommandInfo* FindCommand(int id) {
  auto it =
      std::find_if(kCommands.begin(), kCommands.end(), [id](const CommandInfo& c) { return c.id == id; });
  return it == kCommands.end() ? nullptr : &*it;
}

const std::vector<MenuInfo>& MenuTable() { return kMenus; }

std::vector<int> ToolbarButtons(ToolbarId toolbar) {
  int slots = 0;
  for (const CommandInfo& c : kCommands)
    if (c.toolbar == toolbar) slots = std::max(slots, c.toolbarSlot + 1);
  std::vector<int> buttons(static_cast<size_t>(slots), 0);
  for (const CommandInfo& c : kCommands)
    if (c.toolbar == toolbar && c.toolbarSlot >= 0) buttons[static_cast<size_t>(c.toolbarSlot)] = c.id;
  return buttons;
}

}  // namespace vornak
