#pragma once
// What window creation asks of the platform, derived from one WindowSettings.

#include "settings/app_settings.h"
#include "shell/window_attributes.h"

namespace tolvane {

shell::WindowAttributes native_window_attributes(const WindowSettings& window);
shell::WebViewAttributes native_webview_attributes(const WindowSettings& window, const Url& start_url,
                                                   bool developer_tools);

}  // namespace tolvane
