/*
 * Implements Shell on GTK 3 and WebKitGTK. Each window is a NativeWindow entry in windows_, keyed
 * by WindowId; GTK signal handlers find their way back through SignalTarget records and become
 * window events via raise, which runs handlers inside events_.guarded. Work posted from other
 * threads goes into the MainThreadQueue and is drained by GLib idle callbacks on the main loop
 * that run starts after posting the ready event. Custom URL schemes are registered once on the
 * shared web context and routed to the handler of the window whose web view asked.
 */
#include "shell/gtk/gtk_shell.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <csignal>

#include "shell/gtk/freed_memory.h"
#include "shell/gtk/gtk_displays.h"
#include "shell/gtk/gtk_file_drop.h"
#include "shell/gtk/gtk_menu_bar.h"
#include "shell/gtk/gtk_native_window.h"
#include "shell/gtk/gtk_webview.h"
#include "shell/main_thread.h"

namespace tolvane::shell::gtk {

// What a GTK signal needs to find its way back to the shell.
struct GtkShell::SignalTarget {
  // One SignalTarget is allocated per connected handler and freed by that handler's destroy
  // notify.
  GtkShell* shell;
  WindowId window;
};

// Fails with a message instead of building a shell off the main thread or without a display.
Result<std::unique_ptr<Shell>> GtkShell::create(const ShellOptions& options) {
  if (auto ok = require_main_thread(); !ok) return unexpected(ok.error());
  // No argv: the product interprets no option, not even the toolkit's.
  if (!gtk_init_check(nullptr, nullptr)) return unexpected(std::string("cannot open a display"));
  return std::unique_ptr<Shell>(new GtkShell(options));
}

// The quit callback reads loop_ when it runs, not when captured, so creating loop_ later in the
// body is enough.
GtkShell::GtkShell(const ShellOptions& options)
    : options_(options), events_([this] { g_main_loop_quit(loop_); }) {
  // Process-wide names: set by the first shell only (GLib refuses a second).
  static const bool named = [&] {
    if (!options_.application_id.empty()) g_set_prgname(options_.application_id.c_str());
    if (!options_.application_name.empty()) g_set_application_name(options_.application_name.c_str());
    return true;
  }();
  (void)named;
  loop_ = g_main_loop_new(nullptr, FALSE);
  // An empty application id falls back to "tolvane" as the web context's name.
  context_ = make_web_context(options_.application_id.empty() ? "tolvane" : options_.application_id);

  // One idle source per batch; it holds only a weak reference, so a queue
  // that is gone (or closed) is simply not drained.
  queue_ = MainThreadQueue::create([this](std::weak_ptr<MainThreadQueue> weak) {
    // Each idle callback owns a heap pair of shell pointer and weak queue, freed by the destroy
    // notify after G_SOURCE_REMOVE.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* target = static_cast<std::pair<GtkShell*, std::weak_ptr<MainThreadQueue>>*>(data);
          if (auto queue = target->second.lock()) target->first->events_.guarded([&] { queue->drain(); });
          return G_SOURCE_REMOVE;
        },
        new std::pair<GtkShell*, std::weak_ptr<MainThreadQueue>>(this, std::move(weak)),
        [](gpointer data) { delete static_cast<std::pair<GtkShell*, std::weak_ptr<MainThreadQueue>>*>(data); });
  });

  // The appearance is the desktop's, shared by every window.
  auto on_theme = +[](GObject*, GParamSpec*, gpointer data) { static_cast<GtkShell*>(data)->theme_changed(); };
  GtkSettings* desktop = gtk_settings_get_default();
  // Handler ids are kept so the destructor can disconnect them from the process-wide settings
  // object.
  theme_handlers_[0] = g_signal_connect(desktop, "notify::gtk-theme-name", G_CALLBACK(on_theme), this);
  theme_handlers_[1] = g_signal_connect(desktop, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(on_theme), this);

  // A session ending or a terminal's interrupt asks the application to end.
  int signals[] = {SIGTERM, SIGINT, SIGHUP};
  // GLib delivers these signals from the main loop, so terminate runs as ordinary code;
  // G_SOURCE_CONTINUE keeps reacting to repeated signals.
  for (int i = 0; i < 3; ++i)
    signal_sources_[i] = g_unix_signal_add(
        signals[i],
        [](gpointer data) -> gboolean {
          static_cast<GtkShell*>(data)->terminate();
          return G_SOURCE_CONTINUE;
        },
        this);
}

