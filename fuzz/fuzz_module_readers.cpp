// The input, parsed as a page's JSON, is read as a command object by every
// module. Only the readers run: the tasks they hand back are dropped unrun.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "bridge/event_module.h"
#include "bridge/json/strict_parse.h"
#include "modules/app_module.h"
#include "modules/notification_module.h"
#include "modules/shell_module.h"
#include "modules/window_module.h"
#include "shell/headless/headless_shell.h"

namespace {

using namespace tolvane;

// Built once and shared by every input: a headless shell, a page channel for a `main` window, and
// one of each module.
struct Readers {
  std::unique_ptr<shell::HeadlessShell> shell = std::move(*shell::HeadlessShell::create());
  std::shared_ptr<bridge::PageChannel> page;
  std::vector<std::shared_ptr<const bridge::NativeModule>> modules;

  Readers() {
    shell::WindowAttributes attributes;
    attributes.label = "main";
    const shell::WindowId window = *shell->create_window(attributes);
    // No web view is made and the page never commits, because the readers only need the channel to
    // exist.
    page = std::make_shared<bridge::PageChannel>(*shell, window, "main");

    auto settings = build_app_settings();
    // Aborting stops the fuzzer at once instead of running it with no modules.
    if (!settings) std::abort();
    // Events reach only this one page.
    auto events = std::make_shared<const bridge::EventChannel>([page = page] {
      return std::vector<std::shared_ptr<bridge::PageChannel>>{page};
    });
    // The open tool is never asked: no task runs.
    modules = {
        std::make_shared<modules::AppModule>((*settings)->product),
        std::make_shared<modules::NotificationModule>(),
        std::make_shared<modules::ShellModule>((*settings)->policy.shell_open_pattern,
                                               modules::OpenTool{[](const std::string&, const auto&) {
                                                 // The launch command takes no arguments, since no
                                                 // task runs and the tool is never called.
                                                 return modules::LaunchCommand{"/bin/true", {}};
                                               }}),
        std::make_shared<modules::WindowModule>(*shell, [window](const std::string&) { return window; }),
        std::make_shared<bridge::EventModule>(events),
    };
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Readers readers;
  // Input that is not strict JSON ends here, so the readers only ever see parsed values.
  auto message = json::parse_strict(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!message) return 0;
  for (const auto& module : readers.modules) {
    // Every module reads the same message; a refusal or a task is dropped alike.
    auto task = module->read(*message, readers.page);
    (void)task;
  }
  return 0;
}
