#include "shell/gtk/gtk_webview.h"

#include <string>
#include <string_view>
#include <utility>

#include "shell_scripts.h"

namespace tolvane::shell::gtk {
namespace {

// The script world in which the native handler lives. Page scripts run in
// the main world and cannot reach it; the relay there tags each message
// with its frame's address (WebKitGTK does not tell the sender frame).
constexpr const char* kRelayWorld = "tolvane-ipc";

// What the web view's signals call back into; lives as long as the web view.
struct PageCallbacks {
  std::function<void(std::string, std::string)> on_message;
  std::function<void()> on_commit;
};

// `world` none: the page's own world.
void add_script(WebKitUserContentManager* content, std::string_view source, const char* world = nullptr) {
  std::string text(source);
  constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
  constexpr auto start = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  WebKitUserScript* script = world ? webkit_user_script_new_for_world(text.c_str(), frames, start, world, nullptr, nullptr)
                                   : webkit_user_script_new(text.c_str(), frames, start, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// The relay posts the frame's address, a line break, then the page's text.
void message_received(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* callbacks = static_cast<PageCallbacks*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!callbacks->on_message || !jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  if (text == nullptr) return;
  std::string_view message(text);
  if (const std::size_t split = message.find('\n'); split != std::string_view::npos)
    callbacks->on_message(std::string(message.substr(split + 1)), std::string(message.substr(0, split)));
  g_free(text);
}

void load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* callbacks = static_cast<PageCallbacks*>(data);
  if (event == WEBKIT_LOAD_COMMITTED && callbacks->on_commit) callbacks->on_commit();
}

// Every navigation is allowed, in every frame; a response the view cannot
// show is dropped rather than saved, so the page stays where it was.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE &&
      !webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
    webkit_policy_decision_ignore(decision);
  } else {
    webkit_policy_decision_use(decision);
  }
  return TRUE;
}

// Camera and microphone: the user decides, for the requesting page.
gboolean permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;  // the web view's own answer
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  const bool camera = webkit_user_media_permission_is_for_video_device(media);
  const bool microphone = webkit_user_media_permission_is_for_audio_device(media);
  const char* what = camera && microphone ? "camera and microphone" : camera ? "camera" : "microphone";
  GUri* uri = g_uri_parse(webkit_web_view_get_uri(view), G_URI_FLAGS_NONE, nullptr);
  const char* host = uri ? g_uri_get_host(uri) : nullptr;
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))), GTK_DIALOG_MODAL,
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "Allow %s to use your %s?",
                                             host ? host : "this page", what);
  if (uri) g_uri_unref(uri);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Deny", GTK_RESPONSE_REJECT, "_Allow", GTK_RESPONSE_ACCEPT, nullptr);
  g_object_ref(request);
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, int response, gpointer data) {
    auto* request = WEBKIT_PERMISSION_REQUEST(data);
    if (response == GTK_RESPONSE_ACCEPT) webkit_permission_request_allow(request);
    else webkit_permission_request_deny(request);
    g_object_unref(request);
    gtk_widget_destroy(GTK_WIDGET(dialog));
  }), request);
  gtk_widget_show(dialog);
  return TRUE;
}

// A click that only activates the window does not reach the page: neither
// its press nor its release. With a click-to-focus window manager the window
// is activated just before the click that caused it arrives, so a press
// right after the activation counts as that click.
struct FirstClick {
  static constexpr gint64 kActivationWindow = 150'000;  // microseconds
  gint64 focused_at = 0;
  bool swallow_release = false;
};

gboolean window_activated(GtkWidget*, GdkEvent*, gpointer view) {
  static_cast<FirstClick*>(g_object_get_data(G_OBJECT(view), "tolvane-first-click"))->focused_at =
      g_get_monotonic_time();
  return FALSE;
}

// The window is known once the view is realized in it; the connection ends with the view.
void watch_activation(GtkWidget* view, gpointer) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(view);
  if (GTK_IS_WINDOW(toplevel)) g_signal_connect_object(toplevel, "focus-in-event", G_CALLBACK(window_activated), view, {});
}