GtkShell::~GtkShell() {
  // Closed first so idle callbacks already scheduled find nothing left to drain.
  queue_->close();
  for (gulong handler : theme_handlers_) g_signal_handler_disconnect(gtk_settings_get_default(), handler);
  for (unsigned source : signal_sources_)
    if (source != 0) g_source_remove(source);
  // Windows still open at exit outlive the shell; they must not call back.
  for (auto& [id, native] : windows_)
  {
    for (gulong handler : native.signal_handlers) g_signal_handler_disconnect(native.window, handler);
    if (native.webview_handler != 0) g_signal_handler_disconnect(native.webview, native.webview_handler);
    if (native.webview != nullptr) stop_file_drops(GTK_WIDGET(native.webview));
  }
  // Drops the shell's own references to the web context and the main loop.
  g_object_unref(context_);
  g_main_loop_unref(loop_);
}

Result<WindowId> GtkShell::create_window(const WindowAttributes& attributes) {
  GtkWindow* window = make_native_window(attributes);
  // Windows start hidden; visible is stored so create_webview decides whether to show them.
  if (window == nullptr) return unexpected(std::string("the toolkit made no window"));
  WindowId id = next_id_++;
  NativeWindow& created = windows_[id];
  created.window = window;
  created.visible = attributes.visible;
  created.maximizable = attributes.maximizable;
  created.minimizable = attributes.minimizable;
  created.inner_size = attributes.inner_size;
  if (attributes.menu) {
    GtkAccelGroup* accelerators = gtk_accel_group_new();
    // The window keeps its own reference to the group, so dropping the local one below leaves it
    // alive.
    gtk_window_add_accel_group(window, accelerators);
    created.menu_bar = make_menu_bar(*attributes.menu, accelerators,
                                     [this, id, custom = attributes.on_menu_item](const MenuEntry& entry) {
                                       menu_picked(id, entry, custom);
                                     });
    g_object_unref(accelerators);
    created.menu_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(created.menu_box), created.menu_bar, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), created.menu_box);
  }
  // Keys go to the focused page first; the web view hands what the page
  // leaves unhandled back to the window's shortcuts.
  g_signal_connect(window, "key-press-event", G_CALLBACK(+[](GtkWidget* widget, GdkEventKey* event, gpointer) {
    GtkWindow* window = GTK_WINDOW(widget);
    // Returning TRUE stops GTK's default key handling once either step consumed the key.
    return gboolean(gtk_window_propagate_key_event(window, event) || gtk_window_activate_key(window, event));
  }), nullptr);
  events_.window_created(id, attributes.label);

  auto free_target = [](gpointer data, GClosure*) { delete static_cast<SignalTarget*>(data); };
  // The close button only asks; the window goes once nobody prevents it.
  NativeWindow& native = windows_[id];
  // Handler slots: 0 delete, 1 destroy, 2 configure, 3 focus, 4 scale; the destructor disconnects
  // all five.
  native.signal_handlers[0] = g_signal_connect_data(
      window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        auto* target = static_cast<SignalTarget*>(data);
        target->shell->close_button(target->window);
        // TRUE keeps GTK from destroying the window on its own.
        return TRUE;
      }),
      new SignalTarget{this, id}, free_target, GConnectFlags(0));
  // Moves, focus and pixel density, reported as notices; the size that pages
  // see is the web view's, reported from its own allocation.
  native.signal_handlers[2] = g_signal_connect_data(
      window, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        auto* target = static_cast<SignalTarget*>(data);
        target->shell->raise(target->window, Moved{});
        // FALSE lets GTK go on handling the configure event normally.
        return FALSE;
      }),
      new SignalTarget{this, id}, free_target, GConnectFlags(0));
  native.signal_handlers[3] = g_signal_connect_data(
      window, "notify::is-active", G_CALLBACK(+[](GtkWindow* window, GParamSpec*, gpointer data) {
        auto* target = static_cast<SignalTarget*>(data);
        target->shell->raise(target->window, Focused{static_cast<bool>(gtk_window_is_active(window))});
      }),
      new SignalTarget{this, id}, free_target, GConnectFlags(0));
  native.signal_handlers[4] = g_signal_connect_data(
      window, "notify::scale-factor", G_CALLBACK(+[](GtkWidget* window, GParamSpec*, gpointer data) {
        auto* target = static_cast<SignalTarget*>(data);
        target->shell->raise(target->window, ScaleFactorChanged{double(gtk_widget_get_scale_factor(window))});
      }),
      new SignalTarget{this, id}, free_target, GConnectFlags(0));
  // window_destroyed erases the map entry, so no NativeWindow is used after this signal.
  native.signal_handlers[1] = g_signal_connect_data(
      window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        auto* target = static_cast<SignalTarget*>(data);
        target->shell->window_destroyed(target->window);
      }),
      new SignalTarget{this, id}, free_target, GConnectFlags(0));
  return id;
}

