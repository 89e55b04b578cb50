/*
 * Creates a GTK toplevel window from WindowAttributes, setting title, default size, resizability,
 * decorations, stacking, size bounds, placement and maximized or full-screen state before it is
 * shown. Title-bar functions need a realized GdkWindow, so a heap copy of the attributes rides on
 * the "realize" signal and apply_functions reads it then; the copy is deleted with the handler.
 */
#include "shell/gtk/gtk_native_window.h"

#include <cmath>

namespace tolvane::shell::gtk {
namespace {

// Rounds to the nearest integer, halves away from zero: 799.5 becomes 800.
int points(double value) { return static_cast<int>(std::lround(value)); }

// Title-bar buttons the window manager offers, via the Motif hints; only
// written when something is taken away, so the default stays untouched.
void apply_functions(GtkWidget* widget, gpointer data) {
  const auto* attributes = static_cast<const WindowAttributes*>(data);
  // Example: not minimizable and not closable gives ALL|MINIMIZE|CLOSE, asking for everything
  // except those two.
  int functions = GDK_FUNC_ALL;  // with ALL set, the other bits name what is removed
  if (!attributes->minimizable) functions |= GDK_FUNC_MINIMIZE;
  if (!attributes->maximizable) functions |= GDK_FUNC_MAXIMIZE;
  if (!attributes->closable) functions |= GDK_FUNC_CLOSE;
  if (!attributes->resizable) functions |= GDK_FUNC_RESIZE;
  if (functions != GDK_FUNC_ALL)
    gdk_window_set_functions(gtk_widget_get_window(widget), static_cast<GdkWMFunction>(functions));
}

}  // namespace

GtkWindow* make_native_window(const WindowAttributes& attributes) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, attributes.title.c_str());
  // Only the starting size; a resizable window can still be resized by the user.
  gtk_window_set_default_size(window, points(attributes.inner_size.width), points(attributes.inner_size.height));
  gtk_window_set_resizable(window, attributes.resizable);
  gtk_window_set_deletable(window, attributes.closable);
  gtk_window_set_decorated(window, attributes.decorations);
  gtk_window_set_keep_above(window, attributes.always_on_top);

  int hints = 0;
  GdkGeometry geometry{};
  if (attributes.min_inner_size) {
    geometry.min_width = points(attributes.min_inner_size->width);
    geometry.min_height = points(attributes.min_inner_size->height);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (attributes.max_inner_size) {
    geometry.max_width = points(attributes.max_inner_size->width);
    geometry.max_height = points(attributes.max_inner_size->height);
    hints |= GDK_HINT_MAX_SIZE;
  }
  // Hints go only when a bound exists; fields not flagged in hints stay zero and are ignored.
  if (hints != 0) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));

  // Centering wins over an explicit position when both are set.
  if (attributes.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  else if (attributes.position) gtk_window_move(window, points(attributes.position->x), points(attributes.position->y));
  if (attributes.maximized) gtk_window_maximize(window);
  if (attributes.fullscreen) gtk_window_fullscreen(window);

  // The realize handler runs after this function returns, so it needs its own copy rather than the
  // caller's reference.
  auto* copy = new WindowAttributes(attributes);
  g_signal_connect_data(window, "realize", G_CALLBACK(apply_functions), copy,
                        [](gpointer data, GClosure*) { delete static_cast<WindowAttributes*>(data); },
                        GConnectFlags(0));
  return window;
}

}  // namespace tolvane::shell::gtk
