// The floor of the end-to-end benchmark: a bare GTK window with a web view
// whose page posts "<kind>:<id>" to one script-message handler, answered with
// a single evaluate_javascript call each and no other logic.
// usage: tolvane_floor_window URL

#include <webkit2/webkit2.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "big_array.h"

namespace {

// JSON.parse('…') of the big array, as the bridge writes it; made at the first
// use, so that start-up measures the bare window alone.
const std::string& big_expression() {
  static const std::string expression = [] {
    const std::string json = tolvane::bench::big_array().dump();
    std::string out = "JSON.parse('";
    out.reserve(json.size() + json.size() / 8 + 16);
    for (char c : json) {
      if (c == '\\' || c == '\'') out += '\\';
      out += c;
    }
    return out + "')";
  }();
  return expression;
}

std::string answer(char kind, const std::string& id) {
  const std::string reply = "window.__floorReply(" + id + ", ";
  switch (kind) {
    case 'g': return reply + "\"Hello, World! You've been greeted from C++!\")";
    case 'a': return reply + "\"Tolvane\")";
    case 'b': return reply + big_expression() + ")";
    case 'e': return "window.__floorEvent({event: \"bench:big\", windowLabel: \"main\", payload: " + big_expression() + "});";
    default: return "";
  }
}

void message_received(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  const std::string message = text ? text : "";
  g_free(text);
  if (message.size() < 3 || message[1] != ':') return;
  const std::string script = answer(message[0], message.substr(2));
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tolvane_floor_window URL\n";
    return 2;
  }
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
  g_signal_connect(content, "script-message-received::floor", G_CALLBACK(message_received), view);
  webkit_user_content_manager_register_script_message_handler(content, "floor");
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(view, argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return EXIT_SUCCESS;
}
