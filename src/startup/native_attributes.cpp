/*
 * Turns one window's settings into the two attribute sets the shell needs, one for the native
 * window and one for its web view. Most fields are copied one to one. Optional pairs are applied
 * only when both halves are present, and the start address and the developer tools flag come from
 * the caller.
 */
#include "startup/native_attributes.h"

namespace tolvane {

shell::WindowAttributes native_window_attributes(const WindowSettings& window) {
  shell::WindowAttributes out;
  out.label = window.label;
  out.title = window.title;
  out.inner_size = {window.width, window.height};
  // Position and size limits apply only when both coordinates are given.
  if (window.x && window.y) out.position = shell::LogicalPosition{*window.x, *window.y};
  if (window.min_width && window.min_height)
    out.min_inner_size = shell::LogicalSize{*window.min_width, *window.min_height};
  if (window.max_width && window.max_height)
    out.max_inner_size = shell::LogicalSize{*window.max_width, *window.max_height};
  out.center = window.center;
  out.resizable = window.resizable;
  out.maximizable = window.maximizable;
  out.minimizable = window.minimizable;
  out.closable = window.closable;
  out.fullscreen = window.fullscreen;
  out.maximized = window.maximized;
  out.visible = window.visible;
  out.decorations = window.decorations;
  out.always_on_top = window.always_on_top;
  return out;
}

// The start URL is the already resolved address, not the window's configured one. developer_tools
// comes from the launch options.
shell::WebViewAttributes native_webview_attributes(const WindowSettings& window, const Url& start_url,
                                                   bool developer_tools) {
  shell::WebViewAttributes out;
  out.start_url = start_url.text();
  out.user_agent = window.user_agent;
  out.developer_tools = developer_tools;
  out.accept_first_mouse = window.accept_first_mouse;
  out.file_drop_enabled = window.file_drop_enabled;
  return out;
}

}  // namespace tolvane
