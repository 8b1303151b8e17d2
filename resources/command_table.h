// The command table: every command's menu text, prompt, keys, menu and toolbar place, from which the
// desktop program builds its menus, toolbars and accelerators.
#pragma once

#include <array>
#include <vector>

namespace vornak {

enum class MenuId { None, File, Edit, View, Mode, Genemize, Help, Hidden };

// Toolbars by their resource numbers.
enum class ToolbarId { None = 0, Open = 128, Main = 134, View = 136, Results = 33100 };

struct CommandInfo {
  int id = 0;
  const char* menuText = "";  // with "&" mnemonics and "\t" key names, as the menu shows it
  const char* prompt = "";    // status-bar prompt, "\n", tool tip
  // Portable key descriptions ("PageUp", "Ctrl+Left", "F10", "Alt+Backspace"); null when unused.
  std::array<const char*, 2> keys{};
  MenuId menu = MenuId::None;
  ToolbarId toolbar = ToolbarId::None;
  // Slot on the toolbar counted with its separators, so a missing slot is a separator; -1 without one.
  int toolbarSlot = -1;
};

// A menu in display order; 0 is a separator.
struct MenuInfo {
  MenuId menu;
  const char* title;
  std::vector<int> items;
};

// Every command, in menu order, hidden menu last and menu-less commands after it.
const std::vector<CommandInfo>& CommandTable();
const CommandInfo* FindCommand(int id);
// The menu bar in order, then the "hidden" menu the main frame never shows.
const std::vector<MenuInfo>& MenuTable();
// A toolbar's buttons in order with 0 for each separator.
std::vector<int> ToolbarButtons(ToolbarId toolbar);

}  // namespace vornak
