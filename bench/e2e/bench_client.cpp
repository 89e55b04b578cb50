// The client as the product builds it (settings, shell, intake, modules), with
// two commands of its own for the end-to-end benchmark: `bench_array` answers
// the big array, `bench_emit` sends it to the calling window as the event
// "bench:big" and then answers null. Every other command is the product's.
// usage: tolvane_bench_client URL

#include <iostream>

#include "big_array.h"
#include "bridge/event_channel.h"
#include "commands/app_commands.h"
#include "settings/app_settings.h"
#include "shell/gtk/gtk_shell.h"
#include "startup/application.h"

namespace {

// Made at the first use, so that start-up measures the product alone.
const tolvane::json::Value& big_array() {
  static const tolvane::json::Value value = tolvane::bench::big_array();
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tolvane_bench_client URL\n";
    return 2;
  }
  tolvane::Application* app = nullptr;
  // The same windows the application's own event channel reaches.
  const tolvane::bridge::EventChannel events([&app] { return app->open_windows().pages(); });
  tolvane::LaunchOptions options;
  options.app_commands = [&events](tolvane::bridge::PageCall call) {
    if (call.cmd == "bench_array") return std::move(call.reply).answer(big_array());
    if (call.cmd == "bench_emit") {
      const std::string& label = call.window->label();
      if (auto sent = events.emit_to(label, "bench:big", label, big_array()); !sent)
        return std::move(call.reply).reject(sent.error());
      return std::move(call.reply).answer(nullptr);
    }
    tolvane::handle_app_command(std::move(call));
  };
  tolvane::SettingsOverrides overrides{argv[1]};
  auto started = tolvane::Application::start([&] { return tolvane::build_app_settings(overrides); },
                                             tolvane::shell::gtk::GtkShell::create, options,
                                             std::vector<std::string>(argv, argv + argc));
  if (!started) {
    std::cerr << "error while running bridge application: " << started.error() << "\n";
    return 101;
  }
  app = started->get();
  auto status = (*started)->run();
  return status ? *status : 101;
}
