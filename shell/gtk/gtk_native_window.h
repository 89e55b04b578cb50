#pragma once

#include <gtk/gtk.h>

#include "shell/window_attributes.h"

namespace tolvane::shell::gtk {

// A hidden toplevel window shaped by the attributes; shown with its web view.
GtkWindow* make_native_window(const WindowAttributes& attributes);

}  // namespace tolvane::shell::gtk
