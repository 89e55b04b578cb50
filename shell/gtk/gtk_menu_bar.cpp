/*
 * Builds a GTK menu bar from the shell's platform-neutral Menu description. make_menu_bar makes
 * one title item per top-level submenu and passes each entry list to make_menu, which recurses
 * into nested submenus, drops entries rejected by shown_on_linux and collapses separators. Each
 * leaf item's "activate" signal reaches activated through a heap ItemContext holding a copy of the
 * entry and of the picked callback. All items register their shortcuts in the single accelerator
 * group passed in.
 */
#include "shell/gtk/gtk_menu_bar.h"

#include <cctype>

namespace tolvane::shell::gtk {
namespace {

using Picked = std::function<void(const MenuEntry&)>;
using ItemContext = std::pair<MenuEntry, Picked>;

// The entry comes from the ItemContext copy, so it stays valid after the Menu given to
// make_menu_bar is gone.
void activated(GtkMenuItem*, gpointer data) {
  auto* context = static_cast<ItemContext*>(data);
  context->second(context->first);
}

// Only system entries can be hidden here; custom and submenu entries always pass.
bool shown_on_linux(const MenuEntry& entry) {
  if (entry.kind != MenuEntry::Kind::system) return true;
  switch (entry.action) {
    case MenuAction::services:
    case MenuAction::hide:
    case MenuAction::hide_others:
    case MenuAction::show_all: return false;
    default: return true;
  }
}

// Cmd and Control both become Ctrl and Option becomes Alt (MOD1); for example Cmd+Shift+'S'
// registers the keyval of 's' with Ctrl|Shift.
void add_accelerator(GtkWidget* item, GtkAccelGroup* accelerators, const MenuEntry& entry) {
  if (entry.kind == MenuEntry::Kind::system && entry.action == MenuAction::full_screen) {
    gtk_widget_add_accelerator(item, "activate", accelerators, GDK_KEY_F11, GdkModifierType(0), GTK_ACCEL_VISIBLE);
    return;  // the desktop's own key for full screen
  }
  if (!entry.shortcut) return;
  const Shortcut& s = *entry.shortcut;
  int modifiers = 0;
  if (s.command || s.control) modifiers |= GDK_CONTROL_MASK;
  if (s.shift) modifiers |= GDK_SHIFT_MASK;
  if (s.option) modifiers |= GDK_MOD1_MASK;
  gtk_widget_add_accelerator(item, "activate", accelerators, gdk_unicode_to_keyval(std::tolower(s.key)),
                             GdkModifierType(modifiers), GTK_ACCEL_VISIBLE);
}

GtkWidget* make_menu(const std::vector<MenuEntry>& entries, GtkAccelGroup* accelerators, const Picked& picked) {
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_set_accel_group(GTK_MENU(menu), accelerators);
  bool separator_pending = false;
  bool anything = false;
  for (const auto& entry : entries) {
    if (!shown_on_linux(entry)) continue;
    if (entry.kind == MenuEntry::Kind::system && entry.action == MenuAction::separator) {
      // Example: [separator, A, separator, separator, B, separator] yields A, one separator, B.
      separator_pending = anything;  // never leading, never doubled, never trailing
      continue;
    }
    if (separator_pending) gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
    separator_pending = false;
    anything = true;

    // Only selected custom entries become check items, so every check item made here starts
    // ticked.
    GtkWidget* item = entry.kind == MenuEntry::Kind::custom && entry.selected
                          ? gtk_check_menu_item_new_with_label(entry.label.c_str())
                          : gtk_menu_item_new_with_label(entry.label.c_str());
    if (GTK_IS_CHECK_MENU_ITEM(item)) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), TRUE);
    gtk_widget_set_sensitive(item, entry.enabled);
    // Submenu items get neither an accelerator nor an activate handler; only leaves report picks.
    if (entry.kind == MenuEntry::Kind::submenu) {
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), make_menu(entry.entries, accelerators, picked));
    } else {
      add_accelerator(item, accelerators, entry);
      // The destroy notify deletes the ItemContext once the handler is disconnected or the item is
      // finalized.
      g_signal_connect_data(item, "activate", G_CALLBACK(activated), new ItemContext(entry, picked),
                            [](gpointer data, GClosure*) { delete static_cast<ItemContext*>(data); },
                            GConnectFlags(0));
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  return menu;
}

}  // namespace

// Every submenu and leaf shares the same accelerator group and receives its own copy of picked.
GtkWidget* make_menu_bar(const Menu& menu, GtkAccelGroup* accelerators, std::function<void(const MenuEntry&)> picked) {
  GtkWidget* bar = gtk_menu_bar_new();
  for (const auto& submenu : menu) {
    GtkWidget* title = gtk_menu_item_new_with_label(submenu.title.c_str());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), make_menu(submenu.entries, accelerators, picked));
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), title);
  }
  return bar;
}

}  // namespace tolvane::shell::gtk
