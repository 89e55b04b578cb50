#pragma once

#include <string_view>

#include "shell/scheme_response.h"

namespace tolvane::app_scheme {

using shell::HeaderFields;
using shell::SchemeResponse;

// Whether the field can be sent as it is: the name an HTTP token, the value
// free of control characters other than tab.
bool is_valid_header(std::string_view name, std::string_view value);

}  // namespace tolvane::app_scheme
