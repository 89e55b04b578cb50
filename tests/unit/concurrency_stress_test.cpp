// Many threads replying to and emitting into pages while the main thread runs
// the loop: meant to run under ThreadSanitizer as well as on its own.

#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <thread>
#include <unordered_map>

#include "bridge/event_channel.h"
#include "bridge/event_module.h"
#include "bridge/event_scripts.h"
#include "bridge/reply.h"
#include "bridge/worker_pool.h"
#include "bridge_fixture.h"
#include "shell/headless/headless_shell.h"
#include "startup/open_windows.h"

namespace tolvane {
namespace {

using bridge::PageChannel;
using bridge::ReplyHandle;
using json::Value;

// Open windows on the headless shell, wired as the application wires them:
// events go to the open set, and a destroyed window leaves it with its channel closed.
struct Windows {
  std::unique_ptr<shell::HeadlessShell> shell = std::move(*shell::HeadlessShell::create());
  std::shared_ptr<OpenWindows> open = std::make_shared<OpenWindows>();
  std::shared_ptr<const bridge::EventChannel> events =
      std::make_shared<bridge::EventChannel>([open = open] { return open->pages(); });
  bridge::EventModule module{events};

  std::shared_ptr<PageChannel> add(const std::string& label) {
    shell::WebViewAttributes webview;
    webview.start_url = "https://app.tolvane.com/";
    auto page = testing::open_page(*shell, label, webview);
    page->committed();
    open->add(label, OpenWindow{page->window(), page});
    return page;
  }
  const shell::HeadlessShell::Window& window(const PageChannel& page) const { return shell->window(page.window()); }
  const std::vector<std::string>& scripts(const PageChannel& page) const { return window(page).evaluated_scripts; }

  // Runs the loop, calling `step` on the main thread after every batch of
  // tasks. Once it returns true, whatever other threads posted before that is
  // still run, then the loop ends.
  void run(std::function<bool()> step) {
    std::function<void()> tick = [&] {
      if (step()) {
        shell->poster()->post([this] { shell->terminate(); });
        return;
      }
      std::this_thread::yield();
      shell->poster()->post(tick);
    };
    shell->poster()->post(tick);
    auto status = shell->run([this](const shell::RunEvent& event) {
      const auto* window_event = std::get_if<shell::WindowEventOf>(&event);
      if (!window_event || !std::holds_alternative<shell::Destroyed>(window_event->event)) return;
      if (auto window = open->find(window_event->label)) window->page->closed();
      open->remove(window_event->label);
    });
    ASSERT_TRUE(status) << status.error();
  }
};

Value listen_message(const std::string& event, std::uint64_t handler) {
  return Value{{"cmd", "listen"}, {"event", event}, {"handler", handler}};
}

std::string delivery(std::string_view event, std::string_view source_json, std::int64_t payload) {
  return bridge::delivery_script(bridge::json_string(event), source_json, std::to_string(payload));
}

// Reply n of thread t calls _id (answer) or _id+1 (error).
std::uint64_t reply_id(int thread, int n) { return 1'000'000ull * (thread + 1) + 2ull * n; }

// What the page was sent, searched by script text; a script expected once
// must be there exactly once.
class Evaluated {
 public:
  explicit Evaluated(const std::vector<std::string>& scripts) {
    for (std::size_t i = 0; i < scripts.size(); ++i) at_[scripts[i]].push_back(i);
  }
  std::size_t count(const std::string& script) const {
    auto it = at_.find(script);
    return it == at_.end() ? 0 : it->second.size();
  }
  // Each script once, in this order; the first fault found, or "".
  std::string once_in_order(const std::vector<std::string>& expected) const {
    std::size_t last = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      auto it = at_.find(expected[i]);
      const std::size_t times = it == at_.end() ? 0 : it->second.size();
      if (times != 1) return "evaluated " + std::to_string(times) + " times: " + expected[i].substr(0, 120);
      if (i > 0 && it->second[0] < last) return "out of order: " + expected[i].substr(0, 120);
      last = it->second[0];
    }
    return "";
  }
  std::optional<std::size_t> position(const std::string& script) const {
    auto it = at_.find(script);
    if (it == at_.end() || it->second.size() != 1) return std::nullopt;
    return it->second[0];
  }

