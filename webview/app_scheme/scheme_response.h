#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane::app_scheme {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;  // in sending order

struct SchemeResponse {
  std::uint16_t status = 200;
  std::string version = "HTTP/1.1";
  HeaderFields headers;
  std::string mime_type;  // empty: none
  std::string body;
};

// Whether the field can be sent as it is: the name an HTTP token, the value
// free of control characters other than tab.
bool is_valid_header(std::string_view name, std::string_view value);

}  // namespace tolvane::app_scheme
