/*
 * Delivers an event to the pages of open windows. emit serialises the event name, source label and
 * payload once, builds one delivery script when the first window passes the test, and sends that
 * same script to each passing window in list order. When no window passes, nothing is built and
 * the emission succeeds. emit_all and emit_to only choose the test.
 */
#include "bridge/event_channel.h"

#include "bridge/event_scripts.h"
#include "bridge/reply.h"

namespace tolvane::bridge {

Result<void> EventChannel::emit(std::string_view event, const std::optional<std::string>& source,
                                const json::Value& payload, const WindowTest& test) const {
  // Written once per emission, whatever the number of windows.
  const std::string event_json = json_string(event);
  const std::string source_json = source ? json_string(*source) : "null";
  // Invalid UTF-8 in payload strings is replaced instead of thrown, so an emission never fails on
  // encoding.
  const std::string payload_json = payload.dump(-1, ' ', false, json::Value::error_handler_t::replace);
  std::optional<std::string> script;
  for (const auto& window : windows_()) {
    if (!test(*window)) continue;
    if (!script) script = delivery_script(event_json, source_json, payload_json);
    // Windows earlier in the list keep the event when a later one fails.
    if (!window->send(*script)) return unexpected(std::string(kCannotReachPage));
  }
  return {};
}

Result<void> EventChannel::emit_all(std::string_view event, const std::optional<std::string>& source,
                                    const json::Value& payload) const {
  return emit(event, source, payload, [](PageChannel&) { return true; });
}

Result<void> EventChannel::emit_to(std::string_view label, std::string_view event,
                                   const std::optional<std::string>& source, const json::Value& payload) const {
  return emit(event, source, payload, [label](PageChannel& window) { return window.label() == label; });
}

}  // namespace tolvane::bridge
