#pragma once
// Which asset a request of the "bridge" scheme asks for.

#include <string>
#include <string_view>

namespace tolvane::app_scheme {

// The asset path of a request URL: without query and fragment, below
// "bridge://localhost", one trailing "/" removed, percent-decoded (bytes that
// are not UTF-8 become U+FFFD), without its first character; "index.html"
// when nothing is left.
std::string asset_path(std::string_view request_url);

// The table key of a path: the path with a leading "/" ensured.
std::string asset_key(std::string_view path);

// "%HH" decoded; a "%" not followed by two hex digits is kept as it is.
std::string percent_decode(std::string_view text);

}  // namespace tolvane::app_scheme
