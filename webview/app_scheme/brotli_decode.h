#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace tolvane::app_scheme {

// The decompressed bytes of a whole Brotli stream (RFC 7932). Fails on
// damaged input, a truncated stream or bytes after its end.
Result<std::string> brotli_decode(std::string_view compressed);

}  // namespace tolvane::app_scheme
