#pragma once
// The one contract between the portable application and a platform backend.
// Everything here runs on the main thread, except MainThreadPoster::post.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/run_event.h"
#include "shell/window_attributes.h"
#include "shell/window_state.h"

namespace tolvane::shell {

class MainThreadPoster {
 public:
  virtual ~MainThreadPoster() = default;
  // Queues a task for the main thread, callable from any thread. Tasks posted
  // from one thread run in the order posted. Fails once the loop has ended.
  virtual bool post(std::function<void()> task) = 0;
};

// Identity the platform gives the application (data folders, program name).
struct ShellOptions {
  std::string application_id;
  std::string application_name;
  std::string application_version;
};

class Shell {
 public:
  virtual ~Shell() = default;

  virtual std::shared_ptr<MainThreadPoster> poster() = 0;

  virtual Result<WindowId> create_window(const WindowAttributes& attributes) = 0;
  // Makes the window's web view, starts loading, and shows the window if visible.
  virtual Result<void> create_webview(WindowId window, const WebViewAttributes& attributes) = 0;
  virtual void on_window_event(WindowId window, WindowEventHandler handler) = 0;

  // Fire and forget: no result, failures are dropped.
  virtual void evaluate_script(WindowId window, std::string_view script) = 0;
  virtual std::optional<std::string> current_url(WindowId window) const = 0;

  // None when the window is not (or no longer) known.
  virtual std::optional<WindowState> window_state(WindowId window) const = 0;
  // Every active display, in the system's order, and the main one.
  virtual std::vector<DisplayInfo> displays() const = 0;
  virtual std::optional<DisplayInfo> primary_display() const = 0;

  // Closes the window and its web view; its destroyed event follows.
  virtual void release_window(WindowId window) = 0;
  // The system asks the application to end: the loop stops with status 0 and
  // no exit request is raised.
  virtual void terminate() = 0;

  // Runs the loop until the process should end; returns the exit status, or
  // the description of a fault raised while an event was handled.
  virtual Result<int> run(RunEventHandler handler) = 0;
};

using ShellFactory = std::function<Result<std::unique_ptr<Shell>>(const ShellOptions&)>;

}  // namespace tolvane::shell
