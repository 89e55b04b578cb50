/*
 * Repairs arbitrary bytes into UTF-8, copying each well-formed sequence byte for byte.
 */
#include "webview/app_scheme/utf8_lossy.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace tolvane::app_scheme {

std::string utf8_lossy(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int64_t>(bytes.size());
  std::string text;
  text.reserve(bytes.size());
  for (std::int64_t i = 0; i < length;) {
    const std::int64_t start = i;
    UChar32 c;
    U8_NEXT(data, i, length, c);
    // U8_NEXT has already moved i past the bad bytes and set c negative, so one replacement covers
    // them.
    if (c < 0) {
      text += "\xEF\xBF\xBD";
    } else {
      text.append(bytes.data() + start, static_cast<std::size_t>(i - start));
    }
  }
  return text;
}

}  // namespace tolvane::app_scheme
