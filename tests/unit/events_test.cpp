/*
 * Tests the event bridge on a headless shell: the listener registry, the event channel that turns
 * emits into delivery scripts on open pages, the event module that reads emit, listen and unlisten
 * messages from a page, and the window event forwarder that turns shell window events into
 * deliveries. The TwoWindows fixture opens two committed pages and hands the channel its `open`
 * list, read again at every emit. So erasing a page from that list stops it hearing events. Each
 * test then compares the scripts each headless window evaluated against the delivery scripts it
 * expects.
 */
#include <gtest/gtest.h>

#include "bridge/event_channel.h"
#include "bridge/event_module.h"
#include "bridge/event_scripts.h"
#include "bridge/listener_registry.h"
#include "bridge/reply.h"
#include "bridge_fixture.h"
#include "module_call.h"
#include "shell/headless/headless_shell.h"
#include "webview/window_event_forwarder.h"

namespace tolvane {
namespace {

using bridge::ListenerKey;
using bridge::PageChannel;

// A key stays present while at least one id is registered under it. A labelled key and an
// unlabelled one for the same event are separate keys, so removing ids 1 and 2 clears only the
// labelled one.
TEST(ListenerRegistry, KeysLiveWhileTheyHoldIds) {
  bridge::ListenerRegistry registry;
  const ListenerKey labelled{"main", "bridge://resize"}, unlabelled{std::nullopt, "bridge://resize"};
  registry.add(labelled, 1);
  registry.add(labelled, 2);
  registry.add(unlabelled, 3);
  EXPECT_TRUE(registry.has(labelled) && registry.has(unlabelled));
  EXPECT_FALSE(registry.has({"other", "bridge://resize"}));
  registry.remove(1);
  EXPECT_TRUE(registry.has(labelled));
  registry.remove(2);
  EXPECT_FALSE(registry.has(labelled));
  registry.remove(99);  // unknown ids change nothing
  EXPECT_TRUE(registry.has(unlabelled));
}

// Two windows, "main" and "other", on the headless shell, with committed pages.
struct TwoWindows {
  // The channel's lambda captures `this` and returns `open` by value when it runs, so later `add`
  // calls and erasures change who receives emits.
  std::unique_ptr<shell::HeadlessShell> shell = std::move(*shell::HeadlessShell::create());
  std::vector<std::shared_ptr<PageChannel>> open;
  std::shared_ptr<const bridge::EventChannel> events =
      std::make_shared<bridge::EventChannel>([this] { return open; });
  // `main` and `other` are built by `add` during construction, which pushes into `open` and uses
  // `shell`. Both of those must stay declared above these two, since members initialise in
  // declaration order.
  std::shared_ptr<PageChannel> main = add("main");
  std::shared_ptr<PageChannel> other = add("other");

