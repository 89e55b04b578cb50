/*
 * Tests the standard menu's entries and shortcuts, the trimming of names in system item labels,
 * and the numbering of custom items and their delivery as events to pages that listen for them.
 */
#include "webview/app_menu.h"

#include <gtest/gtest.h>

#include "bridge/event_scripts.h"
#include "bridge/reply.h"
#include "bridge_fixture.h"

namespace tolvane::webview {
namespace {

using shell::MenuAction;
using shell::Shortcut;

// Prints modifiers in the fixed order Ctrl, Option, Shift, Cmd, then the upper-cased key, so
// option+command with 'h' gives "Option+Cmd+H".
std::string describe(const std::optional<Shortcut>& s) {
  if (!s) return "none";
  std::string text;
  if (s->control) text += "Ctrl+";
  if (s->option) text += "Option+";
  if (s->shift) text += "Shift+";
  if (s->command) text += "Cmd+";
  return text + char(std::toupper(s->key));
}

TEST(AppMenu, DefaultMenuItemsLabelsAndShortcuts) {
  std::vector<std::string> rows;
  // Each entry becomes one row "submenu | label | shortcut", with separators shown as "---".
  for (const auto& submenu : default_menu("Tolvane"))
    for (const auto& entry : submenu.entries)
      rows.push_back(submenu.title + " | " + (entry.action == MenuAction::separator ? "---" : entry.label) + " | " +
                     describe(entry.shortcut));
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Tolvane | About Tolvane | none",
                      "Tolvane | --- | none",
                      "Tolvane | Services | none",
                      "Tolvane | --- | none",
                      "Tolvane | Hide Tolvane | Cmd+H",
                      "Tolvane | Hide Others | Option+Cmd+H",
                      "Tolvane | Show All | none",
                      "Tolvane | --- | none",
                      "Tolvane | Quit Tolvane | Cmd+Q",
                      "File | Close Window | Cmd+W",
                      "Edit | Undo | Cmd+Z",
                      "Edit | Redo | Shift+Cmd+Z",
                      "Edit | --- | none",
                      "Edit | Cut | Cmd+X",
                      "Edit | Copy | Cmd+C",
                      "Edit | Paste | Cmd+V",
                      "Edit | Select All | Cmd+A",
                      "View | Toggle Full Screen | Ctrl+Cmd+F",
                      "Window | Minimize | Cmd+M",
                      "Window | Zoom | none",
                      "Window | --- | none",
                      "Window | Close Window | Cmd+W",
                  }));
  // The standard menu has no custom items, so no ids are numbered.
  EXPECT_TRUE(custom_item_ids(default_menu("Tolvane")).empty());
}

TEST(AppMenu, NamedLabelsAreTrimmed) {
  // An empty or blank name leaves the bare verb, and "T " is trimmed to "T".
  EXPECT_EQ(system_label(MenuAction::hide, ""), "Hide");
  EXPECT_EQ(system_label(MenuAction::quit, " "), "Quit");
  EXPECT_EQ(system_label(MenuAction::about, "T "), "About T");
}

TEST(AppMenu, CustomItemsAreNumberedAndAnnouncedToListeningPages) {
  // The inner item sits inside a submenu, so numbering must descend into submenus.
  shell::MenuEntry inner{shell::MenuEntry::Kind::custom, MenuAction::separator, "Inner", {}, "inner-id", true, false, {}};
  shell::MenuEntry nested{shell::MenuEntry::Kind::submenu, MenuAction::separator, "More", {}, "", true, false, {inner}};
  shell::MenuEntry first{shell::MenuEntry::Kind::custom, MenuAction::separator, "First", {}, "first-id", true, false, {}};
  shell::Menu menu = {{"Tools", {first, nested}}};
  // Custom items are numbered from 1 in order, descending into nested entries. The submenu itself
  // takes no number.
  EXPECT_EQ(custom_item_ids(menu), (std::map<int, std::string>{{1, "first-id"}, {2, "inner-id"}}));

  testing::PageFixture fixture;
  fixture.shell->commit_page(fixture.window);
  bridge::EventChannel events([&] { return std::vector<std::shared_ptr<bridge::PageChannel>>{fixture.page}; });
  emit_menu_event(events, "main", "first-id");
  EXPECT_TRUE(fixture.scripts().empty()) << "nobody listens yet";
  fixture.page->listeners().add({std::nullopt, "bridge://menu"}, 1);
  emit_menu_event(events, "main", "first-id");
  // The delivery carries the event name as a JSON string, then the window label and the item id.
  EXPECT_EQ(fixture.scripts(), (std::vector<std::string>{bridge::delivery_script(
                                   bridge::json_string("bridge://menu"), "\"main\"", "\"first-id\"")}));
}

}  // namespace
}  // namespace tolvane::webview
