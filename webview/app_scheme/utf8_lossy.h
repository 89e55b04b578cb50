#pragma once

#include <string>
#include <string_view>

namespace tolvane::app_scheme {

// The bytes as UTF-8, each ill-formed subsequence replaced by U+FFFD (one per
// maximal subpart, as browsers decode).
std::string utf8_lossy(std::string_view bytes);

}  // namespace tolvane::app_scheme
