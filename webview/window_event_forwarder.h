#pragma once
// Turns what happens to one window into "bridge://…" events for the pages,
// and decides whether a close request really closes the window.

#include <memory>
#include <optional>
#include <utility>

#include "bridge/event_channel.h"
#include "bridge/page_channel.h"
#include "shell/shell.h"

namespace tolvane::webview {

inline constexpr std::string_view kCloseRequested = "bridge://close-requested";

class WindowEventForwarder {
 public:
  WindowEventForwarder(const shell::Shell& shell, std::shared_ptr<bridge::PageChannel> window,
                       std::shared_ptr<const bridge::EventChannel> events);

  // Main thread: one happening of this window.
  void operator()(const shell::WindowEvent& event);

 private:
  // To the open windows whose page listens for `event` unlabelled or under this window's label.
  void emit(std::string_view event, const json::Value& payload) const;
  void examine_position();

  const shell::Shell& shell_;
  std::shared_ptr<bridge::PageChannel> window_;
  std::shared_ptr<const bridge::EventChannel> events_;
  std::optional<std::pair<double, double>> last_position_;
  double scale_factor_ = 1.0;
  shell::Theme theme_ = shell::Theme::light;
};

}  // namespace tolvane::webview
