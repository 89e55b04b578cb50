#pragma once
// "Shell": opens an address with the desktop's default application or a named
// one. Running programs (execute, sidecars, their stdin and killing them) is
// refused.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/native_module.h"
#include "settings/compiled_pattern.h"

namespace tolvane::modules {

// A program and its arguments, as launch_and_wait takes them.
struct LaunchCommand {
  std::string program;
  std::vector<std::string> arguments;
  bool operator==(const LaunchCommand&) const = default;
};

// Builds the command that opens `path`, with the named application (one of
// the names "Firefox", "Google Chrome", "Chromium", "Safari", "open", "start",
// "xdg-open", "gio", "gnome-open", "kde-open", "wslview") or else the default one.
struct OpenTool {
  std::function<LaunchCommand(const std::string& path, const std::optional<std::string>& application)> command;
};

// `/usr/bin/open path [-a application]`.
LaunchCommand macos_open_command(const std::string& path, const std::optional<std::string>& application);
// `xdg-open path`, or the named application's own executable with the path.
LaunchCommand linux_open_command(const std::string& path, const std::optional<std::string>& application);
// The tool of the platform this was built for.
OpenTool platform_open_tool();

class ShellModule final : public bridge::NativeModule {
 public:
  // Addresses must match `open_pattern` at their start, when there is one. A
  // tool without a command stands for platform_open_tool().
  explicit ShellModule(std::optional<CompiledPattern> open_pattern, OpenTool tool = platform_open_tool());

  Result<bridge::ModuleTask> read(const json::Value& message,
                                  const std::shared_ptr<bridge::PageChannel>& window) const override;

 private:
  struct Setup;
  std::shared_ptr<const Setup> setup_;  // shared with running tasks, which may outlive the module
};

}  // namespace tolvane::modules
