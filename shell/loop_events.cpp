/*
 * Keeps the live windows with their labels and handlers and turns platform happenings into window
 * and run events, deciding on closes and on exit. Each event reaches the run handler and the
 * window's handlers in an order that differs by event. Stopping is one-way: once stopping_ is set,
 * close requests, window events and exit requests are ignored.
 */
#include "shell/loop_events.h"

#include <exception>

namespace tolvane::shell {

void LoopEvents::window_created(WindowId window, std::string label) {
  live_[window] = LiveWindow{std::move(label), {}};
}

void LoopEvents::add_window_handler(WindowId window, WindowEventHandler handler) {
  if (auto it = live_.find(window); it != live_.end()) it->second.handlers.push_back(std::move(handler));
}

void LoopEvents::to_run_handler(const RunEvent& event) {
  if (run_handler_) run_handler_(event);
}

void LoopEvents::ready() { to_run_handler(Ready{}); }

bool LoopEvents::close_requested(WindowId window) {
  auto it = live_.find(window);
  if (it == live_.end() || stopping_) return false;
  PreventChannel channel;
  WindowEvent event = CloseRequested{channel.sender()};
  // Window handlers first, then the application, all with the same sender.
  std::string label = it->second.label;
  // Handlers run from a copy, so one that adds a handler to this window does not disturb the loop.
  auto handlers = it->second.handlers;
  for (auto& handler : handlers) handler(event);
  to_run_handler(WindowEventOf{window, std::move(label), event});
  return !channel.received();
}

void LoopEvents::destroyed(WindowId window) {
  auto it = live_.find(window);
  if (it == live_.end()) return;
  // Moved out before the erase so the handlers stay alive while they run.
  LiveWindow gone = std::move(it->second);
  WindowEvent event = Destroyed{};
  // The application first (it forgets the label), then the window's handlers.
  to_run_handler(WindowEventOf{window, gone.label, event});
  for (auto& handler : gone.handlers) handler(event);
  live_.erase(window);

  if (!live_.empty() || stopping_) return;
  PreventChannel channel;
  to_run_handler(ExitRequested{channel.sender(), 0});
  // If no one prevented it, the loop stops with status 0; otherwise it keeps running with no
  // windows.
  if (!channel.received()) stop(0);
}

void LoopEvents::window_event(WindowId window, const WindowEvent& event) {
  auto it = live_.find(window);
  if (it == live_.end() || stopping_) return;
  auto handlers = it->second.handlers;
  to_run_handler(WindowEventOf{window, it->second.label, event});
  for (auto& handler : handlers) handler(event);
}

void LoopEvents::terminate() { stop(0); }

void LoopEvents::stop(int code) {
  // Only the first stop counts, so its code is the one finish() reports.
  if (stopping_) return;
  stopping_ = true;
  exit_code_ = code;
  stop_();
}

void LoopEvents::guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& error) {
    if (!fault_) fault_ = error.what();
    stop(101);
  } catch (...) {
    if (!fault_) fault_ = "unknown fault while handling an event";
    stop(101);
  }
}

Result<int> LoopEvents::finish() {
  if (fault_) return unexpected(*fault_);
  guarded([&] { to_run_handler(ExitNotice{exit_code_}); });
  if (fault_) return unexpected(*fault_);
  return exit_code_;
}

}  // namespace tolvane::shell
