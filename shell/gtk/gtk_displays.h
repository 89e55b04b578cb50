#pragma once
// Displays and appearance as GDK reports them.

#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "shell/window_state.h"

namespace tolvane::shell::gtk {

std::vector<DisplayInfo> all_displays();
std::optional<DisplayInfo> main_display();
std::optional<DisplayInfo> display_of(GdkWindow* window);
Theme current_theme();

}  // namespace tolvane::shell::gtk
