#pragma once
// The part of every backend's event loop that is not platform glue: the record
// of live windows and their handlers, the close decision, the exit request
// when the last window is gone, and faults raised while an event is handled.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/run_event.h"

namespace tolvane::shell {

class LoopEvents {
 public:
  // `stop` makes the backend's loop return; it is only called from inside it.
  explicit LoopEvents(std::function<void()> stop) : stop_(std::move(stop)) {}

  void set_run_handler(RunEventHandler handler) { run_handler_ = std::move(handler); }

  void window_created(WindowId window, std::string label);
  void add_window_handler(WindowId window, WindowEventHandler handler);
  bool is_live(WindowId window) const { return live_.count(window) != 0; }

  void ready();
  // The user asked to close the window. True when it must now be released.
  bool close_requested(WindowId window);
  // The window is gone; raises the exit request when no live window is left.
  void destroyed(WindowId window);
  // Any other happening of a live window: the application first, then the window's handlers.
  void window_event(WindowId window, const WindowEvent& event);
  // System termination: the loop ends with status 0, no exit request.
  void terminate();

  // Runs `work`; a fault raised inside stops the loop with that fault.
  void guarded(const std::function<void()>& work);

  // Once the loop has returned: the exit notice, and what run() answers.
  Result<int> finish();

 private:
  struct LiveWindow {
    std::string label;
    std::vector<WindowEventHandler> handlers;
  };

  void stop(int code);
  void to_run_handler(const RunEvent& event);

  std::function<void()> stop_;
  RunEventHandler run_handler_;
  std::map<WindowId, LiveWindow> live_;
  bool stopping_ = false;
  int exit_code_ = 0;
  std::optional<std::string> fault_;
};

}  // namespace tolvane::shell
