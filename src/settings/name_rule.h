#pragma once

#include <string_view>

namespace tolvane {

// Window labels and event names: Unicode letters and digits and "-", "/",
// ":", "_" (the empty text included).
bool follows_name_rule(std::string_view name);

}  // namespace tolvane
