#pragma once
// The application menu as the platform renders it.

#include <optional>
#include <string>
#include <vector>

namespace tolvane::shell {

enum class MenuAction {
  about, hide, services, hide_others, show_all, close_window, quit, copy, cut, undo, redo, select_all, paste,
  full_screen, minimize, zoom, separator
};

// As on the target platform: Cmd, Shift, Option, Ctrl and a key.
struct Shortcut {
  bool command = false;
  bool shift = false;
  bool option = false;
  bool control = false;
  char key = 0;  // lower-case letter
  bool operator==(const Shortcut&) const = default;
};

struct MenuEntry {
  enum class Kind { system, custom, submenu } kind = Kind::system;
  MenuAction action = MenuAction::separator;  // system
  std::string label;                          // system and custom items; submenu title
  std::optional<Shortcut> shortcut;
  std::string id;  // custom items: what "bridge://menu" carries
  bool enabled = true;
  bool selected = false;
  std::vector<MenuEntry> entries;  // submenu
};

struct Submenu {
  std::string title;
  std::vector<MenuEntry> entries;
};

using Menu = std::vector<Submenu>;

}  // namespace tolvane::shell
