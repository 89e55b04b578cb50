#pragma once
// The file names a drag offers, read from its text/uri-list data.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane::shell {

// Local file URIs become paths, in the list's order, with bytes that are not
// UTF-8 shown as U+FFFD. Comments, blank lines and anything that is not a file
// on this machine (web links, other hosts) give nothing.
std::vector<std::string> dropped_paths(std::string_view uri_list);

}  // namespace tolvane::shell
