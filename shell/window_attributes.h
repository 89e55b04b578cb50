#pragma once
// What a backend needs to make a native window and the web view inside it.
// Sizes and positions are logical units (points).

#include <cstdint>
#include <optional>
#include <string>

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
};

struct WebViewAttributes {
  std::string start_url;
  std::optional<std::string> user_agent;  // none keeps the web view's own
  bool developer_tools = false;
};

}  // namespace tolvane::shell