// Precondition: the window exists; otherwise an error is returned and nothing is created.
Result<void> GtkShell::create_webview(WindowId window, const WebViewAttributes& attributes) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return unexpected(std::string("no such window"));
  NativeWindow& native = it->second;
  // Handlers are stored per window, while each scheme is registered on the shared context only
  // once.
  for (const auto& [scheme, handler] : attributes.scheme_handlers) {
    native.scheme_handlers[scheme] = handler;
    register_scheme(scheme);
  }
  native.webview = make_webview(context_, attributes);
  if (attributes.file_drop_enabled)
    intercept_file_drops(GTK_WIDGET(native.webview), [this, window](FileDrop drop) { raise(window, drop); });
  native.webview_handler = g_signal_connect_data(
      native.webview, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer data) {
        auto* target = static_cast<SignalTarget*>(data);
        target->shell->raise(target->window, Resized{});
      }),
      new SignalTarget{this, window}, [](gpointer data, GClosure*) { delete static_cast<SignalTarget*>(data); },
      GConnectFlags(0));
  if (native.menu_box != nullptr) {
    // Packed to expand and fill below the bar. Example: inner size 800×600 with a 30-pixel bar
    // gives a default size of 800×630.
    gtk_box_pack_start(GTK_BOX(native.menu_box), GTK_WIDGET(native.webview), TRUE, TRUE, 0);
    // The page keeps the size it was designed for; the window grows by the bar.
    gtk_widget_show_all(native.menu_bar);
    int bar_height = 0;
    gtk_widget_get_preferred_height(native.menu_bar, nullptr, &bar_height);
    gtk_window_set_default_size(native.window, int(std::lround(native.inner_size.width)),
                                int(std::lround(native.inner_size.height)) + bar_height);
  } else {
    gtk_container_add(GTK_CONTAINER(native.window), GTK_WIDGET(native.webview));
  }
  gtk_widget_grab_focus(GTK_WIDGET(native.webview));
  // A window created invisible stays hidden after its web view is added.
  if (native.visible) {
    gtk_widget_show_all(GTK_WIDGET(native.window));
    gtk_window_present(native.window);
  }
  return {};
}

void GtkShell::on_window_event(WindowId window, WindowEventHandler handler) {
  events_.add_window_handler(window, std::move(handler));
}

WebKitWebView* GtkShell::webview_of(WindowId window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.webview;
}

// script_sent before the call and script_done in its callback bracket each evaluation; an unknown
// window does neither.
void GtkShell::evaluate_script(WindowId window, std::string_view script) {
  WebKitWebView* view = webview_of(window);
  if (!view) return;
  script_sent();
  // The value is not wanted, only the moment the page is done with the script.
  webkit_web_view_evaluate_javascript(
      view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        // Errors are not collected; any returned value is released at once.
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr))
          g_object_unref(value);
        script_done();
      },
      nullptr);
}

// Empty when the window or its web view is missing, or the view has no URI yet.
std::optional<std::string> GtkShell::current_url(WindowId window) const {
  WebKitWebView* view = webview_of(window);
  const gchar* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  if (uri == nullptr) return std::nullopt;
  return std::string(uri);
}

