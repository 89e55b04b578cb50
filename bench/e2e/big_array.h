#pragma once
// The large value both end-to-end bench programs hand to the page, as an
// answer and as an event payload.

#include <nlohmann/json.hpp>

namespace tolvane::bench {

inline constexpr std::size_t kBigArrayBytes = 10 << 20;

// An array of records whose compact JSON text is just over `bytes` long; its
// strings hold apostrophes, escaped quotes, backslashes, line breaks, U+2028
// and non-ASCII text, as chat answers do.
nlohmann::json big_array(std::size_t bytes = kBigArrayBytes);

}  // namespace tolvane::bench
