#pragma once
// Start-up, the running application and the rules by which it ends.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "bridge/event_channel.h"
#include "bridge/intake.h"
#include "settings/app_settings.h"
#include "shell/shell.h"
#include "startup/open_windows.h"

namespace tolvane {

struct LaunchOptions {
  bool web_inspector = false;  // the web team's build only
  // The application's own commands; empty means the product's (greet).
  bridge::CommandHandler app_commands;
};

using SettingsSource = std::function<Result<std::shared_ptr<const AppSettings>>()>;

class Application {
 public:
  // Everything before the loop runs. `arguments` are kept, never interpreted.
  static Result<std::unique_ptr<Application>> start(const SettingsSource& settings,
                                                    const shell::ShellFactory& make_shell,
                                                    LaunchOptions options, std::vector<std::string> arguments);

  // Runs the loop; the exit status, or the fault that ended it.
  Result<int> run();

  const AppSettings& settings() const { return *settings_; }
  const OpenWindows& open_windows() const { return *open_windows_; }
  const std::vector<std::string>& arguments() const { return arguments_; }
  shell::Shell& shell() { return *shell_; }

 private:
  Application() = default;
  Result<void> open_window(const WindowSettings& window, const std::vector<std::string>& labels);
  bridge::ModuleSet native_modules();
  void on_run_event(const shell::RunEvent& event);

  std::shared_ptr<const AppSettings> settings_;
  LaunchOptions options_;
  std::vector<std::string> arguments_;
  std::unique_ptr<shell::Shell> shell_;
  std::unique_ptr<bridge::Intake> intake_;
  std::shared_ptr<const bridge::EventChannel> events_;
  std::shared_ptr<const shell::Menu> menu_;
  // Shared with module workers, which may still run while the application ends.
  std::shared_ptr<OpenWindows> open_windows_ = std::make_shared<OpenWindows>();
};

// The entry point: start and run. A failure is written to `errors` as
// "error while running bridge application: <description>" and gives 101.
int run_bridge_application(const SettingsSource& settings, const shell::ShellFactory& make_shell,
                           LaunchOptions options, std::vector<std::string> arguments, std::ostream& errors);

}  // namespace tolvane
