/*
 * Exercises WindowModule through the bridge fixture: read-only manage questions answered by the
 * shell's loop, window choice by label, reports for a gone window and an ended loop, messages
 * rejected while being read, and the refusal text for each write operation. Calls run on a worker
 * thread while the test thread drives the loop, because a question needs the loop to answer it.
 */
#include "modules/window_module.h"

#include <gtest/gtest.h>

#include <thread>

#include "bridge_fixture.h"
#include "module_call.h"
#include "modules/window_refusals.h"

namespace tolvane::modules {
namespace {

// Tail that follows the quoted label in every refusal text, so tests compare whole messages.
const std::string kDocs = " not in the allowlist (https://docs.tolvane.com/desktop/page-api#policy)";

// The label lookup knows only "main", mapped to the fixture's own window; any other label resolves
// to nothing. The constructor gives that window the fixed logical attributes the expected answers
// below are derived from.
struct WindowFixture : testing::PageFixture {
  WindowModule module{*shell, [this](const std::string& label) -> std::optional<shell::WindowId> {
                        if (label == "main") return window;
                        return std::nullopt;
                      }};

  WindowFixture() {
    shell::WindowAttributes attributes;
    attributes.label = "main";
    attributes.title = "Tolvane智能助手";
    attributes.inner_size = {1280, 800};
    attributes.position = shell::LogicalPosition{100.25, 50.5};
    shell->replace_attributes(window, attributes);
  }