gboolean first_press(GtkWidget* view, GdkEventButton* event, gpointer data) {
  auto* state = static_cast<FirstClick*>(data);
  if (event->type != GDK_BUTTON_PRESS) return state->swallow_release;  // double/triple of a swallowed one
  const bool just_focused = g_get_monotonic_time() - state->focused_at < FirstClick::kActivationWindow;
  state->focused_at = 0;
  GtkWidget* toplevel = gtk_widget_get_toplevel(view);
  const bool inactive = GTK_IS_WINDOW(toplevel) && !gtk_window_is_active(GTK_WINDOW(toplevel));
  if (!inactive && !just_focused) return state->swallow_release = FALSE;
  if (inactive) gtk_window_present(GTK_WINDOW(toplevel));
  return state->swallow_release = TRUE;
}

gboolean first_release(GtkWidget*, GdkEventButton*, gpointer data) {
  auto* state = static_cast<FirstClick*>(data);
  return std::exchange(state->swallow_release, false);
}

void swallow_first_click(WebKitWebView* view) {
  auto* state = new FirstClick;
  g_object_set_data_full(G_OBJECT(view), "tolvane-first-click", state,
                         [](gpointer data) { delete static_cast<FirstClick*>(data); });
  g_signal_connect(view, "realize", G_CALLBACK(watch_activation), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(first_press), state);
  g_signal_connect(view, "button-release-event", G_CALLBACK(first_release), state);
}

}  // namespace

WebKitWebContext* make_web_context(const std::string& application_id) {
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), application_id.c_str(), nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), application_id.c_str(), nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir,
                                                                   "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // Nothing is ever saved behind the user's back, whatever started it.
  g_signal_connect(context, "download-started", G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
    webkit_download_cancel(download);
  }), nullptr);
  return context;
}

WebKitWebView* make_webview(WebKitWebContext* context, const WebViewAttributes& attributes) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, attributes.developer_tools);
  webkit_settings_set_enable_tabs_to_links(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Camera and microphone are the page's to ask for, as in the system's own
  // web view; each request is put to the user (permission_request).
  webkit_settings_set_enable_media_stream(settings, TRUE);
  if (attributes.user_agent) webkit_settings_set_user_agent(settings, attributes.user_agent->c_str());

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* callbacks = new PageCallbacks{attributes.on_message, attributes.on_commit};
  g_signal_connect(content, "script-message-received::ipc", G_CALLBACK(message_received), callbacks);
  webkit_user_content_manager_register_script_message_handler_in_world(content, "ipc", kRelayWorld);
  add_script(content, scripts::ipc_relay_js, kRelayWorld);
  add_script(content, scripts::ipc_channel_js);
  for (const auto& script : attributes.init_scripts) add_script(content, script);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                            "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_object_unref(settings);
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), callbacks);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(permission_request), nullptr);
  // No other windows, no printing, no script dialogs (the page scripts
  // route alert and confirm to the native side; prompt has nowhere to go).
  g_signal_connect(view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
    return nullptr;
  }), nullptr);
  g_signal_connect(view, "print", G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, gpointer) -> gboolean {
    return TRUE;
  }), nullptr);
  g_signal_connect(view, "script-dialog", G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog*, gpointer) -> gboolean {
    return TRUE;
  }), nullptr);
  if (!attributes.accept_first_mouse) swallow_first_click(view);
  // The callbacks go with the view; the content manager may outlive it, so
  // its handler is cut first.
  g_object_set_data_full(G_OBJECT(view), "tolvane-page-callbacks", callbacks, [](gpointer data) {
    delete static_cast<PageCallbacks*>(data);
  });
  g_signal_connect(view, "destroy", G_CALLBACK(+[](WebKitWebView* view, gpointer data) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    g_signal_handlers_disconnect_by_data(content, data);
    webkit_user_content_manager_unregister_script_message_handler_in_world(content, "ipc", kRelayWorld);
  }), callbacks);

  webkit_web_view_load_uri(view, attributes.start_url.c_str());
  return view;
}

}  // namespace tolvane::shell::gtk
