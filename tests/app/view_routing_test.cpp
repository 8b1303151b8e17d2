// The command table and the routing of the view's commands through a headless session.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/session.h"
#include "resources/command_ids.h"
#include "resources/command_table.h"

namespace vornak {
namespace {

struct SessionFixture : testing::Test {
  MemoryProfile profile;
  ScriptedHost host;
  Session s{profile, host, "/tmp/vornak-routing-test"};
  void SetUp() override { s.NewDocument(0); }
};

TEST_F(SessionFixture, EveryViewCommandRunsByIdWithItsCheckMark) {
  for (int id : CDorvelView::CommandIds()) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(s.Router().Has(id));
    EXPECT_TRUE(s.Router().IsEnabled(id));
    ASSERT_NE(FindCommand(id), nullptr);
  }
  EXPECT_TRUE(s.Execute(ID_LOAD_EDIT_MODE));
  EXPECT_TRUE(s.Router().IsChecked(ID_LOAD_EDIT_MODE));
  EXPECT_FALSE(s.Router().IsChecked(ID_VIEW_ROTATE));
  EXPECT_TRUE(s.View().LoadCommandsEnabled() == false);
  EXPECT_TRUE(s.Execute(ID_VIEW_ROTATE));
  EXPECT_TRUE(s.Router().IsChecked(ID_VIEW_ROTATE));
  EXPECT_TRUE(s.Execute(ID_SHADE_SURFACE));
  EXPECT_TRUE(s.Router().IsChecked(ID_SHADE_SURFACE));
  EXPECT_EQ(s.View().showShadedSurface, 1);
  EXPECT_TRUE(s.Execute(ID_GRID_YZ));
  EXPECT_TRUE(s.Router().IsChecked(ID_GRID_YZ));
  EXPECT_FALSE(s.Router().IsChecked(ID_GRID_XY));
  // Commands without a check column never show one.
  EXPECT_FALSE(s.Router().IsChecked(ID_ZOOM));
}

TEST(CommandTable, EntriesAreUniqueAndEveryMenuItemHasOne) {
  std::set<int> ids;
  for (const CommandInfo& c : CommandTable()) EXPECT_TRUE(ids.insert(c.id).second) << c.id;
  std::vector<std::string> titles;
  for (const MenuInfo& m : MenuTable()) {
    titles.push_back(m.title);
    for (int id : m.items) {
      if (id == 0) continue;
      const CommandInfo* c = FindCommand(id);
      ASSERT_NE(c, nullptr) << id;
      // The hole commands and Environment Setting stay on the hidden menu and are shown as well.
      if (c->menu == MenuId::Hidden && m.menu != MenuId::Hidden) {
        EXPECT_TRUE(id == ID_ADD_HOLE || id == ID_ENVIRONMENT_SETTING) << id;
        continue;
      }
      EXPECT_EQ(c->menu, m.menu) << id;
    }
  }
  EXPECT_EQ(titles,
            (std::vector<std::string>{"&File", "&Edit", "&View", "&Mode", "&Genemize", "&Help", "hidden"}));
  // Every prompt holds a status text and a tip.
  for (const CommandInfo& c : CommandTable())
    EXPECT_NE(std::string(c.prompt).find('\n'), std::string::npos) << c.id;
}

TEST(CommandTable, TextsPromptsAndKeysOfTheViewCommands) {
  struct Case {
    int id;
    const char* text;
    const char* prompt;
    const char* key;
  };
  const Case cases[] = {
      {ID_ZOOM_UP, "Zoom &Up\tPage Up", "Zoom Up\nZoom Up", "PageUp"},
      {ID_ZOOM_EXTENTS, "Zoom &Extents\tHome", "Zoom Extents\nZoom Extents", "Home"},
      {ID_SHADE_SURFACE, "&Shade Surface\tCtrl+D", "Shade Surface\nShade Surface", "Ctrl+D"},
      {ID_GRID_XY, "Grid &XY", "Grid XY\nDisplay Grid XY", nullptr},
      {ID_SHOW_BONE, "&Bone", "Display Generated Form\nDisplay Generated Form", nullptr},
      {ID_PAN_LEFT, "Pan left", "Pan left\nPan left", "Ctrl+Left"},
      {ID_ROTATE_DOWN, "Rotate down", "Rotate down\nRotate down", "Down"},
      {ID_ADD_NODE, "Add &Node on surface", "Add Node\nAdd Node", nullptr},
      {ID_WORKPLANE_SETTINGS, "&Workplane Settings...", "Workplane settings\nWorkplane settings", nullptr},
      {ID_GENERATE2, "Genarate&2", "Generate2\nGenerating Form Type2", nullptr},
      {ID_ADD_VERTICAL_LOAD, "Add &Vertical Load\tF10", "Add Vertical Load\nAdd Vertical Load", "F10"},
  };
  for (const Case& c : cases) {
    const CommandInfo* info = FindCommand(c.id);
    ASSERT_NE(info, nullptr) << c.id;
    EXPECT_STREQ(info->menuText, c.text);
    EXPECT_STREQ(info->prompt, c.prompt);
    if (c.key)
      EXPECT_STREQ(info->keys[0], c.key);
    else
      EXPECT_EQ(info->keys[0], nullptr);
  }
  EXPECT_STREQ(FindCommand(ID_EDIT_UNDO)->keys[1], "Alt+Backspace");
}

TEST(CommandTable, ToolbarsInOrderWithSeparators) {
  EXPECT_EQ(ToolbarButtons(ToolbarId::Open), std::vector<int>{ID_FILE_OPEN});
  EXPECT_EQ(ToolbarButtons(ToolbarId::View),
            (std::vector<int>{ID_GRID_XY, ID_GRID_XZ, ID_GRID_YZ, ID_WORKPLANE_SETTINGS, 0, ID_ZOOM,
                              ID_ZOOM_EXTENTS, 0, ID_VIEW_ROTATE, ID_VIEW_PLAN_XY, ID_VIEW_ELEV_XZ,
                              ID_VIEW_ELEV_YZ, 0, ID_SHOW_CONTROL_MESH, ID_SHADE_SURFACE, ID_SHOW_BONE,
                              ID_SELECT_OPENED_SURFACE, ID_SHOW_LOAD, ID_SHOW_OPTIMIZED}));
  EXPECT_EQ(ToolbarButtons(ToolbarId::Main), (std::vector<int>{ID_FILE_NEW,
                                                               0,
                                                               ID_SHAPE_EDIT_POINT,
                                                               ID_SHAPE_EDIT_AREA,
                                                               ID_ADD_HOLE,
                                                               ID_EDIT_HOLES,
                                                               0,
                                                               ID_GENERATE2,
                                                               0,
                                                               ID_ADD_MEMBER,
                                                               ID_REMOVE_MEMBER,
                                                               ID_ADD_NODE,
                                                               ID_ADD_FREE_NODE,
                                                               ID_REMOVE_NODE,
                                                               ID_ADD_TRIANGLE,
                                                               ID_REMOVE_TRIANGLE,
                                                               0,
                                                               ID_LOAD_EDIT_MODE,
                                                               ID_ADD_VERTICAL_LOAD,
                                                               ID_REMOVE_LOAD,
                                                               ID_FORM_FINDING,
                                                               ID_OPTIMIZE,
                                                               0,
                                                               ID_CONFIRM_RESULT,
                                                               0,
                                                               ID_FILE_SAVE}));
}

}  // namespace
}  // namespace vornak
