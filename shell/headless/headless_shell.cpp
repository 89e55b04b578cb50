/*
 * Stands in for a platform backend with no display, keeping each window's attributes, web view,
 * URL and scripts in a map keyed by id. Lifetime and event delivery go through LoopEvents, whose
 * run handler, set in run(), also appends a line to run_log_. Other threads reach the main thread
 * only through queue_, whose wake sets a flag that run() waits on before draining, until the stop
 * callback sets stopped_.
 */
#include "shell/headless/headless_shell.h"

#include "shell/main_thread.h"

namespace tolvane::shell {
namespace {

// Merges several lambdas into one visitor, so std::visit calls the one whose parameter matches the
// held alternative.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::string describe(const RunEvent& event) {
  return std::visit(
      Overloaded{
          [](const Ready&) { return std::string("ready"); },
          [](const WindowEventOf& e) {
            // Indexed by the WindowEvent variant's index(), so this list must keep the order of
            // that variant's alternatives.
            static const char* kNames[] = {"close-requested", "destroyed", "resized", "moved", "focused",
                                           "scale-factor-changed", "theme-changed", "file-drop"};
            return "window " + e.label + " " + kNames[e.event.index()];
          },
          [](const ExitRequested& e) { return "exit-requested " + std::to_string(e.code); },
          [](const ExitNotice& e) { return "exit " + std::to_string(e.code); },
      },
      event);
}

}  // namespace

Result<std::unique_ptr<HeadlessShell>> HeadlessShell::create(const ShellOptions& options) {
  if (auto ok = require_main_thread(); !ok) return unexpected(ok.error());
  return std::unique_ptr<HeadlessShell>(new HeadlessShell(options));
}

HeadlessShell::HeadlessShell(ShellOptions options)
    : options_(std::move(options)), events_([this] {
        std::lock_guard lock(wake_mutex_);
        stopped_ = true;
      }) {
  // Called once per batch, possibly from another thread; the flag is set under the same mutex as
  // run()'s wait, so a wake between its checks is not lost.
  queue_ = MainThreadQueue::create([this](std::weak_ptr<MainThreadQueue>) {
    std::lock_guard lock(wake_mutex_);
    wake_pending_ = true;
    woken_.notify_one();
  });
}

HeadlessShell::~HeadlessShell() { queue_->close(); }

Result<WindowId> HeadlessShell::create_window(const WindowAttributes& attributes) {
  // A failure armed by fail_next_window_creation is consumed here, so only one call fails and it
  // spends no id.
  if (window_failure_) {
    std::string reason = std::move(*window_failure_);
    window_failure_.reset();
    return unexpected(std::move(reason));
  }
  WindowId id = next_id_++;
  windows_[id].attributes = attributes;
  events_.window_created(id, attributes.label);
  return id;
}

Result<void> HeadlessShell::create_webview(WindowId window, const WebViewAttributes& attributes) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return unexpected(std::string("no such window"));
  it->second.webview = attributes;
  it->second.url = attributes.start_url;
  return {};
}

void HeadlessShell::on_window_event(WindowId window, WindowEventHandler handler) {
  events_.add_window_handler(window, std::move(handler));
}

void HeadlessShell::evaluate_script(WindowId window, std::string_view script) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  if (it->second.released) ++it->second.scripts_after_release;
  else it->second.evaluated_scripts.emplace_back(script);
}

std::optional<std::string> HeadlessShell::current_url(WindowId window) const {
  auto it = windows_.find(window);
  // No URL for an unknown or released window, nor before create_webview has given it a start URL.
  if (it == windows_.end() || it->second.released || !it->second.webview) return std::nullopt;
  return it->second.url;
}

// A window as its attributes made it, placed at its position on the first display.
std::optional<WindowState> HeadlessShell::window_state(WindowId window) const {
  auto it = windows_.find(window);
  if (it == windows_.end() || it->second.released) return std::nullopt;
  const WindowAttributes& a = it->second.attributes;
  WindowState state;
  state.display = displays_.empty() ? std::nullopt : std::optional(displays_.front());
  state.scale_factor = state.display ? state.display->scale_factor : 1.0;
  LogicalPosition at = a.position.value_or(LogicalPosition{});
  // A fixed 30 separates outer from inner: a window at (100, 50) with inner size 800 by 600 gets
  // inner {100, 80, 800, 600} and outer {100, 50, 800, 630}.
  state.inner = {at.x, at.y + 30, a.inner_size.width, a.inner_size.height};
  state.outer = {at.x, at.y, a.inner_size.width, a.inner_size.height + 30};
  state.fullscreen = a.fullscreen;
  state.maximized = a.maximized;
  state.focused = a.visible;
  state.decorated = a.decorations;
  state.resizable = a.resizable;
  state.maximizable = a.maximizable;
  state.minimizable = a.minimizable;
  state.closable = a.closable;
  state.visible = a.visible;
  state.title = a.title;
  return state;
}

std::optional<DisplayInfo> HeadlessShell::primary_display() const {
  if (displays_.empty()) return std::nullopt;
  return displays_.front();
}

void HeadlessShell::release_window(WindowId window) {
  auto it = windows_.find(window);
  // A second release, or one of an unknown id, raises no second destroyed event.
  if (it == windows_.end() || it->second.released) return;
  it->second.released = true;
  events_.destroyed(window);
}

void HeadlessShell::press_close_button(WindowId window) {
  // Released only when no handler prevented the close; a prevented close leaves the window live.
  if (events_.close_requested(window)) release_window(window);
}

void HeadlessShell::post_from_page(WindowId window, std::string body, std::optional<std::string> frame_address) {
  // at() throws std::out_of_range for an unknown id; with no frame address the message carries the
  // window's current URL.
  auto& w = windows_.at(window);
  if (w.webview && w.webview->on_message && !w.released)
    w.webview->on_message(std::move(body), frame_address ? std::move(*frame_address) : w.url);
}

void HeadlessShell::commit_page(WindowId window) {
  auto& w = windows_.at(window);
  if (w.webview && w.webview->on_commit && !w.released) w.webview->on_commit();
}

void HeadlessShell::terminate() { events_.terminate(); }

std::optional<WindowId> HeadlessShell::find_window(std::string_view label) const {
  for (const auto& [id, window] : windows_)
    if (window.attributes.label == label) return id;
  return std::nullopt;
}

Result<int> HeadlessShell::run(RunEventHandler handler) {
  events_.set_run_handler([this, handler = std::move(handler)](const RunEvent& event) {
    run_log_.push_back(describe(event));
    if (handler) handler(event);
  });
  events_.guarded([this] { events_.ready(); });
  while (true) {
    {
      std::unique_lock lock(wake_mutex_);
      // The pending flag is cleared under the lock before draining, so a post made while tasks run
      // wakes the loop for another round.
      woken_.wait(lock, [this] { return wake_pending_ || stopped_; });
      if (stopped_) break;
      wake_pending_ = false;
    }
    events_.guarded([this] { queue_->drain(); });
  }
  queue_->close();
  return events_.finish();
}

}  // namespace tolvane::shell
