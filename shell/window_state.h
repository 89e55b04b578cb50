#pragma once
// What a window and the displays look like right now, in logical units
// (points) and global coordinates with y growing downward.

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane::shell {

struct LogicalRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct DisplayInfo {
  std::uint32_t model = 0;
  LogicalRect bounds;
  double scale_factor = 1.0;
};

enum class Theme { light, dark };

struct WindowState {
  double scale_factor = 1.0;
  LogicalRect inner;  // the content area; its size is the web view's
  LogicalRect outer;  // the whole frame, title bar included
  bool fullscreen = false;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool decorated = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  std::string title;
  Theme theme = Theme::light;
  std::optional<DisplayInfo> display;  // the one holding the window
};

}  // namespace tolvane::shell
