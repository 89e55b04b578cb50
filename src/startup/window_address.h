#pragma once

#include "base/result.h"
#include "settings/app_settings.h"

namespace tolvane {

// Where a window's web view starts: an absolute URL as given; the app page
// "index.html" as the base itself; any other app page resolved against the
// base (RFC 3986). The base is the app address when it is a web address,
// otherwise the application's own scheme.
Result<Url> resolve_window_address(const WindowAddress& address, const Url& app_address);

}  // namespace tolvane