 private:
  std::unordered_map<std::string, std::vector<std::size_t>> at_;
};

// The value a reply script hands to `_callback`, when it hands a number.
std::optional<std::uint64_t> replied_number(const std::vector<std::string>& scripts, std::uint64_t callback) {
  const std::string head = "window[\"_" + std::to_string(callback) + "\"] ? window[\"_" + std::to_string(callback) + "\"](";
  for (const auto& script : scripts) {
    if (!script.starts_with(head)) continue;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(script.data() + head.size(), script.data() + script.size(), value);
    if (error == std::errc()) return value;
  }
  return std::nullopt;
}

// Answer n as the number n when n is even, reject it with "no n" when odd.
void reply(const std::shared_ptr<PageChannel>& page, int thread, int n) {
  ReplyHandle handle(page, reply_id(thread, n), reply_id(thread, n) + 1);
  if (n % 2 == 0) return std::move(handle).answer(n);
  std::move(handle).reject("no " + std::to_string(n));
}
std::string reply_script(int thread, int n) {
  if (n % 2 == 0) return bridge::json_reply_script(reply_id(thread, n), std::to_string(n));
  return bridge::json_reply_script(reply_id(thread, n) + 1, bridge::json_string("no " + std::to_string(n)));
}

// How many of thread t's first `sent` replies arrived; they must be its first ones.
std::string arrived_prefix(const Evaluated& evaluated, int thread, int sent, int& arrived) {
  arrived = 0;
  while (arrived < sent && evaluated.count(reply_script(thread, arrived)) == 1) ++arrived;
  for (int n = arrived; n < sent; ++n)
    if (evaluated.count(reply_script(thread, n)) != 0)
      return "thread " + std::to_string(thread) + ": reply " + std::to_string(n) + " arrived out of turn";
  return "";
}

TEST(ConcurrencyStress, RepliesEventsAndListenersFromManyThreadsEachArriveOnceInOrder) {
  Windows w;
  auto page = w.add("main");
  constexpr int kThreads = 6, kReplies = 1000, kWorkerListens = 200, kRounds = 300, kTocks = 1000;

  std::atomic<int> finished = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int n = 0; n < kReplies; ++n) reply(page, t, n);
      ++finished;
    });
  threads.emplace_back([&] {
    for (int n = 0; n < kTocks; ++n) EXPECT_TRUE(w.events->emit_all("tock", "main", n));
    ++finished;
  });
  // Listens as the page makes them: read on the main thread, run on a module worker.
  for (int n = 0; n < kWorkerListens; ++n) {
    auto task = w.module.read(listen_message("w" + std::to_string(n), n), page);
    ASSERT_TRUE(task) << task.error();
    auto handle = std::make_shared<ReplyHandle>(page, 2 * n + 1, 2 * n + 2);
    bridge::run_on_worker([&finished, task = std::move(*task), handle] {
      std::move(*handle).respond(task());
      ++finished;
    });
  }
  const int producers = kThreads + 1 + kWorkerListens;

  // Meanwhile the main thread evaluates, listens, unlistens and emits.
  std::vector<std::string> main_order;
  int round = 0;
  w.run([&] {
    // A few rounds per batch, so the main thread keeps pace with the workers.
    for (int in_batch = 0; in_batch < 3 && round < kRounds; ++in_batch) {
      const std::string event = "m" + std::to_string(round);
      page->send("main " + std::to_string(round));
      main_order.push_back("main " + std::to_string(round));
      auto listened = (*w.module.read(listen_message(event, round), page))();
      EXPECT_TRUE(listened);
      const auto id = listened->get<std::uint32_t>();
      main_order.push_back(bridge::listen_script(event, id, std::nullopt, round));
      if (round % 2 == 0) {
        EXPECT_TRUE((*w.module.read(Value{{"cmd", "unlisten"}, {"event", event}, {"eventId", id}}, page))());
        main_order.push_back(bridge::unlisten_script(event, id));
      }
      EXPECT_TRUE(w.events->emit_all("tick", "main", round));
      main_order.push_back(delivery("tick", "\"main\"", round));
      ++round;
    }
    return round == kRounds && finished == producers;
  });
  for (auto& thread : threads) thread.join();

  const auto& scripts = w.scripts(*page);
  const Evaluated evaluated(scripts);
  for (int t = 0; t < kThreads; ++t) {
    std::vector<std::string> expected;
    for (int n = 0; n < kReplies; ++n) expected.push_back(reply_script(t, n));
    EXPECT_EQ(evaluated.once_in_order(expected), "") << "thread " << t;
  }
  std::vector<std::string> tocks;
  for (int n = 0; n < kTocks; ++n) tocks.push_back(delivery("tock", "\"main\"", n));
  EXPECT_EQ(evaluated.once_in_order(tocks), "");
  EXPECT_EQ(evaluated.once_in_order(main_order), "");

  // A worker's listen script reaches the page before the answer that names its id.
  for (int n = 0; n < kWorkerListens; ++n) {
    SCOPED_TRACE("worker listen " + std::to_string(n));
    auto id = replied_number(scripts, 2 * n + 1);
    ASSERT_TRUE(id);
    auto listened = evaluated.position(bridge::listen_script("w" + std::to_string(n), *id, std::nullopt, n));
    auto answered = evaluated.position(bridge::json_reply_script(2 * n + 1, std::to_string(*id)));
    ASSERT_TRUE(listened && answered);
    EXPECT_LT(*listened, *answered);
    EXPECT_TRUE(page->listeners().has({std::nullopt, "w" + std::to_string(n)}));
  }
  for (int n = 0; n < kRounds; ++n)
    EXPECT_EQ(page->listeners().has({std::nullopt, "m" + std::to_string(n)}), n % 2 == 1) << n;
  // Nothing else, and nothing twice.
  EXPECT_EQ(scripts.size(), std::size_t{kThreads * kReplies + kTocks + 2 * kWorkerListens} + main_order.size());
}

