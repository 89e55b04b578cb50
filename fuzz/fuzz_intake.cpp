// A posted body through the intake of the main window's committed local page,
// with the module set the application builds. The Shell module's open tool is
// /bin/true, so nothing is ever opened. Each input's module tasks finish (and
// their replies are evaluated) before the next input, so a finding belongs to
// the input that caused it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "base/utf8.h"
#include "bridge/event_module.h"
#include "bridge/intake.h"
#include "commands/app_commands.h"
#include "modules/app_module.h"
#include "modules/notification_module.h"
#include "modules/shell_module.h"
#include "modules/window_module.h"
#include "modules/window_refusals.h"
#include "shell/headless/headless_shell.h"
#include "shell/main_thread_queue.h"

namespace {

using namespace tolvane;

// A module as it is, counting its tasks until each one and the reply holding
// it are gone: the reply has been sent by then.
class Counted final : public bridge::NativeModule {
 public:
  Counted(std::shared_ptr<const bridge::NativeModule> module, std::shared_ptr<std::atomic<int>> in_flight)
      : module_(std::move(module)), in_flight_(std::move(in_flight)) {}

  Result<bridge::ModuleTask> read(const json::Value& message,
                                  const std::shared_ptr<bridge::PageChannel>& window) const override {
    auto task = module_->read(message, window);
    if (!task) return task;
    ++*in_flight_;
    std::shared_ptr<void> token(nullptr, [in_flight = in_flight_](void*) { --*in_flight; });
    return bridge::ModuleTask([task = std::move(*task), token] { return task(); });
  }

 private:
  std::shared_ptr<const bridge::NativeModule> module_;
  std::shared_ptr<std::atomic<int>> in_flight_;
};

struct World {
  std::shared_ptr<const AppSettings> settings = *build_app_settings();
  std::unique_ptr<shell::HeadlessShell> shell = std::move(*shell::HeadlessShell::create());
  std::shared_ptr<shell::MainThreadQueue> queue = std::dynamic_pointer_cast<shell::MainThreadQueue>(shell->poster());
  shell::WindowId window = 0;
  std::shared_ptr<bridge::PageChannel> page;
  std::shared_ptr<std::atomic<int>> in_flight = std::make_shared<std::atomic<int>>(0);
  std::unique_ptr<bridge::Intake> intake;
  std::size_t checked = 0;  // scripts already looked at

  World() {
    shell::WindowAttributes attributes;
    attributes.label = "main";
    window = *shell->create_window(attributes);
    shell::WebViewAttributes webview;
    webview.start_url = settings->app_address.text() + "index.html";
    webview.on_commit = [this] { page->committed(); };
    if (!shell->create_webview(window, webview)) std::abort();
    page = std::make_shared<bridge::PageChannel>(*shell, window, "main");
    shell->commit_page(window);

    auto events = std::make_shared<const bridge::EventChannel>([page = page] {
      return std::vector<std::shared_ptr<bridge::PageChannel>>{page};
    });
    const modules::OpenTool harmless{[](const std::string& path, const std::optional<std::string>&) {
      return modules::LaunchCommand{"/bin/true", {path}};
    }};
    bridge::ModuleSet set;
    auto add = [&](const std::string& name, std::shared_ptr<const bridge::NativeModule> module) {
      set.modules[name] = std::make_shared<Counted>(std::move(module), in_flight);
    };
    add("App", std::make_shared<modules::AppModule>(settings->product));
    add("Event", std::make_shared<bridge::EventModule>(events));
    add("Notification", std::make_shared<modules::NotificationModule>());
    add("Shell", std::make_shared<modules::ShellModule>(settings->policy.shell_open_pattern, harmless));
    add("Window", std::make_shared<modules::WindowModule>(
                      *shell, [id = window](const std::string& label) -> std::optional<shell::WindowId> {
                        return label == "main" ? std::optional(id) : std::nullopt;
                      }));
    set.window_refusal = modules::window_refusal;
    intake = std::make_unique<bridge::Intake>(
        settings->app_address, std::make_shared<const bridge::RemoteAccess>(settings->security.remote_access),
        handle_app_command, std::move(set));
  }

  // Answers the workers' main-thread questions until every task is done.
  void settle() {
    while (in_flight->load() > 0) {
      queue->drain();
      std::this_thread::yield();
    }
    queue->drain();
  }

  // Every script handed to the web view is text the engine can take.
  void check_scripts() {
    const auto& scripts = shell->window(window).evaluated_scripts;
    for (; checked < scripts.size(); ++checked)
      if (scripts[checked].empty() || !is_valid_utf8(scripts[checked])) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<World> world;
  static unsigned runs = 0;
  // A fresh world now and then: the headless shell keeps every script and
  // the page every listener.
  if (runs++ % 1000 == 0) world = std::make_unique<World>();

  world->intake->handle(world->page, std::string_view(reinterpret_cast<const char*>(data), size),
                        world->shell->window(world->window).url);
  world->settle();
  world->check_scripts();
  return 0;
}
