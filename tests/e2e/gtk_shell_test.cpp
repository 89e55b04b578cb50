// The GTK backend in a real window on a virtual display.

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "shell/gtk/gtk_shell.h"

namespace tolvane::shell::gtk {
namespace {

// A creation failure is recorded as a test failure and yields null, which each test then asserts
// on.
std::unique_ptr<Shell> make_shell() {
  auto shell = GtkShell::create({"com.tolvane.test", "Tolvane", "0.0.0"});
  EXPECT_TRUE(shell) << shell.error();
  return shell ? std::move(*shell) : nullptr;
}

// Opens a window labelled "main" with a web view at url and returns its id.
WindowId open_window(Shell& shell, const std::string& url) {
  WindowAttributes attributes;
  attributes.label = "main";
  attributes.title = "test";
  auto window = shell.create_window(attributes);
  EXPECT_TRUE(window) << window.error();
  WebViewAttributes webview_attributes;
  webview_attributes.start_url = url;
  auto webview = shell.create_webview(*window, webview_attributes);
  EXPECT_TRUE(webview) << webview.error();
  return *window;
}

// Calls `tick` every 20 ms on the main thread until it returns true; gives up
// (and ends the loop) after 20 s.
void every_tick_until(Shell& shell, std::function<bool()> tick, bool& timed_out) {
  // The state lives on the heap because the timer outlives this function. The destroy callback
  // passed to g_timeout_add_full deletes it when the source is removed.
  struct State {
    Shell* shell;
    std::function<bool()> tick;
    bool* timed_out;
    gint64 deadline;
  };
  auto* state = new State{&shell, std::move(tick), &timed_out, g_get_monotonic_time() + 20 * G_USEC_PER_SEC};
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 20,
      [](gpointer data) -> gboolean {
        auto* s = static_cast<State*>(data);
        if (s->tick()) return G_SOURCE_REMOVE;
        // The deadline is 20 s of monotonic time from setup. Past it, the flag is set and the loop
        // is ended, so run returns instead of hanging.
        if (g_get_monotonic_time() < s->deadline) return G_SOURCE_CONTINUE;
        *s->timed_out = true;
        s->shell->terminate();
        return G_SOURCE_REMOVE;
      },
      state, [](gpointer data) { delete static_cast<State*>(data); });
}

TEST(GtkShell, EvaluatesScriptsInThePageAndReportsItsAddress) {
  auto shell = make_shell();
  ASSERT_TRUE(shell);
  const std::string url = "data:text/html,<p>hello</p>";
  WindowId window = open_window(*shell, url);
  // Right after creation, before the loop runs, current_url already reports the start URL.
  EXPECT_EQ(shell->current_url(window), url);

  bool timed_out = false;
  // Each tick checks for the hash first and otherwise sends the script again, because the page may
  // not be ready to run it on early ticks.
  every_tick_until(*shell, [&] {
    auto now = shell->current_url(window);
    if (now && now->ends_with("#evaluated")) {
      shell->terminate();
      return true;
    }
    shell->evaluate_script(window, "location.hash = 'evaluated'");
    return false;
  }, timed_out);
  auto status = shell->run({});
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(*status, 0);
  EXPECT_FALSE(timed_out) << "the script never ran; the page is at " << shell->current_url(window).value_or("?");
}

TEST(GtkShell, TasksFromOtherThreadsRunOnTheMainThreadInOrder) {
  auto shell = make_shell();
  ASSERT_TRUE(shell);
  open_window(*shell, "about:blank");
  constexpr int kThreads = 2, kTasks = 5000;
  // ran is written only inside posted tasks, so it needs no lock provided they all run on the main
  // thread; off_main counts any that do not.
  std::vector<std::pair<int, int>> ran;
  std::atomic<int> off_main{0};
  const std::thread::id main_thread = std::this_thread::get_id();
  auto poster = shell->poster();

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kTasks; ++i)
        poster->post([&, t, i] {
          if (std::this_thread::get_id() != main_thread) ++off_main;
          ran.emplace_back(t, i);
          // The last of 2 × 5000 = 10000 tasks ends the loop. By then every post has been made, so
          // the joins below do not wait on work still pending.
          if (ran.size() == std::size_t{kThreads * kTasks}) shell->terminate();
        });
    });
  auto status = shell->run({});
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(status) << status.error();
  ASSERT_EQ(ran.size(), std::size_t{kThreads * kTasks});
  EXPECT_EQ(off_main.load(), 0);
  std::vector<int> next(kThreads, 0);
  // Within each thread, task i must be that thread's i-th to run. Tasks from the two threads may
  // interleave freely.
  for (auto [t, i] : ran) ASSERT_EQ(i, next[t]++) << "thread " << t << " out of order";
  // Once the loop has ended, post returns false instead of queueing.
  EXPECT_FALSE(poster->post([] {})) << "posting must fail once the loop has ended";
}

TEST(GtkShell, ReleasingTheLastWindowEndsTheLoopWithZero) {
  auto shell = make_shell();
  ASSERT_TRUE(shell);
  WindowId window = open_window(*shell, "about:blank");
  std::vector<std::string> seen;
  shell->on_window_event(window, [&](const WindowEvent& event) {
    if (std::holds_alternative<Destroyed>(event)) seen.push_back("window handler: destroyed");
  });
  // The release is posted so that it happens inside the running loop.
  shell->poster()->post([&] { shell->release_window(window); });
  auto status = shell->run([&](const RunEvent& event) {
    if (std::holds_alternative<WindowEventOf>(event)) seen.push_back("run handler: destroyed");
    if (std::holds_alternative<ExitRequested>(event)) seen.push_back("exit requested");
    if (const auto* exit = std::get_if<ExitNotice>(&event)) seen.push_back("exit " + std::to_string(exit->code));
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(*status, 0);
  // The run handler hears of the destruction before the window's own handler, then the exit
  // request, then the exit notice with code 0.
  EXPECT_EQ(seen, (std::vector<std::string>{"run handler: destroyed", "window handler: destroyed", "exit requested",
                                            "exit 0"}));
  // A released window no longer reports any address.
  EXPECT_EQ(shell->current_url(window), std::nullopt);
}

}  // namespace
}  // namespace tolvane::shell::gtk

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
