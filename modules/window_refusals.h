#pragma once

#include <string>
#include <string_view>

namespace tolvane::modules {

// The refusal for a window operation this system does not offer the page.
std::string window_refusal(std::string_view operation);

}  // namespace tolvane::modules
