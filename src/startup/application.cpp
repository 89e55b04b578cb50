/*
 * Builds and runs the bridge application. start loads the settings, checks every window label,
 * creates the platform shell, the shared menu, the event channel and the message intake, and then
 * opens each configured window in turn. Each window gets a native window, a page channel, a web
 * view, and an event forwarder. The web view's messages go to the intake and its "bridge" scheme
 * requests go to an asset handler, and the window is then recorded in the shared open-window set.
 * run hands control to the shell loop, where on_run_event drops destroyed windows from that set,
 * and run_bridge_application chains start and run, turning any failure into one error line and
 * status 101.
 */
#include "startup/application.h"

#include <ostream>

#include "bridge/event_module.h"
#include "bridge/injected_scripts.h"
#include "commands/app_commands.h"
#include "modules/app_module.h"
#include "modules/notification_module.h"
#include "modules/shell_module.h"
#include "modules/window_module.h"
#include "modules/window_refusals.h"
#include "startup/native_attributes.h"
#include "startup/window_address.h"
#include "webview/app_menu.h"
#include "webview/app_scheme/app_scheme_handler.h"
#include "webview/app_scheme/window_origin.h"
#include "webview/window_event_forwarder.h"
#include "settings/name_rule.h"

namespace tolvane {

Result<std::unique_ptr<Application>> Application::start(const SettingsSource& settings,
                                                        const shell::ShellFactory& make_shell,
                                                        LaunchOptions options,
                                                        std::vector<std::string> arguments) {
  // The constructor is private, so std::make_unique cannot reach it; the raw new is owned at once.
  std::unique_ptr<Application> app(new Application());
  app->options_ = options;
  app->arguments_ = std::move(arguments);

  // A failing settings source ends start here, and its error text passes through unchanged.
  auto built = settings();
  if (!built) return unexpected(built.error());
  app->settings_ = std::move(*built);

  // Labels are checked before the loop exists, so a bad one opens nothing.
  for (const auto& window : app->settings_->windows)
    if (!follows_name_rule(window.label)) return unexpected("invalid window label \"" + window.label + "\"");

  // The shell is created only after all labels have passed, so an invalid label never reaches the
  // platform.
  auto shell = make_shell({app->settings_->identifier, app->settings_->product.name,
                           app->settings_->product.version.to_string()});
  if (!shell) return unexpected(shell.error());
  app->shell_ = std::move(*shell);

  // The settings give no menu of their own, so every window gets the standard one.
  app->menu_ = std::make_shared<const shell::Menu>(webview::default_menu(app->settings_->product.name));
  bridge::page_names();  // drawn once, at start, for every window of the process
  // The lambda captures the shared open-window set, not the Application, so each emit asks for the
  // pages that are open at that moment.
  app->events_ = std::make_shared<const bridge::EventChannel>([windows = app->open_windows_] { return windows->pages(); });
  auto remote_access = std::make_shared<const bridge::RemoteAccess>(app->settings_->security.remote_access);
  // The intake must come after events_ and shell_, because native_modules() reads both. An empty
  // app_commands function falls back to handle_app_command.
  app->intake_ = std::make_unique<bridge::Intake>(app->settings_->app_address, std::move(remote_access),
                                                  options.app_commands ? options.app_commands
                                                                       : bridge::CommandHandler(handle_app_command),
                                                  app->native_modules());

  // All labels are collected before any window opens, so each window's injected scripts list every
  // configured window, including those opened after it.
  std::vector<std::string> labels;
  for (const auto& window : app->settings_->windows) labels.push_back(window.label);
  // The first window that fails ends start with its error. Later windows are not attempted.
  for (const auto& window : app->settings_->windows)
    if (auto opened = app->open_window(window, labels); !opened) return unexpected(opened.error());

  return app;
}

// Builds the named modules that page messages are dispatched to. The Window module resolves a
// label through the shared set at call time, so a label that is not open, or has already been
// destroyed, yields no id.
bridge::ModuleSet Application::native_modules() {
  bridge::ModuleSet set;
  set.modules["App"] = std::make_shared<modules::AppModule>(settings_->product);
  set.modules["Event"] = std::make_shared<bridge::EventModule>(events_);
  set.modules["Notification"] = std::make_shared<modules::NotificationModule>();
  set.modules["Shell"] = std::make_shared<modules::ShellModule>(settings_->policy.shell_open_pattern);
  set.modules["Window"] = std::make_shared<modules::WindowModule>(
      *shell_, [windows = open_windows_](const std::string& label) -> std::optional<shell::WindowId> {
        auto window = windows->find(label);
        return window ? std::optional(window->id) : std::nullopt;
      });
  set.window_refusal = modules::window_refusal;
  return set;
}

Result<void> Application::open_window(const WindowSettings& window, const std::vector<std::string>& labels) {
  // Labels enter the set only after a window opens successfully. With two settings entries both
  // labelled "main", the second is refused here as duplicate window label "main".
  if (open_windows_->contains(window.label)) return unexpected("duplicate window label \"" + window.label + "\"");
  auto address = resolve_window_address(window.url, settings_->app_address);
  if (!address) return unexpected(address.error());

  auto window_attributes = native_window_attributes(window);
  // Every window holds the same menu object. Menu clicks become events tagged with this window's
  // label.
  window_attributes.menu = menu_;
  window_attributes.on_menu_item = [events = events_, label = window.label](const std::string& item) {
    webview::emit_menu_event(*events, label, item);
  };
  auto id = shell_->create_window(window_attributes);
  if (!id) return unexpected("cannot create window \"" + window.label + "\": " + id.error());
  // The page channel exists before the web view, so the message, commit and scheme callbacks below
  // can capture it.
  auto page = std::make_shared<bridge::PageChannel>(*shell_, *id, window.label);
  auto attributes = native_webview_attributes(window, *address, options_.web_inspector);
  attributes.init_scripts = bridge::injected_scripts(*settings_, window.label, labels);
  // The intake is captured by raw pointer from intake_. Each message carries its page and the
  // address of the frame that sent it.
  attributes.on_message = [intake = intake_.get(), page](std::string body, std::string frame_address) {
    intake->handle(page, body, frame_address);
  };
  attributes.on_commit = [page] { page->committed(); };
  // Each window has its own asset handler, keyed to the origin of its resolved start address.
  auto assets = std::make_shared<app_scheme::AppSchemeHandler>(app_scheme::window_origin(*address), settings_);
  attributes.scheme_handlers["bridge"] = [assets](std::string_view url) { return assets->answer(url); };
  auto webview = shell_->create_webview(*id, attributes);
  if (!webview) return unexpected("cannot create the web view of \"" + window.label + "\": " + webview.error());

  auto forwarder = std::make_shared<webview::WindowEventForwarder>(*shell_, page, events_);
  shell_->on_window_event(*id, [forwarder](const shell::WindowEvent& event) { (*forwarder)(event); });
  // The window is recorded last, so one that failed any earlier step is never visible to lookups
  // or event delivery.
  open_windows_->add(window.label, OpenWindow{*id, std::move(page)});
  return {};
}

void Application::on_run_event(const shell::RunEvent& event) {
  // The application only forgets destroyed windows; it never prevents an exit.
  const auto* window_event = std::get_if<shell::WindowEventOf>(&event);
  if (!window_event || !std::holds_alternative<shell::Destroyed>(window_event->event)) return;
  // The page is told it is closed while its entry is still found, and the entry is removed after.
  if (auto window = open_windows_->find(window_event->label)) window->page->closed();
  open_windows_->remove(window_event->label);
}

Result<int> Application::run() {
  // Blocks in the shell loop. Every run event is passed to on_run_event, and the loop's exit
  // status or fault becomes the result.
  return shell_->run([this](const shell::RunEvent& event) { on_run_event(event); });
}

int run_bridge_application(const SettingsSource& settings, const shell::ShellFactory& make_shell,
                           LaunchOptions options, std::vector<std::string> arguments, std::ostream& errors) {
  // Used for both start and run failures. std::endl flushes the line before 101 is returned.
  auto fail = [&](const std::string& description) {
    errors << "error while running bridge application: " << description << std::endl;
    return 101;
  };
  auto app = Application::start(settings, make_shell, options, std::move(arguments));
  if (!app) return fail(app.error());
  auto status = (*app)->run();
  if (!status) return fail(status.error());
  // A status from a loop that ended normally is returned as it is, zero included.
  return *status;
}

}  // namespace tolvane