// Flags, frame and display come from GDK only once the window is realized; otherwise they keep
// their defaults. GTK gives no getter for maximizable or minimizable, so the stored attributes
// supply them.
std::optional<WindowState> GtkShell::window_state(WindowId window) const {
  auto it = windows_.find(window);
  if (it == windows_.end()) return std::nullopt;
  const NativeWindow& native = it->second;
  GtkWidget* widget = GTK_WIDGET(native.window);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);

  WindowState state;
  state.scale_factor = gtk_widget_get_scale_factor(widget);
  state.title = gtk_window_get_title(native.window) ? gtk_window_get_title(native.window) : "";
  state.focused = gtk_window_is_active(native.window);
  state.decorated = gtk_window_get_decorated(native.window);
  state.resizable = gtk_window_get_resizable(native.window);
  state.closable = gtk_window_get_deletable(native.window);
  state.maximizable = native.maximizable;
  state.minimizable = native.minimizable;
  state.visible = gtk_widget_get_visible(widget);
  state.theme = current_theme();
  if (gdk_window != nullptr) {
    GdkWindowState flags = gdk_window_get_state(gdk_window);
    state.fullscreen = flags & GDK_WINDOW_STATE_FULLSCREEN;
    state.minimized = flags & GDK_WINDOW_STATE_ICONIFIED;
    state.maximized = flags & GDK_WINDOW_STATE_MAXIMIZED;
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    state.outer = {double(frame.x), double(frame.y), double(frame.width), double(frame.height)};
    state.display = display_of(gdk_window);
  }
  // The content area is where the web view sits, at the web view's size.
  GtkWidget* content = native.webview ? GTK_WIDGET(native.webview) : widget;
  if (GdkWindow* content_window = gtk_widget_get_window(content)) {
    int x = 0, y = 0;
    gdk_window_get_origin(content_window, &x, &y);
    GtkAllocation allocation;
    gtk_widget_get_allocation(content, &allocation);
    // A widget without its own GdkWindow draws in its parent's, so its allocation offset is added
    // to that window's origin.
    if (!gtk_widget_get_has_window(content)) {
      x += allocation.x;
      y += allocation.y;
    }
    state.inner = {double(x), double(y), double(allocation.width), double(allocation.height)};
  }
  return state;
}

std::vector<DisplayInfo> GtkShell::displays() const { return all_displays(); }

std::optional<DisplayInfo> GtkShell::primary_display() const { return main_display(); }

// Unknown ids are ignored; destroying emits "destroy", which erases the entry through
// window_destroyed.
void GtkShell::release_window(WindowId window) {
  auto it = windows_.find(window);
  if (it != windows_.end()) gtk_widget_destroy(GTK_WIDGET(it->second.window));  // "destroy" follows at once
}

void GtkShell::close_button(WindowId window) {
  events_.guarded([&] {
    // close_requested decides whether handlers let the window go; only then is it destroyed.
    if (events_.close_requested(window)) release_window(window);
  });
}

// Schemes belong to the shared context; each request goes to the handler of
// the window whose web view asked.
void GtkShell::register_scheme(const std::string& scheme) {
  // A second web view using the same scheme finds it already registered on the shared context.
  if (!registered_schemes_.insert(scheme).second) return;
  webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context_),
                                                              scheme.c_str());
  webkit_web_context_register_uri_scheme(
      context_, scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer data) {
        auto* shell = static_cast<GtkShell*>(data);
        SchemeResponse answer = shell->answer_scheme_request(webkit_uri_scheme_request_get_web_view(request),
                                                             webkit_uri_scheme_request_get_scheme(request),
                                                             webkit_uri_scheme_request_get_uri(request));
        // The body is copied into GBytes; the unrefs after finishing drop only this callback's
        // references.
        GBytes* body = g_bytes_new(answer.body.data(), answer.body.size());
        GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(answer.body.size()));
        webkit_uri_scheme_response_set_status(response, answer.status, nullptr);
        if (!answer.mime_type.empty()) webkit_uri_scheme_response_set_content_type(response, answer.mime_type.c_str());
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
        webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
        g_bytes_unref(body);
      },
      this, nullptr);
}

