/*
 * Splits a text/uri-list into lines, skips blanks and # comments, and keeps each line that parses
 * as a file URI on this machine, percent-decoded and made valid UTF-8.
 */
#include "shell/dropped_paths.h"

#include <uriparser/Uri.h>

#include <optional>

#include "base/utf8.h"
#include "settings/url.h"

namespace tolvane::shell {
namespace {

std::optional<std::string> local_path(std::string_view uri) {
  auto url = Url::parse(uri);
  // An absolute path is required, so relative or opaque file URIs are skipped.
  if (!url || url->scheme() != "file" || !url->path().starts_with('/')) return std::nullopt;
  if (!url->host().empty() && url->host() != "localhost") return std::nullopt;  // another machine's file
  std::string path = url->path();
  // Decoding shrinks the text in place and returns its new end; resizing drops the leftover tail,
  // e.g. "/a%20b" becomes "/a b", and plus signs stay as they are.
  path.resize(static_cast<std::size_t>(uriUnescapeInPlaceExA(path.data(), URI_FALSE, URI_BR_DONT_TOUCH) - path.data()));
  // A decoded "%00": no file name holds one.
  if (path.size() != std::string_view(path.c_str()).size()) return std::nullopt;
  return path;
}

}  // namespace

std::vector<std::string> dropped_paths(std::string_view uri_list) {
  std::vector<std::string> paths;
  while (!uri_list.empty()) {
    const std::size_t end = uri_list.find('\n');
    std::string_view line = uri_list.substr(0, end);
    // The last line may lack a newline; then all remaining text is consumed so the loop ends.
    uri_list.remove_prefix(end == std::string_view::npos ? uri_list.size() : end + 1);
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') continue;
    // Trims spaces, tabs and carriage returns at both ends, which also removes the CR of CRLF
    // lines.
    line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    if (auto path = local_path(line)) paths.push_back(utf8_lossy(*path));
  }
  return paths;
}

}  // namespace tolvane::shell
