#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "shell/menu.h"

namespace tolvane::shell::gtk {

// A menu bar for the window: shortcuts go to `accelerators` with Ctrl in
// place of Cmd; items with no meaning on Linux (Services, Hide, Hide Others,
// Show All) are left out. `picked` gets the entry the user chose.
GtkWidget* make_menu_bar(const Menu& menu, GtkAccelGroup* accelerators,
                         std::function<void(const MenuEntry&)> picked);

}  // namespace tolvane::shell::gtk
