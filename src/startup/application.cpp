#include "startup/application.h"

#include <ostream>

#include "startup/native_attributes.h"
#include "startup/window_address.h"
#include "startup/window_label.h"

namespace tolvane {

Result<std::unique_ptr<Application>> Application::start(const SettingsSource& settings,
                                                        const shell::ShellFactory& make_shell,
                                                        LaunchOptions options,
                                                        std::vector<std::string> arguments) {
  std::unique_ptr<Application> app(new Application());
  app->options_ = options;
  app->arguments_ = std::move(arguments);

  auto built = settings();
  if (!built) return unexpected(built.error());
  app->settings_ = std::move(*built);

  // Labels are checked before the loop exists, so a bad one opens nothing.
  for (const auto& window : app->settings_->windows)
    if (!is_valid_window_label(window.label)) return unexpected("invalid window label \"" + window.label + "\"");

  auto shell = make_shell({app->settings_->identifier, app->settings_->product.name});
  if (!shell) return unexpected(shell.error());
  app->shell_ = std::move(*shell);

  for (const auto& window : app->settings_->windows)
    if (auto opened = app->open_window(window); !opened) return unexpected(opened.error());

  return app;
}

Result<void> Application::open_window(const WindowSettings& window) {
  if (open_windows_.contains(window.label)) return unexpected("duplicate window label \"" + window.label + "\"");
  auto address = resolve_window_address(window.url, settings_->app_address);
  if (!address) return unexpected(address.error());

  auto id = shell_->create_window(native_window_attributes(window));
  if (!id) return unexpected("cannot create window \"" + window.label + "\": " + id.error());
  auto webview = shell_->create_webview(*id, native_webview_attributes(window, *address, options_.web_inspector));
  if (!webview) return unexpected("cannot create the web view of \"" + window.label + "\": " + webview.error());

  open_windows_.add(window.label, *id);
  return {};
}

void Application::on_run_event(const shell::RunEvent& event) {
  // The application only forgets destroyed windows; it never prevents an exit.
  if (const auto* window_event = std::get_if<shell::WindowEventOf>(&event))
    if (std::holds_alternative<shell::Destroyed>(window_event->event)) open_windows_.remove(window_event->label);
}

Result<int> Application::run() {
  return shell_->run([this](const shell::RunEvent& event) { on_run_event(event); });
}

int run_bridge_application(const SettingsSource& settings, const shell::ShellFactory& make_shell,
                           LaunchOptions options, std::vector<std::string> arguments, std::ostream& errors) {
  auto fail = [&](const std::string& description) {
    errors << "error while running bridge application: " << description << std::endl;
    return 101;
  };
  auto app = Application::start(settings, make_shell, options, std::move(arguments));
  if (!app) return fail(app.error());
  auto status = (*app)->run();
  if (!status) return fail(status.error());
  return *status;
}

}  // namespace tolvane
