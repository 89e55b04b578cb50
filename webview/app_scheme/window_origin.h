#pragma once

#include <string>

#include "settings/url.h"

namespace tolvane::app_scheme {

// The origin assets are served to: scheme "://" host, and ":" port when the
// URL names one other than the scheme's default; "null" for a data URL.
std::string window_origin(const Url& start_url);

}  // namespace tolvane::app_scheme
