#pragma once
// One call as a page posts it: `cmd`, `callback`, `error`, the optional module
// name, and every other key, in order, as the payload.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "bridge/json/strict_parse.h"

namespace tolvane::bridge {

struct PageMessage {
  std::string cmd;
  std::uint64_t callback = 0;
  std::uint64_t error = 0;
  std::optional<std::string> module;  // `__bridgeModule`; null counts as absent
  json::Value payload = json::Value::object();
};

// The error is the reader's description of the fault, with line and column.
Result<PageMessage> parse_page_message(std::string_view text);

}  // namespace tolvane::bridge
