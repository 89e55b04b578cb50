#pragma once
// Native delivery of events to the pages of open windows.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "bridge/json/strict_parse.h"
#include "bridge/page_channel.h"

namespace tolvane::bridge {

inline constexpr std::string_view kCannotReachPage = "runtime error: failed to send message to the webview";

class EventChannel {
 public:
  using WindowList = std::function<std::vector<std::shared_ptr<PageChannel>>()>;
  using WindowTest = std::function<bool(PageChannel&)>;

  explicit EventChannel(WindowList windows) : windows_(std::move(windows)) {}

  // Delivers to every open window that passes `test`, with `source` as the
  // envelope's window label. Stops at the first window that cannot be reached.
  Result<void> emit(std::string_view event, const std::optional<std::string>& source, const json::Value& payload,
                    const WindowTest& test) const;
  Result<void> emit_all(std::string_view event, const std::optional<std::string>& source,
                        const json::Value& payload) const;
  Result<void> emit_to(std::string_view label, std::string_view event, const std::optional<std::string>& source,
                       const json::Value& payload) const;

  std::vector<std::shared_ptr<PageChannel>> windows() const { return windows_(); }

 private:
  WindowList windows_;
};

}  // namespace tolvane::bridge
