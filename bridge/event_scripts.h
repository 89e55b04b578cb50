#pragma once
// The scripts through which events reach a page: registering and removing a
// page listener, and handing an envelope to the page's event function.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::bridge {

// `event_json`, `label_json`, `payload_json`: JSON texts, written once per
// emission. The payload goes as a reply's answer would (ArgumentExpression).
std::string delivery_script(std::string_view event_json, std::string_view source_label_json,
                            std::string_view payload_json);
std::string listen_script(std::string_view event, std::uint32_t id, const std::optional<std::string>& window_label,
                          std::uint64_t handler);
std::string unlisten_script(std::string_view event, std::uint32_t id);

}  // namespace tolvane::bridge
