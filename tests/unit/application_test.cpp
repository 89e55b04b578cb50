/*
 * Tests start-up, the event loop and shut-down of Application on the headless shell. Launch hands
 * Application::start a shell factory that records the shell and posts the test's action, so the
 * action runs as the first task once run() starts the loop. The shell's run_log shows the order of
 * window events and exit requests. Failures during start-up or inside a task end
 * run_bridge_application with status 101 and one message on the error stream.
 */
#include "startup/application.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <thread>

#include "shell/headless/headless_shell.h"

namespace tolvane {
namespace {

using shell::HeadlessShell;

// Starts the application on a headless shell; `act` runs inside the loop.
struct Launch {
  // Ownership passes to the application through the factory, so this pointer is valid only while
  // app is alive.
  HeadlessShell* shell = nullptr;
  std::unique_ptr<Application> app;

  // The default source is the product settings. If start fails, app stays null, which is why tests
  // assert on it before use.
  explicit Launch(std::function<void(HeadlessShell&)> act, SettingsSource settings = [] { return build_app_settings(); }) {
    // The argument list is passed through unchanged and comes back from arguments().
    auto started = Application::start(
        settings,
        [&](const shell::ShellOptions& options) -> Result<std::unique_ptr<shell::Shell>> {
          auto made = HeadlessShell::create(options);
          if (!made) return unexpected(made.error());
          shell = made->get();
          // The pointer is captured by value, so the posted task does not depend on the factory's
          // reference captures.
          shell->poster()->post([s = shell, act] { act(*s); });
          return std::unique_ptr<shell::Shell>(std::move(*made));
        },
        {}, {"tolvane", "--ignored"});
    // EXPECT rather than ASSERT, because a constructor cannot return early the way ASSERT needs.
    EXPECT_TRUE(started) << started.error();
    if (started) app = std::move(*started);
  }
  // Requires a window labelled "main"; dereferencing find_window's result assumes it exists.
  shell::WindowId main() const { return *shell->find_window("main"); }
};

// Copies the product settings and replaces only the window list. Dereferencing `built` assumes the
// product settings build.
SettingsSource with_windows(std::vector<WindowSettings> windows) {
  return [windows] {
    auto built = build_app_settings();
    auto copy = std::make_shared<AppSettings>(**built);
    copy->windows = windows;
    return Result<std::shared_ptr<const AppSettings>>(std::shared_ptr<const AppSettings>(copy));
  };
}

WindowSettings window_labelled(std::string label) {
  WindowSettings window;
  window.label = std::move(label);
  return window;
}

// run() is never called, so the action never runs. Everything checked was set up by start() alone,
// from the product window settings.
TEST(Application, OpensMainWindowOnTheAppAddress) {
  Launch launch([](HeadlessShell& shell) { shell.terminate(); });
  ASSERT_TRUE(launch.app);
  const auto& window = launch.shell->window(launch.main());
  EXPECT_EQ(window.attributes.title, "Tolvane智能助手");
  EXPECT_EQ(window.attributes.inner_size.width, 1280);
  EXPECT_EQ(window.attributes.inner_size.height, 800);
  EXPECT_TRUE(window.attributes.resizable && window.attributes.minimizable && window.attributes.maximizable &&
              window.attributes.closable && window.attributes.visible);
  EXPECT_FALSE(window.attributes.fullscreen || window.attributes.maximized);
  ASSERT_TRUE(window.webview);
  EXPECT_EQ(window.webview->start_url, launch.app->settings().app_address.text());
  EXPECT_FALSE(window.webview->developer_tools);
  EXPECT_FALSE(window.webview->user_agent);
  EXPECT_EQ(launch.app->open_windows().labels(), std::vector<std::string>{"main"});
  EXPECT_EQ(launch.app->arguments(), (std::vector<std::string>{"tolvane", "--ignored"}));
  EXPECT_EQ(launch.shell->options().application_id, launch.app->settings().identifier);
}

// Closing the only window destroys and releases it, raises one exit request with status 0, and
// then exits with 0.
TEST(Application, ClosingTheLastWindowExitsWithZeroAfterOneExitRequest) {
  Launch launch([](HeadlessShell& shell) { shell.press_close_button(*shell.find_window("main")); });
  ASSERT_TRUE(launch.app);
  auto status = launch.app->run();
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(launch.shell->run_log(), (std::vector<std::string>{"ready", "window main close-requested",
                                                               "window main destroyed", "exit-requested 0", "exit 0"}));
  EXPECT_TRUE(launch.app->open_windows().labels().empty());
  EXPECT_TRUE(launch.shell->window(launch.main()).released);
}

// Quitting skips the exit request and leaves the window unreleased. The second terminate adds
// nothing to the log.
TEST(Application, QuitExitsWithZeroAndRaisesNoExitRequest) {
  Launch launch([](HeadlessShell& shell) {
    shell.terminate();
    shell.terminate();  // a second quit changes nothing
  });
  ASSERT_TRUE(launch.app);
  auto status = launch.app->run();
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(launch.shell->run_log(), (std::vector<std::string>{"ready", "exit 0"}));
  EXPECT_FALSE(launch.shell->window(launch.main()).released);
}

// Closing "second" first leaves the loop running. Closing "main" is posted as a later task, and
// only then does the exit request appear.
TEST(Application, OnlyTheLastWindowEndsTheLoop) {
  auto second = window_labelled("second");
  Launch launch(
      [](HeadlessShell& shell) {
        shell.press_close_button(*shell.find_window("second"));
        shell.poster()->post([&shell] { shell.press_close_button(*shell.find_window("main")); });
      },
      with_windows({window_labelled("main"), second}));
  ASSERT_TRUE(launch.app);
  EXPECT_EQ(*launch.app->run(), 0);
  EXPECT_EQ(launch.shell->run_log(),
            (std::vector<std::string>{"ready", "window second close-requested", "window second destroyed",
                                      "window main close-requested", "window main destroyed", "exit-requested 0",
                                      "exit 0"}));
}

// A poster kept past the end of the loop refuses new tasks by returning false.
TEST(Application, PostingFailsOnceTheLoopHasEnded) {
  std::shared_ptr<shell::MainThreadPoster> poster;
  Launch launch([&](HeadlessShell& shell) {
    poster = shell.poster();
    shell.terminate();
  });
  ASSERT_TRUE(launch.app);
  EXPECT_EQ(*launch.app->run(), 0);
  ASSERT_TRUE(poster);
  EXPECT_FALSE(poster->post([] {}));
}

// An exception thrown by a posted task is caught, and its message is written with the standard
// prefix.
TEST(Application, FaultWhileHandlingAnEventEndsWith101AndTheMessage) {
  std::ostringstream errors;
  int status = run_bridge_application(
      [] { return build_app_settings(); },
      [](const shell::ShellOptions& options) -> Result<std::unique_ptr<shell::Shell>> {
        auto made = HeadlessShell::create(options);
        if (!made) return unexpected(made.error());
        (*made)->poster()->post([] { throw std::runtime_error("handler broke"); });
        return std::unique_ptr<shell::Shell>(std::move(*made));
      },
      {}, {}, errors);
  EXPECT_EQ(status, 101);
  EXPECT_EQ(errors.str(), "error while running bridge application: handler broke\n");
}

// Start-up failures: status 101, the message on the error stream, no loop run.
TEST(Application, StartupFailuresEndWith101AndTheMessage) {
  struct Case {
    const char* name;
    SettingsSource settings;
    std::optional<std::string> window_failure;
    std::string message;
  };
  // A label containing a space, a repeated label, an unparsable start URL, and a native window
  // failure injected into the shell each stop start-up.
  const Case cases[] = {
      {"invalid label", with_windows({window_labelled("main window")}), {},
       "error while running bridge application: invalid window label \"main window\"\n"},
      {"duplicate label", with_windows({window_labelled("main"), window_labelled("main")}), {},
       "error while running bridge application: duplicate window label \"main\"\n"},
      {"settings", [] { return build_app_settings({"::"}); }, {},
       "error while running bridge application: invalid URL \"::\": syntax error at character 0\n"},
      {"native window", [] { return build_app_settings(); }, "no display",
       "error while running bridge application: cannot create window \"main\": no display\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream errors;
    bool loop_ran = false;
    int status = run_bridge_application(
        c.settings,
        [&](const shell::ShellOptions& options) -> Result<std::unique_ptr<shell::Shell>> {
          auto made = HeadlessShell::create(options);
          if (!made) return unexpected(made.error());
          if (c.window_failure) (*made)->fail_next_window_creation(*c.window_failure);
          (*made)->poster()->post([&loop_ran, s = made->get()] {
            loop_ran = true;
            s->terminate();
          });
          return std::unique_ptr<shell::Shell>(std::move(*made));
        },
        {}, {}, errors);
    EXPECT_EQ(status, 101);
    EXPECT_EQ(errors.str(), c.message);
    EXPECT_FALSE(loop_ran);
  }
}

// Creating the shell on a thread other than the main thread must fail with exactly this message.
TEST(Application, EventLoopOffTheMainThreadIsRefused) {
  Result<std::unique_ptr<HeadlessShell>> made = unexpected(std::string("not run"));
  std::thread([&] { made = HeadlessShell::create(); }).join();
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), "On macOS, `EventLoop` must be created on the main thread!");
}

// The handler prevents the close, so the window is neither destroyed nor released and no exit
// request appears. terminate still ends the loop with 0.
TEST(Application, WindowHandlerCanKeepTheWindowOpenAndQuitStillEnds) {
  Launch launch([](HeadlessShell& shell) {
    auto main = *shell.find_window("main");
    shell.on_window_event(main, [](const shell::WindowEvent& event) {
      if (const auto* close = std::get_if<shell::CloseRequested>(&event)) close->signal.prevent();
    });
    shell.press_close_button(main);
    shell.terminate();
  });
  ASSERT_TRUE(launch.app);
  EXPECT_EQ(*launch.app->run(), 0);
  EXPECT_EQ(launch.shell->run_log(), (std::vector<std::string>{"ready", "window main close-requested", "exit 0"}));
  EXPECT_FALSE(launch.shell->window(launch.main()).released);
  EXPECT_EQ(launch.app->open_windows().labels(), std::vector<std::string>{"main"});
}

}  // namespace
}  // namespace tolvane
