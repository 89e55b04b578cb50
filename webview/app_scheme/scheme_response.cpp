/*
 * Checks a header field before it is sent: every name byte must be an HTTP token character, and
 * every value byte printable or tab.
 */
#include "webview/app_scheme/scheme_response.h"

#include <algorithm>

namespace tolvane::app_scheme {
namespace {

bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // OR-ing 0x20 folds capitals onto lower case: 'A' (0x41) becomes 'a' (0x61).
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_value_byte(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7F); }

}  // namespace

bool is_valid_header(std::string_view name, std::string_view value) {
  auto all = [](std::string_view text, bool (*ok)(unsigned char)) {
    return std::all_of(text.begin(), text.end(), [&](char c) { return ok(static_cast<unsigned char>(c)); });
  };
  return !name.empty() && all(name, is_token_char) && all(value, is_value_byte);
}

}  // namespace tolvane::app_scheme