// Scans windows linearly for the asking view; no matching window or scheme handler yields a 404
// with an empty body.
SchemeResponse GtkShell::answer_scheme_request(WebKitWebView* view, const std::string& scheme,
                                               std::string_view url) const {
  for (const auto& [id, native] : windows_) {
    if (native.webview != view) continue;
    auto handler = native.scheme_handlers.find(scheme);
    if (handler != native.scheme_handlers.end()) return handler->second(url);
  }
  SchemeResponse not_found;
  not_found.status = 404;
  return not_found;
}

void GtkShell::menu_picked(WindowId window, const MenuEntry& entry,
                           const std::function<void(const std::string&)>& custom) {
  // A window already gone ignores late menu picks.
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  NativeWindow& native = it->second;
  if (entry.kind == MenuEntry::Kind::custom) {
    // Custom entries only forward their id; the callback is optional.
    if (custom) events_.guarded([&] { custom(entry.id); });
    return;
  }
  auto edit = [&](const char* command) {
    if (native.webview) webkit_web_view_execute_editing_command(native.webview, command);
  };
  switch (entry.action) {
    case MenuAction::about:
      gtk_show_about_dialog(native.window, "program-name", options_.application_name.c_str(), "version",
                            options_.application_version.c_str(), "title", entry.label.c_str(), nullptr);
      break;
    case MenuAction::close_window: close_button(window); break;  // the page may keep it open
    case MenuAction::quit: terminate(); break;
    case MenuAction::copy: edit(WEBKIT_EDITING_COMMAND_COPY); break;
    case MenuAction::cut: edit(WEBKIT_EDITING_COMMAND_CUT); break;
    case MenuAction::paste: edit(WEBKIT_EDITING_COMMAND_PASTE); break;
    case MenuAction::undo: edit(WEBKIT_EDITING_COMMAND_UNDO); break;
    case MenuAction::redo: edit(WEBKIT_EDITING_COMMAND_REDO); break;
    case MenuAction::select_all: edit(WEBKIT_EDITING_COMMAND_SELECT_ALL); break;
    case MenuAction::minimize: gtk_window_iconify(native.window); break;
    case MenuAction::zoom:
      // Zoom toggles between maximized and normal.
      if (gtk_window_is_maximized(native.window)) gtk_window_unmaximize(native.window);
      else gtk_window_maximize(native.window);
      break;
    case MenuAction::full_screen: {
      GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(native.window));
      // An unrealized window counts as not full screen, so the item makes it full screen.
      bool full = gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_FULLSCREEN);
      if (full) gtk_window_unfullscreen(native.window);
      else gtk_window_fullscreen(native.window);
      break;
    }
    default: break;  // not shown on Linux
  }
}

void GtkShell::raise(WindowId window, const WindowEvent& event) {
  events_.guarded([&] { events_.window_event(window, event); });
}

// Ids are copied first because a handler can destroy a window, which erases its entry from
// windows_ during the loop.
void GtkShell::theme_changed() {
  const Theme theme = current_theme();
  std::vector<WindowId> ids;
  for (const auto& entry : windows_) ids.push_back(entry.first);
  for (WindowId id : ids) raise(id, ThemeChanged{theme});
}

void GtkShell::window_destroyed(WindowId window) {
  // Erased before reporting, so handlers for the destroyed event can no longer reach the window's
  // native state.
  windows_.erase(window);
  events_.guarded([&] { events_.destroyed(window); });
}

void GtkShell::terminate() {
  events_.guarded([&] { events_.terminate(); });
}

Result<int> GtkShell::run(RunEventHandler handler) {
  events_.set_run_handler(std::move(handler));
  // Posted before the loop starts, so ready is delivered as the first queued work once the loop
  // runs.
  queue_->post([this] { events_.ready(); });
  g_main_loop_run(loop_);
  // After the loop quits, the queue is closed so no later post is drained, then finish supplies
  // the result.
  queue_->close();
  return events_.finish();
}

}  // namespace tolvane::shell::gtk
