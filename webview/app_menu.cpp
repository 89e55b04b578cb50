/*
 * Builds the standard application menu from system actions, numbers custom menu items depth first,
 * and sends the menu event for a picked custom item. default_menu builds each entry through item,
 * which asks system_label and system_shortcut; custom_item_ids walks every submenu through number.
 */
#include "webview/app_menu.h"

#include "webview/listener_rule.h"

namespace tolvane::webview {
namespace {

using shell::MenuAction;
using shell::MenuEntry;

// Strips spaces, tabs and line breaks at both ends, and all-blank text gives an empty string, so
// About with an empty name becomes "About" rather than "About ".
std::string trimmed(std::string text) {
  const char* blank = " \t\r\n";
  auto first = text.find_first_not_of(blank);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

MenuEntry item(MenuAction action, std::string_view name = {}) {
  MenuEntry entry;
  entry.action = action;
  entry.label = system_label(action, name);
  entry.shortcut = system_shortcut(action);
  return entry;
}

// Each custom entry gets the next number, ids.size() + 1, so keys run 1, 2, 3 in visit order and
// repeated id texts still get separate numbers; a submenu's entries are numbered where it stands,
// before its later siblings.
void number(const std::vector<MenuEntry>& entries, std::map<int, std::string>& ids) {
  for (const auto& entry : entries) {
    if (entry.kind == MenuEntry::Kind::custom) ids.emplace(int(ids.size()) + 1, entry.id);
    if (entry.kind == MenuEntry::Kind::submenu) number(entry.entries, ids);
  }
}

}  // namespace

std::string system_label(MenuAction action, std::string_view name) {
  const std::string n(name);
  // Only about, hide and quit carry the name; a separator has an empty label.
  switch (action) {
    case MenuAction::about: return trimmed("About " + n);
    case MenuAction::hide: return trimmed("Hide " + n);
    case MenuAction::services: return "Services";
    case MenuAction::hide_others: return "Hide Others";
    case MenuAction::show_all: return "Show All";
    case MenuAction::close_window: return "Close Window";
    case MenuAction::quit: return trimmed("Quit " + n);
    case MenuAction::copy: return "Copy";
    case MenuAction::cut: return "Cut";
    case MenuAction::undo: return "Undo";
    case MenuAction::redo: return "Redo";
    case MenuAction::select_all: return "Select All";
    case MenuAction::paste: return "Paste";
    case MenuAction::full_screen: return "Toggle Full Screen";
    case MenuAction::minimize: return "Minimize";
    case MenuAction::zoom: return "Zoom";
    case MenuAction::separator: return "";
  }
  // Reached only for a value outside the listed actions.
  return "";
}

std::optional<shell::Shortcut> system_shortcut(MenuAction action) {
  // cmd sets the leading flag for every shortcut and passes shift, option and control through, so
  // redo is z with shift, hide_others h with option and full screen f with control.
  auto cmd = [](char key, bool shift = false, bool option = false, bool control = false) {
    return shell::Shortcut{true, shift, option, control, key};
  };
  switch (action) {
    case MenuAction::hide: return cmd('h');
    case MenuAction::hide_others: return cmd('h', false, true);
    case MenuAction::close_window: return cmd('w');
    case MenuAction::quit: return cmd('q');
    case MenuAction::copy: return cmd('c');
    case MenuAction::cut: return cmd('x');
    case MenuAction::undo: return cmd('z');
    case MenuAction::redo: return cmd('z', true);
    case MenuAction::select_all: return cmd('a');
    case MenuAction::paste: return cmd('v');
    case MenuAction::full_screen: return cmd('f', false, false, true);
    case MenuAction::minimize: return cmd('m');
    // About, services, show all, zoom and separators get no shortcut.
    default: return std::nullopt;
  }
}

// Five submenus, the first titled with the product name; Close Window appears under both File and
// Window.
shell::Menu default_menu(std::string_view product_name) {
  return {
      {std::string(product_name),
       {item(MenuAction::about, product_name), item(MenuAction::separator), item(MenuAction::services),
        item(MenuAction::separator), item(MenuAction::hide, product_name), item(MenuAction::hide_others),
        item(MenuAction::show_all), item(MenuAction::separator), item(MenuAction::quit, product_name)}},
      {"File", {item(MenuAction::close_window)}},
      {"Edit",
       {item(MenuAction::undo), item(MenuAction::redo), item(MenuAction::separator), item(MenuAction::cut),
        item(MenuAction::copy), item(MenuAction::paste), item(MenuAction::select_all)}},
      {"View", {item(MenuAction::full_screen)}},
      {"Window",
       {item(MenuAction::minimize), item(MenuAction::zoom), item(MenuAction::separator),
        item(MenuAction::close_window)}},
  };
}

std::map<int, std::string> custom_item_ids(const shell::Menu& menu) {
  std::map<int, std::string> ids;
  for (const auto& submenu : menu) number(submenu.entries, ids);
  return ids;
}

// Passes the id along with what listens_for reports for this event name and window, and ignores
// what emit returns.
void emit_menu_event(const bridge::EventChannel& events, const std::string& window, const std::string& id) {
  (void)events.emit("bridge://menu", window, id, listens_for("bridge://menu", window));
}

}  // namespace tolvane::webview