TEST(ConcurrencyStress, AWindowReleasedWithTenThousandRepliesInFlightGetsNoneOfTheRest) {
  Windows w;
  auto main = w.add("main");
  auto other = w.add("other");
  constexpr int kThreads = 4, kReplies = 2500, kOtherEvery = 10, kBeatEvery = 50;

  // Each thread holds back its second half until the window is gone, so the
  // release always lands with replies in flight and some yet to be sent.
  std::atomic<bool> released = false;
  std::atomic<int> finished = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int n = 0; n < kReplies; ++n) {
        while (n >= kReplies / 2 && !released) std::this_thread::yield();
        reply(main, t, n);
        if (n % kOtherEvery == 0) reply(other, t, n);
        if (n % kBeatEvery == 0) {
          EXPECT_TRUE(w.events->emit_all("beat", std::nullopt, t * kReplies + n));
        }
      }
      ++finished;
    });

  std::size_t at_release = 0;
  w.run([&] {
    if (!released && w.scripts(*main).size() >= 100) {
      w.shell->release_window(main->window());
      at_release = w.scripts(*main).size();
      released = true;
    }
    return finished == kThreads;
  });
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(w.scripts(*main).size(), at_release);
  EXPECT_EQ(w.window(*main).scripts_after_release, 0u);
  EXPECT_FALSE(w.open->contains("main"));
  const Evaluated on_main(w.scripts(*main)), on_other(w.scripts(*other));
  int dropped = 0;
  for (int t = 0; t < kThreads; ++t) {
    int arrived = 0;
    EXPECT_EQ(arrived_prefix(on_main, t, kReplies, arrived), "");
    EXPECT_LE(arrived, kReplies / 2);
    dropped += kReplies - arrived;
    std::vector<std::string> to_other, beats;
    for (int n = 0; n < kReplies; n += kOtherEvery) to_other.push_back(reply_script(t, n));
    for (int n = 0; n < kReplies; n += kBeatEvery) beats.push_back(delivery("beat", "null", t * kReplies + n));
    EXPECT_EQ(on_other.once_in_order(to_other), "") << "thread " << t;
    EXPECT_EQ(on_other.once_in_order(beats), "") << "thread " << t;
  }
  EXPECT_GE(dropped, kThreads * kReplies / 2);
  EXPECT_EQ(w.scripts(*other).size(), std::size_t{kThreads * (kReplies / kOtherEvery + kReplies / kBeatEvery)});
}

TEST(ConcurrencyStress, AfterTheLoopEndsRepliesAndEventsAreDroppedAndListenFails) {
  Windows w;
  auto page = w.add("main");
  constexpr int kThreads = 4, kReplies = 2000;
  // The loop ends while every thread is still replying.
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int n = 0; n < kReplies; ++n) reply(page, t, n);
    });
  w.run([&] { return w.scripts(*page).size() >= 200; });
  const std::size_t at_end = w.scripts(*page).size();
  for (auto& thread : threads) thread.join();

  const Evaluated evaluated(w.scripts(*page));
  int arrived_in_all = 0;
  for (int t = 0; t < kThreads; ++t) {
    int arrived = 0;
    EXPECT_EQ(arrived_prefix(evaluated, t, kReplies, arrived), "");
    arrived_in_all += arrived;
  }
  EXPECT_EQ(std::size_t(arrived_in_all), at_end);

  // Module calls run on workers; the page cannot hear them any more.
  const std::string cannot_reach(bridge::kCannotReachPage);
  std::thread([&] {
    reply(page, kThreads, 0);
    EXPECT_FALSE(page->send("late"));
    auto emitted = w.events->emit_all("late", "main", 1);
    ASSERT_FALSE(emitted);
    EXPECT_EQ(emitted.error(), cannot_reach);
    for (const Value& message : {listen_message("late", 1), Value{{"cmd", "unlisten"}, {"event", "late"}, {"eventId", 1}},
                                 Value{{"cmd", "emit"}, {"event", "late"}}}) {
      auto outcome = (*w.module.read(message, page))();
      ASSERT_FALSE(outcome) << message;
      EXPECT_EQ(outcome.error(), Value(cannot_reach)) << message;
    }
  }).join();
  EXPECT_FALSE(page->listeners().has({std::nullopt, "late"}));
}

}  // namespace
}  // namespace tolvane
