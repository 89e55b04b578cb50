#pragma once

#include <optional>
#include <string_view>

namespace tolvane::app_scheme {

// The format a file's leading bytes announce, from a table of common binary
// formats; "text/plain" for a byte-order mark. None when nothing matches.
std::optional<std::string_view> sniff_mime_type(std::string_view bytes);

// The type from the text after the path's last "."; "text/html" for anything
// unknown, and for a path without ".".
std::string_view mime_type_for_extension(std::string_view path);

// The content type of a served asset: what the bytes announce, unless that is
// plain text or the path is an SVG image (text that no magic number fits),
// otherwise what the extension says.
std::string_view asset_mime_type(std::string_view bytes, std::string_view path);

}  // namespace tolvane::app_scheme
