#pragma once
// What a backend needs to make a native window and the web view inside it.
// Sizes and positions are logical units (points).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/menu.h"
#include "shell/scheme_response.h"

namespace tolvane::shell {

using WindowId = std::uint64_t;

struct LogicalSize {
  double width = 0;
  double height = 0;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
};

struct WindowAttributes {
  std::string label;
  std::string title;
  LogicalSize inner_size{800, 600};
  std::optional<LogicalPosition> position;
  std::optional<LogicalSize> min_inner_size;
  std::optional<LogicalSize> max_inner_size;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_top = false;
  // Shown in the window (above the web view on Linux); none for no menu.
  std::shared_ptr<const Menu> menu;
  // A custom menu item was picked, by its id text (main thread).
  std::function<void(const std::string& id)> on_menu_item;
};

struct WebViewAttributes {
  std::string start_url;
  std::optional<std::string> user_agent;  // none keeps the web view's own
  bool developer_tools = false;
  // Run at document start in every frame, in this order, after the script
  // that defines the page's `ipc` channel.
  std::vector<std::string> init_scripts;
  // A text a frame's page posted through `ipc`, with that frame's own address
  // (main thread). Bodies that are not strings never get here.
  std::function<void(std::string body, std::string frame_address)> on_message;
  // The main frame committed a navigation (main thread).
  std::function<void()> on_commit;
  // Handlers of the application's own URL schemes, by scheme name.
  std::map<std::string, SchemeHandler> scheme_handlers;
  // Whether a click that activates the window also reaches the page.
  bool accept_first_mouse = false;
  // Files dragged onto the web view become FileDrop window events and the
  // page sees no drag at all; off, the web view handles drags itself.
  bool file_drop_enabled = false;
};

}  // namespace tolvane::shell
