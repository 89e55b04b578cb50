/*
 * Checks a label one code point at a time. Each must be alphabetic, a number of any Unicode N
 * category, or one of - / : _.
 */
#include "settings/name_rule.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tolvane {

bool follows_name_rule(std::string_view label) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(label.data());
  const int32_t length = static_cast<int32_t>(label.size());
  // A size beyond int32_t would truncate the length, so such labels are refused.
  if (label.size() != static_cast<std::size_t>(length)) return false;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;  // not UTF-8
    bool alphanumeric = u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(c) & U_GC_N_MASK) != 0;
    if (!alphanumeric && c != '-' && c != '/' && c != ':' && c != '_') return false;
  }
  return true;
}

}  // namespace tolvane
