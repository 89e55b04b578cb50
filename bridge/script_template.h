#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/json/strict_parse.h"

namespace tolvane::bridge {

// Fills each `__TEMPLATE_<name>__` of a page script with a JSON value.
std::string fill_template(std::string_view source, const std::vector<std::pair<std::string, json::Value>>& values);

}  // namespace tolvane::bridge
