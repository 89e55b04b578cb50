#pragma once

#include <webkit2/webkit2.h>

#include "shell/window_attributes.h"

namespace tolvane::shell::gtk {

// The web view of one window, with the fixed preferences every window gets.
WebKitWebView* make_webview(WebKitWebContext* context, const WebViewAttributes& attributes);

// The context shared by every web view: the application's own persistent
// website data store, in folders named after the application id.
WebKitWebContext* make_web_context(const std::string& application_id);

}  // namespace tolvane::shell::gtk
