#pragma once
// What a URL-scheme handler answers the web view.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane::shell {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;  // in sending order

struct SchemeResponse {
  std::uint16_t status = 200;
  std::string version = "HTTP/1.1";
  HeaderFields headers;
  std::string mime_type;  // empty: none
  std::string body;
};

// Main thread: the answer to one request of the scheme, given its URL.
using SchemeHandler = std::function<SchemeResponse(std::string_view url)>;

}  // namespace tolvane::shell
