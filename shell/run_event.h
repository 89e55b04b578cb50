#pragma once
// What the event loop reports to the application and to a window's handlers.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "shell/window_attributes.h"
#include "shell/window_state.h"

namespace tolvane::shell {

// One-shot prevention channel: handlers may send on copies of the sender while
// they run; whoever made the channel reads it once, without waiting, afterwards.
class PreventSender {
 public:
  void prevent() const { state_->store(true, std::memory_order_release); }

 private:
  friend class PreventChannel;
  explicit PreventSender(std::shared_ptr<std::atomic<bool>> state) : state_(std::move(state)) {}
  std::shared_ptr<std::atomic<bool>> state_;
};

class PreventChannel {
 public:
  PreventSender sender() const { return PreventSender(state_); }
  bool received() const { return state_->load(std::memory_order_acquire); }

 private:
  std::shared_ptr<std::atomic<bool>> state_ = std::make_shared<std::atomic<bool>>(false);
};

// The user asked to close the window; a handler keeps it open by preventing.
struct CloseRequested {
  PreventSender signal;
};
struct Destroyed {};
// Notices only: handlers read the window's state from the shell.
struct Resized {};
struct Moved {};
struct Focused {
  bool focused = false;
};
struct ScaleFactorChanged {
  double scale_factor = 1.0;
};
struct ThemeChanged {
  Theme theme = Theme::light;
};
// Files dragged over the web view: brought in, let go, or taken away again.
struct FileDrop {
  enum class Phase { hovered, dropped, cancelled };
  Phase phase = Phase::hovered;
  // The drag's file names in its own order; none for a drag of anything else,
  // and none when cancelled.
  std::vector<std::string> paths;
};

using WindowEvent =
    std::variant<CloseRequested, Destroyed, Resized, Moved, Focused, ScaleFactorChanged, ThemeChanged, FileDrop>;
using WindowEventHandler = std::function<void(const WindowEvent&)>;

struct Ready {};
struct WindowEventOf {
  WindowId window = 0;
  std::string label;
  WindowEvent event;
};
// The last window is gone; the loop ends with `code` unless a handler prevents.
struct ExitRequested {
  PreventSender signal;
  int code = 0;
};
// The loop has ended; the process exits with `code`.
struct ExitNotice {
  int code = 0;
};

using RunEvent = std::variant<Ready, WindowEventOf, ExitRequested, ExitNotice>;
using RunEventHandler = std::function<void(const RunEvent&)>;

}  // namespace tolvane::shell
