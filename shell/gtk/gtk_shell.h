/*
 * Declares GtkShell, the Shell implementation for GTK 3 and WebKitGTK. Instances come only from
 * create, which checks the thread and the display before calling the private constructor.
 * Per-window native handles, signal ids and scheme handlers live in NativeWindow entries, while
 * the event dispatcher, the cross-thread queue and the shared web context belong to the shell.
 * Forward-declared C structs keep GTK headers out of this header.
 */
#pragma once
// The Linux backend: GTK 3 windows holding WebKitGTK web views.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "shell/loop_events.h"
#include "shell/main_thread_queue.h"
#include "shell/shell.h"

typedef struct _GMainLoop GMainLoop;
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;

namespace tolvane::shell::gtk {

class GtkShell final : public Shell {
 public:
  // Must be called on the main thread; fails when no display can be opened.
  static Result<std::unique_ptr<Shell>> create(const ShellOptions& options);
  ~GtkShell() override;

  // The queue doubles as the poster handed to other threads.
  std::shared_ptr<MainThreadPoster> poster() override { return queue_; }
  Result<WindowId> create_window(const WindowAttributes& attributes) override;
  Result<void> create_webview(WindowId window, const WebViewAttributes& attributes) override;
  void on_window_event(WindowId window, WindowEventHandler handler) override;
  void evaluate_script(WindowId window, std::string_view script) override;
  std::optional<std::string> current_url(WindowId window) const override;
  std::optional<WindowState> window_state(WindowId window) const override;
  std::vector<DisplayInfo> displays() const override;
  std::optional<DisplayInfo> primary_display() const override;
  void release_window(WindowId window) override;
  void terminate() override;
  Result<int> run(RunEventHandler handler) override;

 private:
  struct NativeWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* webview = nullptr;
    bool visible = true;
    bool maximizable = true;
    bool minimizable = true;
    // Slots filled by create_window in a fixed order; zero means not connected.
    unsigned long signal_handlers[5] = {};
    // Id of the web view's size-allocate handler, zero until create_webview runs.
    unsigned long webview_handler = 0;
    // Consulted by answer_scheme_request for requests coming from this window's web view.
    std::map<std::string, SchemeHandler> scheme_handlers;
    GtkWidget* menu_box = nullptr;  // menu bar above, web view below
    GtkWidget* menu_bar = nullptr;
    // Kept so create_webview can enlarge the default size by the menu bar's height.
    LogicalSize inner_size;
  };
  struct SignalTarget;

  explicit GtkShell(const ShellOptions& options);
  void close_button(WindowId window);
  void window_destroyed(WindowId window);
  void raise(WindowId window, const WindowEvent& event);
  void theme_changed();
  void menu_picked(WindowId window, const MenuEntry& entry, const std::function<void(const std::string&)>& custom);
  void register_scheme(const std::string& scheme);
  SchemeResponse answer_scheme_request(WebKitWebView* view, const std::string& scheme, std::string_view url) const;
  WebKitWebView* webview_of(WindowId window) const;

  ShellOptions options_;
  GMainLoop* loop_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  std::shared_ptr<MainThreadQueue> queue_;
  LoopEvents events_;
  std::map<WindowId, NativeWindow> windows_;
  // Ids start at 1 and only grow, so a released window's id is not reused.
  WindowId next_id_ = 1;
  // Zero marks a signal source that was not added.
  unsigned signal_sources_[3] = {};
  unsigned long theme_handlers_[2] = {};
  // Keeps a scheme from being registered twice on the shared context.
  std::set<std::string> registered_schemes_;
};

}  // namespace tolvane::shell::gtk
