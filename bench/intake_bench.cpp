// A page's message, from its text to the point where native code is done
// with it: the reply script ready (greet), or the module task handed to the
// worker pool (module call). Floor: the same text through the JSON library's
// own DOM parser, which checks less and keeps less.

#include <benchmark/benchmark.h>

#include <future>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/intake.h"
#include "bridge/worker_pool.h"
#include "commands/app_commands.h"
#include "floor.h"
#include "modules/app_module.h"
#include "shell/headless/headless_shell.h"
#include "shell/main_thread_queue.h"

namespace tolvane::bench {
namespace {

constexpr std::string_view kAppAddress = "https://app.tolvane.com/";

// The main window's committed local page, as start-up makes it.
struct Page {
  std::unique_ptr<shell::HeadlessShell> shell = std::move(*shell::HeadlessShell::create());
  shell::WindowId window = 0;
  std::shared_ptr<bridge::PageChannel> channel;
  const std::string address = std::string(kAppAddress) + "index.html";

  Page() {
    shell::WindowAttributes attributes;
    attributes.label = "main";
    window = *shell->create_window(attributes);
    shell::WebViewAttributes webview;
    webview.start_url = address;
    webview.on_commit = [this] { channel->committed(); };
    (void)shell->create_webview(window, webview);
    channel = std::make_shared<bridge::PageChannel>(*shell, window, "main");
    shell->commit_page(window);
  }

  const std::vector<std::string>& scripts() const { return shell->window(window).evaluated_scripts; }
};

bridge::Intake make_intake(bridge::ModuleSet modules) {
  return bridge::Intake(*Url::parse(kAppAddress), std::make_shared<const bridge::RemoteAccess>(
                                                      std::vector<RemoteAccessRule>{}),
                        handle_app_command, std::move(modules));
}

double dom_parse_floor(const std::string& key, const std::string& text) {
  return floor_seconds(key, [&] {
    auto value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  });
}

void Greet(benchmark::State& state) {
  const std::string text = R"({"cmd":"greet","callback":3141592653,"error":2718281828,"name":"Tolvane 用户"})";
  Page page;
  auto intake = make_intake({});
  intake.handle(page.channel, text, page.address);
  if (page.scripts().size() != 1 || page.scripts()[0].find("Hello, Tolvane 用户!") == std::string::npos)
    return state.SkipWithError("greet gave no greeting");
  // From here the scripts are dropped once built: the headless shell would
  // keep every one, which is not the product's cost.
  page.channel->closed();

  const double floor = dom_parse_floor("greet", text);
  LoopClock clock;
  for (auto _ : state) intake.handle(page.channel, text, page.address);
  clock.report(state, floor);
}
BENCHMARK(Greet)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// Waits until the workers have started every task handed to them so far.
void catch_up_with_workers() {
  std::promise<void> caught_up;
  bridge::run_on_worker([&] { caught_up.set_value(); });
  caught_up.get_future().wait();
}

void ModuleCall(benchmark::State& state) {
  const std::string text =
      R"({"cmd":"bridge","callback":3141592653,"error":2718281828,"__bridgeModule":"App","message":{"cmd":"getBridgeVersion"}})";
  Page page;
  bridge::ModuleSet modules;
  modules.modules["App"] = std::make_shared<modules::AppModule>((*build_app_settings())->product);
  auto intake = make_intake(std::move(modules));
  auto queue = std::dynamic_pointer_cast<shell::MainThreadQueue>(page.shell->poster());
  intake.handle(page.channel, text, page.address);
  catch_up_with_workers();
  while (page.scripts().empty()) queue->drain();  // the reply is on its way from the worker
  if (page.scripts()[0].find(modules::kBridgeVersion) == std::string::npos)
    return state.SkipWithError("the module call gave no version");
  // Replies are posted to the main thread, whose loop is not running here:
  // the queue is closed so that they are dropped instead of kept.
  queue->close();

  const double floor = dom_parse_floor("module call", text);
  LoopClock clock;
  for (auto _ : state) intake.handle(page.channel, text, page.address);
  clock.report(state, floor);
  catch_up_with_workers();  // so that the next benchmark runs alone
}
BENCHMARK(ModuleCall)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
}  // namespace tolvane::bench
