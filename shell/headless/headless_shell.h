#pragma once
// An in-process backend with no display, for unit tests. It keeps what the
// application asked of it (windows, web views, evaluated scripts, run events)
// and lets a test act as the user: press a window's close button, quit.

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/loop_events.h"
#include "shell/main_thread_queue.h"
#include "shell/shell.h"

namespace tolvane::shell {

class HeadlessShell final : public Shell {
 public:
  struct Window {
    WindowAttributes attributes;
    std::optional<WebViewAttributes> webview;
    std::string url;
    std::vector<std::string> evaluated_scripts;
    bool released = false;
    // Scripts the application still asked to evaluate after the release.
    std::size_t scripts_after_release = 0;
  };

  static Result<std::unique_ptr<HeadlessShell>> create(const ShellOptions& options = {});
  ~HeadlessShell() override;

  std::shared_ptr<MainThreadPoster> poster() override { return queue_; }
  Result<WindowId> create_window(const WindowAttributes& attributes) override;
  Result<void> create_webview(WindowId window, const WebViewAttributes& attributes) override;
  void on_window_event(WindowId window, WindowEventHandler handler) override;
  void evaluate_script(WindowId window, std::string_view script) override;
  std::optional<std::string> current_url(WindowId window) const override;
  std::optional<WindowState> window_state(WindowId window) const override;
  std::vector<DisplayInfo> displays() const override { return displays_; }
  std::optional<DisplayInfo> primary_display() const override;
  void release_window(WindowId window) override;
  void terminate() override;
  Result<int> run(RunEventHandler handler) override;

  // Acting as the user and the platform; main thread (a posted task) only.
  void press_close_button(WindowId window);
  void raise(WindowId window, const WindowEvent& event) { events_.window_event(window, event); }
  void fail_next_window_creation(std::string reason) { window_failure_ = std::move(reason); }
  // A frame at `frame_address` (the top-level page when none) posts `body`
  // through `ipc`; the page's first navigation commits.
  void post_from_page(WindowId window, std::string body, std::optional<std::string> frame_address = std::nullopt);
  void commit_page(WindowId window);
  void replace_attributes(WindowId window, WindowAttributes attributes) {
    windows_.at(window).attributes = std::move(attributes);
  }
  // The displays the shell reports; the first one holds every window.
  void set_displays(std::vector<DisplayInfo> displays) { displays_ = std::move(displays); }

  const ShellOptions& options() const { return options_; }
  std::optional<WindowId> find_window(std::string_view label) const;
  const Window& window(WindowId id) const { return windows_.at(id); }
  // One line per run event, e.g. "window main close-requested", "exit 0".
  const std::vector<std::string>& run_log() const { return run_log_; }

 private:
  explicit HeadlessShell(ShellOptions options);

  ShellOptions options_;
  std::shared_ptr<MainThreadQueue> queue_;
  LoopEvents events_;
  std::mutex wake_mutex_;
  std::condition_variable woken_;
  bool wake_pending_ = false;
  bool stopped_ = false;
  std::map<WindowId, Window> windows_;
  WindowId next_id_ = 1;
  std::optional<std::string> window_failure_;
  std::vector<std::string> run_log_;
  std::vector<DisplayInfo> displays_{DisplayInfo{1, {0, 0, 1920, 1080}, 1.0}};
};

}  // namespace tolvane::shell