  // Runs the commands on a worker, one after the other, as the dispatcher
  // would, while this thread runs the loop (once) and answers the questions.
  std::vector<std::string> ask(const std::vector<std::string>& messages) {
    std::vector<std::string> results;
    bool done = false;
    // Results are appended only by the worker and read only after join; the closing post runs on
    // the loop thread, where done is checked, so the loop stops once every command has been
    // answered.
    std::thread worker([&] {
      for (const auto& message : messages) results.push_back(testing::call_module(module, message, page));
      shell->poster()->post([&] { done = true; });
    });
    run_until([&] { return done; });
    worker.join();
    return results;
  }
};

// Builds a manage message for one question; extra is spliced into data before the cmd key and so
// must end in a comma, e.g. manage("title") gives
// {"cmd":"manage","data":{"cmd":{"type":"title"}}}.
std::string manage(const std::string& type, const std::string& extra = "") {
  return R"({"cmd":"manage","data":{)" + extra + R"("cmd":{"type":")" + type + R"("}}})";
}

TEST(WindowModule, AnswersQuestionsAboutTheCallingWindowInPhysicalPixels) {
  WindowFixture fixture;
  // Display 7 sits at the origin with scale 2 and display 8 beside it at scale 1 with fractional
  // bounds. The window at logical (100.25, 50.5), 1280x800, lies on display 7, so answers double:
  // 2560x1600, x 200.5 rounds to 201, y gives 101 for the outer position while the inner one sits
  // 60 lower, the same 60 the outer height adds. Display 8's height 1024.5 becomes 1025 and its y
  // of -0.25 becomes 0.
  fixture.shell->set_displays({{7, {0, 0, 1920, 1080}, 2.0}, {8, {1920, -0.25, 1280, 1024.5}, 1.0}});
  const std::pair<std::string, std::string> cases[] = {
      {"scaleFactor", "2.0"},
      {"innerSize", R"({"width":2560,"height":1600})"},
      {"outerSize", R"({"width":2560,"height":1660})"},
      {"innerPosition", R"({"x":201,"y":161})"},
      {"outerPosition", R"({"x":201,"y":101})"},
      {"isFullscreen", "false"},
      {"isMinimized", "false"},
      {"isMaximized", "false"},
      {"isFocused", "true"},
      {"isDecorated", "true"},
      {"isResizable", "true"},
      {"isMaximizable", "true"},
      {"isMinimizable", "true"},
      {"isClosable", "true"},
      {"isVisible", "true"},
      {"title", R"("Tolvane智能助手")"},
      {"theme", R"("light")"},
      {"currentMonitor", R"({"name":"Monitor #7","size":{"width":3840,"height":2160},"position":{"x":0,"y":0},"scaleFactor":2.0})"},
      {"primaryMonitor", R"({"name":"Monitor #7","size":{"width":3840,"height":2160},"position":{"x":0,"y":0},"scaleFactor":2.0})"},
      {"availableMonitors",
       R"([{"name":"Monitor #7","size":{"width":3840,"height":2160},"position":{"x":0,"y":0},"scaleFactor":2.0},)"
       R"({"name":"Monitor #8","size":{"width":1280,"height":1025},"position":{"x":1920,"y":0},"scaleFactor":1.0}])"},
  };
  std::vector<std::string> messages;
  for (const auto& [type, expected] : cases) messages.push_back(manage(type));
  auto results = fixture.ask(messages);
  for (std::size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(results[i], cases[i].second) << cases[i].first;
}

TEST(WindowModule, PicksTheWindowByLabel) {
  WindowFixture fixture;
  const std::string size = R"({"width":1280,"height":800})";
  // Absent, null and empty labels all target the calling window; matching is case sensitive, so
  // Main is not found, and a non-string label fails while the message is read.
  auto results = fixture.ask({manage("innerSize"), manage("innerSize", R"("label":null,)"),
                              manage("innerSize", R"("label":"",)"), manage("innerSize", R"("label":"main",)"),
                              manage("innerSize", R"("label":"Main",)"), manage("innerSize", R"("label":5,)")});
  EXPECT_EQ(results, (std::vector<std::string>{size, size, size, size,
                                               "error: webview not found: invalid label or it was closed",
                                               "error: invalid type: integer `5`, expected a string"}));
}

TEST(WindowModule, ReportsAGoneWindowAndAnEndedLoop) {
  WindowFixture fixture;
  shell::WindowAttributes other;
  other.label = "other";
  ASSERT_TRUE(fixture.shell->create_window(other));  // keeps the loop alive without "main"
  // With main released but another window open the loop still runs, so the question is sent but no
  // answer comes back.
  fixture.shell->release_window(fixture.window);
  EXPECT_EQ(fixture.ask({manage("title")})[0], "error: runtime error: failed to receive message from webview");

  // Once the loop has ended no question can be asked.
  std::string result;
  // After ask returned the loop has had its one run, so this call from a fresh thread cannot even
  // hand its question over.
  std::thread([&] { result = testing::call_module(fixture.module, manage("title"), fixture.page); }).join();
  EXPECT_EQ(result, "error: runtime error: failed to send message to the webview");
}

TEST(WindowModule, ReadingRefusesAndReportsWithoutAskingAnything) {
  WindowFixture fixture;
  // Shape errors come before refusal: createWebview without data reports the missing field, and
  // only a well-formed one is refused. A unit payload accepts null but not 1, and null still lets
  // the question be answered.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"cmd":"createWebview","data":{"label":"w","url":"https://x/"}})", "error: 'window > create'" + kDocs},
      {R"({"cmd":"createWebview"})", "error: missing field `data`"},
      {R"({"data":{}})", "error: missing field `cmd`"},
      {R"({"cmd":"manage","cmd":"manage","data":{}})", "error: duplicate field `cmd`"},
      {R"({"cmd":"manage","data":{"cmd":{"type":"innerSize","payload":1}}})",
       "error: invalid type: integer `1`, expected unit"},
      {R"({"cmd":"manage","data":{"cmd":{"type":"innerSize","payload":null}}})", R"({"width":1280,"height":800})"},
      {R"({"cmd":"manage","data":{"label":"main"}})", "error: missing field `cmd`"},
      {R"({"cmd":"manage","data":[]})", "error: invalid type: sequence, expected a map"},
      {R"({"cmd":"manage","data":{"cmd":{}}})", "error: missing field `type`"},
  };
  std::vector<std::string> messages;
  for (const auto& [message, expected] : cases) messages.push_back(message);
  messages.push_back(manage("setTitle"));
  auto results = fixture.ask(messages);
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(results[i], cases[i].second) << cases[i].first;
  // Write operations such as setTitle are not manage variants, so they fail as unknown with the
  // list of readable ones.
  EXPECT_TRUE(results.back().starts_with("error: unknown variant `setTitle`, expected one of "
                                                          "`scaleFactor`, `innerPosition`,"));
}

TEST(WindowModule, RefusalTableGivesEachOperationItsLabel) {
  // Toggling maximize needs both maximize and unmaximize, devtools has its own label, and anything
  // else, including the differently cased SetTitle, falls back to the bare window label.
  const std::pair<const char*, const char*> cases[] = {
      {"center", "window > center"},
      {"requestUserAttention", "window > requestUserAttention"},
      {"setResizable", "window > setResizable"},
      {"setTitle", "window > setTitle"},
      {"maximize", "window > maximize"},
      {"unmaximize", "window > unmaximize"},
      {"toggleMaximize", "window > maximize and window > unmaximize"},
      {"minimize", "window > minimize"},
      {"unminimize", "window > unminimize"},
      {"show", "window > show"},
      {"hide", "window > hide"},
      {"close", "window > close"},
      {"setDecorations", "window > setDecorations"},
      {"setAlwaysOnTop", "window > setAlwaysOnTop"},
      {"setContentProtected", "window > setContentProtected"},
      {"setSize", "window > setSize"},
      {"setMinSize", "window > setMinSize"},
      {"setMaxSize", "window > setMaxSize"},
      {"setPosition", "window > setPosition"},
      {"setFullscreen", "window > setFullscreen"},
      {"setIcon", "window > setIcon"},
      {"setSkipTaskbar", "window > setSkipTaskbar"},
      {"setCursorGrab", "window > setCursorGrab"},
      {"setCursorVisible", "window > setCursorVisible"},
      {"setCursorIcon", "window > setCursorIcon"},
      {"setCursorPosition", "window > setCursorPosition"},
      {"setIgnoreCursorEvents", "window > setIgnoreCursorEvents"},
      {"startDragging", "window > startDragging"},
      {"print", "window > print"},
      {"__toggleMaximize", "window > maximize and window > unmaximize"},
      {"__toggleDevtools", "devtools"},
      {"setFocus", "window"},
      {"setMaximizable", "window"},
      {"setMinimizable", "window"},
      {"setClosable", "window"},
      {"SetTitle", "window"},
      {"createWebview", "window"},
  };
  for (auto [operation, label] : cases)
    EXPECT_EQ(window_refusal(operation), "'" + std::string(label) + "'" + kDocs) << operation;
}

}  // namespace
}  // namespace tolvane::modules