  std::shared_ptr<PageChannel> add(const std::string& label) {
    shell::WindowAttributes window;
    window.label = label;
    window.inner_size = {1280, 800};
    shell::WebViewAttributes webview;
    webview.start_url = "https://app.tolvane.com/";
    auto page = testing::open_page(*shell, window, webview);
    page->committed();
    open.push_back(page);
    return page;
  }
  const std::vector<std::string>& scripts(const PageChannel& page) const {
    return shell->window(page.window()).evaluated_scripts;
  }
  // The handler holds the forwarder by shared_ptr, so the forwarder lives as long as the shell
  // keeps the handler.
  void forward_events_of(const std::shared_ptr<PageChannel>& page) {
    auto forwarder = std::make_shared<webview::WindowEventForwarder>(*shell, page, events);
    shell->on_window_event(page->window(), [forwarder](const shell::WindowEvent& e) { (*forwarder)(e); });
  }
};

// `source` and `payload` are passed already as JSON text, such as "\"main\"" or "null"; only the
// event name is quoted here.
std::string delivery(const char* event, const char* source, const char* payload) {
  return bridge::delivery_script(bridge::json_string(event), source, payload);
}

// An emit to an unknown label still succeeds but evaluates nothing anywhere. A null source or
// payload is written as `null`.
TEST(EventChannel, EmitsToAllToALabelOrToNone) {
  TwoWindows w;
  ASSERT_TRUE(w.events->emit_all("ping", "main", json::Value{{"n", 1}}));
  ASSERT_TRUE(w.events->emit_to("other", "ping", std::nullopt, nullptr));
  ASSERT_TRUE(w.events->emit_to("nobody", "ping", "main", 1));
  EXPECT_EQ(w.scripts(*w.main), (std::vector<std::string>{delivery("ping", "\"main\"", "{\"n\":1}")}));
  EXPECT_EQ(w.scripts(*w.other),
            (std::vector<std::string>{delivery("ping", "\"main\"", "{\"n\":1}"), delivery("ping", "null", "null")}));
}

// The payload a page reads from a delivery script: a literal read as JSON, or
// the single-quoted string inside JSON.parse('…') read as a script reads it
// (only \\ and \' may be escaped; a raw line break would end the script).
std::optional<json::Value> page_payload(const std::string& script, bool& parse_form) {
  // Takes the text between ", payload: " and the closing "});". For a script ending `, payload:
  // 42});` the expression is "42", read directly as JSON.
  const std::string head = ", payload: ";
  const auto at = script.find(head);
  if (at == std::string::npos || !script.ends_with("});")) return std::nullopt;
  // The trailing 3 removes the "});" checked just above.
  const std::string expression = script.substr(at + head.size(), script.size() - at - head.size() - 3);
  parse_form = expression.starts_with("JSON.parse('");
  if (!parse_form) return json::Value::parse(expression, nullptr, false);
  std::string text;
  std::size_t i = std::string_view("JSON.parse('").size();
  // Copies characters up to the first unescaped single quote. A backslash consumes the next
  // character, which must itself be a backslash or a quote.
  for (; i < expression.size() && expression[i] != '\''; ++i) {
    if (expression[i] == '\n' || expression[i] == '\r') return std::nullopt;
    if (expression[i] == '\\') {
      if (++i == expression.size() || (expression[i] != '\\' && expression[i] != '\'')) return std::nullopt;
    }
    text += expression[i];
  }
  // `i` now sits on the closing quote, so exactly "')" must remain; anything after it rejects the
  // script.
  if (expression.substr(i) != "')") return std::nullopt;
  return json::Value::parse(text, nullptr, false);
}

TEST(EventChannel, LargeObjectAndArrayPayloadsGoInTheParseFormAndArriveIntact) {
  // The string mixes single and double quotes, backslashes, a newline, a tab, the two JavaScript
  // line separators, non-ASCII text, an emoji and a closing script tag, so both payload forms must
  // escape all of them.
  const std::string tricky = "it's \"quoted\" C:\\dir\\ \\' \n\t line\u2028sep\u2029para 智能 😀 </script>";
  auto padded_object = [&](std::size_t padding) {
    return json::Value{{"text", tricky}, {"pad", std::string(padding, 'p')}, {"list", {1, 2.5, nullptr, true}}};
  };
  json::Value big_array = json::Value::array();
  while (big_array.dump().size() <= bridge::kParseFormThreshold) big_array.push_back(padded_object(40));
  json::Value at_threshold = padded_object(0);
  // Each 'p' dumps as one byte, so padding by threshold minus the unpadded size makes the dump
  // exactly the threshold, as the assertion checks.
  at_threshold["pad"] = std::string(bridge::kParseFormThreshold - at_threshold.dump().size(), 'p');
  ASSERT_EQ(at_threshold.dump().size(), bridge::kParseFormThreshold);
  struct Case {
    const char* name;
    json::Value payload;
    bool parse_form;
  };
  // The threshold itself stays literal and one byte over switches to the parse form. A string,
  // however long, and a scalar stay literal, so only objects and arrays take the parse form.
  const Case cases[] = {
      {"small object", padded_object(10), false},
      {"object at the threshold", at_threshold, false},
      {"object one byte over", padded_object(bridge::kParseFormThreshold + 1 - padded_object(0).dump().size()), true},
      {"large object", padded_object(50000), true},
      {"large array", big_array, true},
      {"large string", tricky + std::string(20000, 's'), false},
      {"scalar", 42, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture per case makes index 0 this case's only delivery.
    TwoWindows w;
    ASSERT_TRUE(w.events->emit_all("chat:update", "main", c.payload));
    ASSERT_EQ(w.scripts(*w.main).size(), 1u);
    bool parse_form = false;
    const auto payload = page_payload(w.scripts(*w.main)[0], parse_form);
    ASSERT_TRUE(payload) << w.scripts(*w.main)[0].substr(0, 200);
    EXPECT_EQ(*payload, c.payload);
    EXPECT_EQ(parse_form, c.parse_form);
  }
}

TEST(EventModule, ReadsNamesLabelsAndIdsByTheirRules) {
  TwoWindows w;
  bridge::EventModule module(w.events);
  const std::string name_rule = "error: Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
  const std::string label_rule =
      "error: Window label must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
  // Empty and non-ASCII names are accepted; a successful emit answers "null".
  for (const char* event : {"bridge://resize", "中文", "", "a-b/c:d_e9"}) {
    std::string message = std::string(R"({"cmd":"emit","event":")") + event + "\"}";
    EXPECT_EQ(testing::call_module(module, message, w.main), "null") << event;
  }
  // Space, dot and quote break the name rule. Missing, fractional and duplicate fields each give
  // their own error text.
  const std::pair<const char*, std::string> refused[] = {
      {R"({"cmd":"emit","event":"a b"})", name_rule},
      {R"({"cmd":"emit","event":"a.b"})", name_rule},
      {R"({"cmd":"listen","event":"a\"b","handler":1})", name_rule},
      {R"({"cmd":"emit","event":"ok","windowLabel":"x y"})", label_rule},
      {R"({"cmd":"listen","event":"ok"})", "error: missing field `handler`"},
      {R"({"cmd":"unlisten","event":"ok"})", "error: missing field `eventId`"},
      {R"({"cmd":"unlisten","event":"ok","eventId":1.5})", "error: invalid type: floating point `1.5`, expected u32"},
      {R"({"cmd":"emit","event":"a","event":"b"})", "error: duplicate field `event`"},
  };
  for (const auto& [message, expected] : refused) EXPECT_EQ(testing::call_module(module, message, w.main), expected);
}

TEST(EventModule, ListenScriptGoesBeforeTheAnswerAndUnlistenUndoesIt) {
  TwoWindows w;
  bridge::EventModule module(w.events);
  // The listen comes from `main` but names `other`. So the key {"other", "e"} is stored in main's
  // registry and the listen script, naming handler 9, is evaluated on main.
  std::string id = testing::call_module(module, R"({"cmd":"listen","event":"e","windowLabel":"other","handler":9})",
                                        w.main);
  ASSERT_EQ(w.scripts(*w.main).size(), 1u);
  EXPECT_NE(w.scripts(*w.main)[0].find("window[\"_9\"]"), std::string::npos);
  EXPECT_TRUE(w.main->listeners().has({"other", "e"}));
  // Unlisten goes by id alone; the unrelated event name still removes the listener.
  EXPECT_EQ(testing::call_module(module, R"({"cmd":"unlisten","event":"whatever","eventId":)" + id + "}", w.main),
            "null");
  EXPECT_FALSE(w.main->listeners().has({"other", "e"}));
}

TEST(WindowEventForwarder, CloseIsPreventedOnlyByTheWindowsOwnLabelledListener) {
  struct Case {
    const char* name;
    std::optional<ListenerKey> listener;
    bool stays_open;
    bool heard;
  };
  // Only a listener under main's own label keeps the window from being released. An unlabelled
  // listener hears the request but the window still closes.
  const Case cases[] = {
      {"no listener", std::nullopt, false, false},
      {"unlabelled", ListenerKey{std::nullopt, "bridge://close-requested"}, false, true},
      {"own label", ListenerKey{"main", "bridge://close-requested"}, true, true},
      // Listening for another window's requests: neither keeps this one nor hears it.
      {"other label", ListenerKey{"other", "bridge://close-requested"}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TwoWindows w;
    w.forward_events_of(w.main);
    if (c.listener) w.main->listeners().add(*c.listener, 5);
    w.shell->press_close_button(w.main->window());
    EXPECT_EQ(!w.shell->window(w.main->window()).released, c.stays_open);
    EXPECT_EQ(!w.scripts(*w.main).empty(), c.heard);
  }
  // Once the only labelled id is removed, pressing close releases the window again.
  TwoWindows after_unlisten;
  after_unlisten.forward_events_of(after_unlisten.main);
  after_unlisten.main->listeners().add({"main", "bridge://close-requested"}, 5);
  after_unlisten.main->listeners().remove(5);
  after_unlisten.shell->press_close_button(after_unlisten.main->window());
  EXPECT_TRUE(after_unlisten.shell->window(after_unlisten.main->window()).released);
}

TEST(WindowEventForwarder, DestroyedGoesToTheOthersThenTheirMetadataForgetsTheWindow) {
  TwoWindows w;
  w.forward_events_of(w.main);
  w.other->listeners().add({std::nullopt, "bridge://destroyed"}, 1);
  w.main->listeners().add({std::nullopt, "bridge://destroyed"}, 2);
  // As the application does: the window leaves the set before its handlers run.
  w.shell->on_window_event(w.main->window(), [](const shell::WindowEvent&) {});
  // `main` was added first, so it is `open`'s first entry. With it gone, the destroyed delivery
  // reaches only `other`.
  w.open.erase(w.open.begin());
  w.shell->release_window(w.main->window());
  ASSERT_EQ(w.scripts(*w.other).size(), 2u);
  EXPECT_EQ(w.scripts(*w.other)[0], delivery("bridge://destroyed", "\"main\"", "null"));
  // The second script on `other` drops entries labelled "main" from that page's window list.
  EXPECT_NE(w.scripts(*w.other)[1].find("entry.label !== \"main\""), std::string::npos) << w.scripts(*w.other)[1];
  EXPECT_TRUE(w.scripts(*w.main).empty());
}

TEST(WindowEventForwarder, ResizeMoveScaleAndThemeReachListenersOnlyOnRealChanges) {
  TwoWindows w;
  w.forward_events_of(w.main);
  // The focus listener never fires, because only a blur is raised.
  for (const char* event : {"bridge://resize", "bridge://move", "bridge://scale-change", "bridge://theme-changed",
                            "bridge://focus", "bridge://blur"})
    w.main->listeners().add({"main", event}, 1);
  w.other->listeners().add({"nobody", "bridge://resize"}, 2);  // another window's label: not for us
  const auto id = w.main->window();
  w.shell->set_displays({{1, {0, 0, 1920, 1080}, 1.5}});

  w.shell->raise(id, shell::Resized{});
  w.shell->raise(id, shell::Moved{});  // same place: nothing
  shell::WindowAttributes moved = w.shell->window(id).attributes;
  moved.position = shell::LogicalPosition{10.5, 20};
  w.shell->replace_attributes(id, moved);
  w.shell->raise(id, shell::Moved{});
  w.shell->raise(id, shell::ScaleFactorChanged{1.0 + 1e-17});  // within epsilon of the first factor
  w.shell->raise(id, shell::ScaleFactorChanged{2.0});
  w.shell->raise(id, shell::ThemeChanged{shell::Theme::light});  // unchanged
  w.shell->raise(id, shell::ThemeChanged{shell::Theme::dark});
  w.shell->raise(id, shell::Focused{false});

  // 1920x1200 is the 1280x800 window at the display's 1.5 factor. 16,30 matches 10.5x1.5=15.75
  // rounded up and 20x1.5. 2560x1600 is the same window at factor 2.
  EXPECT_EQ(w.scripts(*w.main), (std::vector<std::string>{
                                    delivery("bridge://resize", "\"main\"", R"({"width":1920,"height":1200})"),
                                    delivery("bridge://move", "\"main\"", R"({"x":0,"y":0})"),
                                    delivery("bridge://move", "\"main\"", R"({"x":16,"y":30})"),
                                    delivery("bridge://scale-change", "\"main\"",
                                             R"({"scaleFactor":2.0,"size":{"width":2560,"height":1600}})"),
                                    delivery("bridge://theme-changed", "\"main\"", R"("dark")"),
                                    delivery("bridge://blur", "\"main\"", "null"),
                                }));
  // Other's listener names the label "nobody", so no event from main is delivered there.
  EXPECT_TRUE(w.scripts(*w.other).empty());
}

}  // namespace
}  // namespace tolvane
