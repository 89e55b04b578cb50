/*
 * Describes GDK monitors as DisplayInfo values, with bounds from GDK's monitor geometry, GDK's
 * integer scale factor and a model number, and reads the dark or light preference from GTK
 * settings. Every function works on the default display except display_of, which uses the window's
 * own display.
 */
#include "shell/gtk/gtk_displays.h"

#include <cstdlib>
#include <cstring>

namespace tolvane::shell::gtk {
namespace {

int index_of(GdkDisplay* display, GdkMonitor* monitor) {
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
    if (gdk_display_get_monitor(display, i) == monitor) return i;
  // A monitor not found in the list counts as position 0, which gives model number 1.
  return 0;
}

// X11 reports a model name, not a number: a numeric name is used as is,
// otherwise the display's place in the list (from 1) stands in for it.
std::uint32_t model_number(GdkDisplay* display, GdkMonitor* monitor) {
  const char* model = gdk_monitor_get_model(monitor);
  if (model != nullptr && *model != '\0') {
    char* end = nullptr;
    // The whole name must be digits read in base 10: "27" gives 27, while "Panel A" or "27a" falls
    // back to the list position.
    unsigned long number = std::strtoul(model, &end, 10);
    if (*end == '\0' && number <= UINT32_MAX) return static_cast<std::uint32_t>(number);
  }
  return static_cast<std::uint32_t>(index_of(display, monitor) + 1);
}

DisplayInfo describe(GdkDisplay* display, GdkMonitor* monitor) {
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  // The scale factor is GDK's integer one turned into a double, so it is always a whole number
  // such as 1.0 or 2.0.
  return DisplayInfo{model_number(display, monitor),
                     {double(geometry.x), double(geometry.y), double(geometry.width), double(geometry.height)},
                     double(gdk_monitor_get_scale_factor(monitor))};
}

}  // namespace

std::vector<DisplayInfo> all_displays() {
  std::vector<DisplayInfo> out;
  GdkDisplay* display = gdk_display_get_default();
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
    out.push_back(describe(display, gdk_display_get_monitor(display, i)));
  return out;
}

std::optional<DisplayInfo> main_display() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // When GDK names no primary monitor, the result is empty rather than a guess.
  if (monitor == nullptr) return std::nullopt;
  return describe(display, monitor);
}

std::optional<DisplayInfo> display_of(GdkWindow* window) {
  GdkDisplay* display = gdk_window_get_display(window);
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, window);
  if (monitor == nullptr) return std::nullopt;
  return describe(display, monitor);
}

Theme current_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme_name, nullptr);
  // Dark when the app-wide preference is set or the theme name ends in "-dark", e.g. "Foo-dark"
  // but not "Dark-Foo".
  bool dark = prefer_dark || (theme_name != nullptr && g_str_has_suffix(theme_name, "-dark"));
  // g_object_get hands back a newly allocated copy of the string, which must be freed; g_free
  // accepts null.
  g_free(theme_name);
  return dark ? Theme::dark : Theme::light;
}

}  // namespace tolvane::shell::gtk
