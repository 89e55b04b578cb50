#include "shell/gtk/gtk_webview.h"

namespace tolvane::shell::gtk {

WebKitWebContext* make_web_context(const std::string& application_id) {
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), application_id.c_str(), nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), application_id.c_str(), nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir,
                                                                   "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  return context;
}

WebKitWebView* make_webview(WebKitWebContext* context, const WebViewAttributes& attributes) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, attributes.developer_tools);
  webkit_settings_set_enable_tabs_to_links(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  if (attributes.user_agent) webkit_settings_set_user_agent(settings, attributes.user_agent->c_str());

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                            "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_unref(settings);

  webkit_web_view_load_uri(view, attributes.start_url.c_str());
  return view;
}

}  // namespace tolvane::shell::gtk
