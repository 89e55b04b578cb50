/*
 * Drives Intake::handle with raw message text and checks the one script, if any, that goes back to
 * the page. IntakeFixture builds an Intake for the service origin with the app command handler,
 * EchoModule under "App" and "Window", and a page-load callback that records URLs in `loads`.
 * reply_to sends text as if from a given frame and returns the new script. Expected replies come
 * from reply_script: id 1 is the success callback and id 2 the error callback, matching the
 * "callback":1,"error":2 members every message carries. Module calls answer later from a worker,
 * so that test waits with run_until before checking.
 */
#include "bridge/intake.h"

#include <gtest/gtest.h>

#include "bridge/json/typed_reader.h"
#include "bridge_fixture.h"
#include "commands/app_commands.h"

namespace tolvane::bridge {
namespace {

// A module that echoes its command object back from a worker, and refuses
// the command "forbidden" while reading.
class EchoModule : public NativeModule {
 public:
  // The whole message object is the module's input. read_tag returns the index of "cmd" within
  // kCommands, so index 1 means "forbidden" and is refused while reading, before any task exists.
  // An unknown or missing tag comes back as read_tag's own error text.
  Result<ModuleTask> read(const json::Value& message, const std::shared_ptr<PageChannel>&) const override {
    static constexpr std::string_view kCommands[] = {"echo", "forbidden"};
    auto command = json::read_tag(message, "cmd", kCommands, "a map");
    if (!command) return unexpected(command.error());
    if (*command == 1) return unexpected(std::string("'echo > forbidden' not in the allowlist"));
    // The lambda captures its own copy of the message, so the task outlives this call. Its Outcome
    // is that message, so the reply carries back exactly the object that was read.
    return ModuleTask([message] { return Outcome(message); });
  }
};

struct IntakeFixture : testing::PageFixture {
  // Page-load URLs in arrival order. Declared before `intake`, so it is built before the object
  // whose callback appends to it and destroyed after it.
  std::vector<std::string> loads;
  Intake intake;

  // The page defaults to the service origin; tests pass other URLs to see refusals. RemoteAccess
  // gets an empty rule list, and the tests rely on that to see every other origin refused.
  explicit IntakeFixture(std::string page_url = "https://app.tolvane.com/chat")
      : PageFixture(std::move(page_url)),
        intake(*Url::parse("https://app.tolvane.com/"), std::make_shared<RemoteAccess>(std::vector<RemoteAccessRule>{}),
               tolvane::handle_app_command, modules(),
               [this](const std::shared_ptr<PageChannel>&, const std::string& url) { loads.push_back(url); }) {
    // Committed before any message is handled, so the window's url, which reply_to uses as the
    // default frame, is this page.
    shell->commit_page(window);
  }

  // Only "App" and "Window" are enabled; other names such as "Dialog" or "Shell" are answered with
  // module_not_enabled. window_refusal supplies the text sent when the Window module's read fails,
  // as the "nope" case shows.
  static ModuleSet modules() {
    ModuleSet set;
    set.modules["App"] = std::make_shared<EchoModule>();
    set.modules["Window"] = std::make_shared<EchoModule>();
    set.window_refusal = [](std::string_view command) { return "window refuses " + std::string(command); };
    return set;
  }

  // The one script a message from the frame at `frame` (the top-level page
  // when none) produced, or "" when none.
  std::string reply_to(const std::string& text, std::optional<std::string> frame = std::nullopt) {
    // Counting scripts before and after isolates this message's output. More than one new script
    // fails the test. No new script returns "", which is what silent drops, load notices and
    // worker-deferred answers look like.
    std::size_t before = scripts().size();
    intake.handle(page, text, frame.value_or(shell->window(window).url));
    EXPECT_LE(scripts().size(), before + 1) << text;
    return scripts().size() == before ? "" : scripts().back();
  }
};

// A reply to callback id 1, the success path. error() instead targets id 2 and quotes its text as
// a JSON string.
std::string answer(const char* json) { return reply_script(1, json); }
std::string error(const std::string& text) { return reply_script(2, json_string(text)); }

TEST(Intake, UnreadableMessagesGetAConsoleErrorAndNoCallback) {
  IntakeFixture fixture;
  // The outer object is one level, so 126 brackets inside make 127 levels, which parses, and 127
  // make 128, one past the strict parser's default limit.
  std::string deep_ok = std::string(126, '[') + std::string(126, ']');
  std::string deep_bad = std::string(127, '[') + std::string(127, ']');
  // Each pair is a message and the start of the JSON error text it must produce. An empty fault
  // checks only the "JSON error: " prefix.
  const std::pair<std::string, std::string> cases[] = {
      {"[1,2]", "invalid type: sequence, expected a map"},
      {"42", "invalid type: integer `42`, expected a map"},
      {"not json", ""},
      {"{\"cmd\":\"greet\",\"callback\":1}", "missing field `error`"},
      {"{\"callback\":1,\"error\":2}", "missing field `cmd`"},
      {"{\"cmd\":\"greet\",\"cmd\":\"x\",\"callback\":1,\"error\":2}", "duplicate field `cmd`"},
      {"{\"cmd\":\"greet\",\"callback\":1,\"error\":2,\"error\":3}", "duplicate field `error`"},
      {"{\"cmd\":\"greet\",\"callback\":1.5,\"error\":2}", "invalid type: floating point `1.5`, expected u64"},
      {"{\"cmd\":\"greet\",\"callback\":-1,\"error\":2}", "invalid value: integer `-1`, expected u64"},
      {"{\"cmd\":\"greet\",\"callback\":18446744073709551616,\"error\":2}", "invalid type: floating point"},
      {"{\"cmd\":\"greet\",\"callback\":\"1\",\"error\":2}", "invalid type: string \"1\", expected u64"},
      {"{\"cmd\":7,\"callback\":1,\"error\":2}", "invalid type: integer `7`, expected a string"},
      {"{\"cmd\":\"greet\",\"callback\":1,\"error\":2,\"__bridgeModule\":5}", "invalid type: integer `5`"},
      {"{\"cmd\":\"greet\",\"callback\":1,\"error\":2} x", ""},
      {"{\"cmd\":\"greet\",\"callback\":1,\"error\":2,\"deep\":" + deep_bad + "}", "recursion limit exceeded"},
  };
  // 18446744073709551616 is one past the u64 maximum, so it parses as floating point and the
  // callback read reports a type fault. -1 stays an integer and fails on range instead.
  for (const auto& [text, fault] : cases) {
    std::string script = fixture.reply_to(text);
    // json_string gives the quoted literal. Dropping its closing quote lets this prefix match even
    // though the real message goes on inside the same literal.
    std::string prefix = json_string("JSON error: " + fault);
    prefix.pop_back();  // the description goes on with its location
    EXPECT_TRUE(script.starts_with("console.error(" + prefix)) << text << "\n" << script;
    EXPECT_NE(script.find(" at line 1 column "), std::string::npos) << script;
  }
  // Extra members such as "deep" are ignored once parsing succeeds, so a message at exactly the
  // depth limit still reaches greet.
  EXPECT_EQ(fixture.reply_to("{\"cmd\":\"greet\",\"callback\":1,\"error\":2,\"name\":\"x\",\"deep\":" + deep_ok + "}"),
            answer("\"Hello, x! You've been greeted from C++!\""));
}

TEST(Intake, AcceptsEveryUnsigned64BitCallbackId) {
  IntakeFixture fixture;
  // 0, 2^32 and the u64 maximum cover both ends of the range and the first value past 32 bits.
  // Each must come back as the id the reply targets.
  for (const char* id : {"0", "4294967296", "18446744073709551615"}) {
    std::string text = std::string("{\"cmd\":\"greet\",\"name\":\"\",\"error\":2,\"callback\":") + id + "}";
    EXPECT_EQ(fixture.reply_to(text), reply_script(std::stoull(id), "\"Hello, ! You've been greeted from C++!\""));
  }
}

TEST(Intake, BodiesThatAreNotUtf8AreDroppedSilently) {
  IntakeFixture fixture;
  // Unlike JSON faults, which produce a console.error, invalid UTF-8 produces no script at all,
  // whether it sits inside a string or is the whole body.
  EXPECT_EQ(fixture.reply_to("{\"cmd\":\"greet\",\"callback\":1,\"error\":2,\"name\":\"\xc3\x28\"}"), "");
  EXPECT_EQ(fixture.reply_to("\xff"), "");
}

TEST(Intake, GreetAnswersAndItsErrors) {
  IntakeFixture fixture;
  // Every call shares callback 1 and error 2, so answer() and error() fit each reply.
  auto call = [&](const std::string& rest) { return fixture.reply_to("{\"callback\":1,\"error\":2," + rest + "}"); };
  const std::string invalid = "invalid args `name` for command `greet`: ";
  EXPECT_EQ(call(R"("cmd":"greet","name":"World")"), answer(R"("Hello, World! You've been greeted from C++!")"));
  // Escapes are decoded on reading and encoded again in the reply, and unknown members such as
  // "extra" are ignored.
  EXPECT_EQ(call(R"("cmd":"greet","name":"世界 \"q\" \\b","extra":1)"),
            answer(R"("Hello, 世界 \"q\" \\b! You've been greeted from C++!")"));
  // A null __bridgeModule counts as absent, so this is a plain command; the integer 5 earlier
  // instead failed as a JSON error.
  EXPECT_EQ(call(R"("cmd":"greet","__bridgeModule":null,"name":"N")"),
            answer(R"("Hello, N! You've been greeted from C++!")"));
  // Argument faults carry the `invalid` prefix naming the argument and command; the wording after
  // it comes from the typed reader.
  EXPECT_EQ(call(R"("cmd":"greet")"), error(invalid + "command greet missing required key name"));
  EXPECT_EQ(call(R"("cmd":"greet","name":42)"), error(invalid + "invalid type: integer `42`, expected a borrowed string"));
  EXPECT_EQ(call(R"("cmd":"greet","name":null)"), error(invalid + "invalid type: null, expected a borrowed string"));
  EXPECT_EQ(call(R"("cmd":"greet","name":2.0)"),
            error(invalid + "invalid type: floating point `2.0`, expected a borrowed string"));
  EXPECT_EQ(call(R"("cmd":"greet","name":[1])"), error(invalid + "invalid type: sequence, expected a borrowed string"));
  EXPECT_EQ(call(R"("cmd":"greet","name":{})"), error(invalid + "invalid type: map, expected a borrowed string"));
  EXPECT_EQ(call(R"("cmd":"greet","name":false)"),
            error(invalid + "invalid type: boolean `false`, expected a borrowed string"));
  // Command names match exactly: a different case and a trailing space both miss. The name is
  // echoed verbatim, hence the double space in the last case.
  EXPECT_EQ(call(R"("cmd":"hello")"), error("command hello not found"));
  EXPECT_EQ(call(R"("cmd":"Greet","name":"x")"), error("command Greet not found"));
  EXPECT_EQ(call(R"("cmd":"greet ","name":"x")"), error("command greet  not found"));
}

TEST(Intake, PageLoadNoticeIsNeverRefusedNorAnswered) {
  // The notice is handled the same on and off the service origin, so the scope check does not
  // apply to it.
  for (const char* page : {"https://app.tolvane.com/", "https://elsewhere.example/"}) {
    IntakeFixture fixture(page);
    // Although it carries callback and error ids, __initialized gets no reply; its "url" goes to
    // the load callback.
    EXPECT_EQ(fixture.reply_to(R"({"cmd":"__initialized","callback":1,"error":2,"url":"https://x/"})"), "");
    EXPECT_EQ(fixture.reply_to(R"({"cmd":"__initialized","callback":1,"error":2,"__bridgeModule":"App","url":"u"})"),
              "");
    // A non-string url is neither answered nor recorded, which is why `loads` ends with two
    // entries, not three.
    EXPECT_EQ(fixture.reply_to(R"({"cmd":"__initialized","callback":1,"error":2,"url":5})"), "");
    EXPECT_EQ(fixture.loads, (std::vector<std::string>{"https://x/", "u"})) << page;
  }
}

TEST(Intake, PagesFromAnotherOriginAreRefusedWithTheScopeText) {
  // Scheme, port, host and a non-http scheme each make an origin other than the base URL. Direct,
  // module and plugin calls are all refused with the scope text instead of being looked up.
  for (const char* page : {"http://app.tolvane.com/", "https://app.tolvane.com:8443/", "https://elsewhere.example/a?b",
                           "bridge://localhost/"}) {
    IntakeFixture fixture(page);
    for (const char* call : {R"({"cmd":"greet","callback":1,"error":2,"name":"x"})",
                             R"({"cmd":"bridge","callback":1,"error":2,"__bridgeModule":"App","message":{"cmd":"echo"}})",
                             R"({"cmd":"plugin:p|c","callback":1,"error":2})"})
      EXPECT_EQ(fixture.reply_to(call), error(scope_refusal("main", page))) << page << " " << call;
  }
}

TEST(Intake, EachMessageIsJudgedByTheFrameThatSentIt) {
  const std::string greet = R"({"cmd":"greet","callback":1,"error":2,"name":"x"})";
  const std::string module_call =
      R"({"cmd":"bridge","callback":1,"error":2,"__bridgeModule":"App","message":{"cmd":"echo"}})";
  const std::string hello = answer(R"("Hello, x! You've been greeted from C++!")");

  // A frame of another origin inside the service's page is refused by its own address.
  IntakeFixture local_page;
  // The last frame's host is the service host followed by more labels. It is still another origin:
  // the whole origin decides, not a prefix of it.
  for (const char* frame : {"https://ads.example/banner?id=1", "about:blank", "https://app.tolvane.com.evil.example/"})
    for (const auto& call : {greet, module_call})
      EXPECT_EQ(local_page.reply_to(call, frame), error(scope_refusal("main", frame))) << frame;
  // A same-origin frame at a different path is served, even though it is not the page itself.
  EXPECT_EQ(local_page.reply_to(greet, "https://app.tolvane.com/widget/frame.html"), hello);
  // Load notices skip the frame check too, so the foreign frame's url "f" is still recorded.
  EXPECT_EQ(local_page.reply_to(R"({"cmd":"__initialized","callback":1,"error":2,"url":"f"})", "https://ads.example/"),
            "");
  EXPECT_EQ(local_page.loads, std::vector<std::string>{"f"});

  // And a local frame is served even while the top-level page is elsewhere.
  IntakeFixture remote_page("https://elsewhere.example/");
  // Messages are judged by the frame passed to handle, not by the window's page, so the same greet
  // is served or refused by that argument alone.
  EXPECT_EQ(remote_page.reply_to(greet, "https://app.tolvane.com/frame"), hello);
  EXPECT_EQ(remote_page.reply_to(greet), error(scope_refusal("main", "https://elsewhere.example/")));
}

TEST(Intake, ModuleCallsAreReadThenRunOnAWorker) {
  IntakeFixture fixture;
  auto module_call = [&](const std::string& module, const std::string& rest) {
    return fixture.reply_to(R"({"cmd":"bridge","callback":1,"error":2,"__bridgeModule":")" + module + "\"" + rest +
                            "}");
  };
  EXPECT_EQ(module_call("Dialog", R"(,"message":{"cmd":"messageDialog"})"), error(module_not_enabled("Dialog")));
  EXPECT_EQ(module_call("Shell", R"(,"message":{"cmd":"open"})"), error(module_not_enabled("Shell")));
  // With the module enabled, a missing "message" member is refused before the module reads
  // anything.
  EXPECT_EQ(module_call("App", ""), error("missing field `message`"));
  // The two names are joined with "or", as unknown_variant words a two-entry list.
  EXPECT_EQ(module_call("App", R"(,"message":{"cmd":"nope"})"),
            error("unknown variant `nope`, expected `echo` or `forbidden`"));
  EXPECT_EQ(module_call("App", R"(,"message":{"cmd":"App"})"), error(module_not_enabled("App")));
  EXPECT_EQ(module_call("Window", R"(,"message":{"cmd":"nope"})"), error("window refuses nope"));
  // The refusal comes from EchoModule::read itself, so extra members do not matter and no task is
  // started.
  EXPECT_EQ(module_call("App", R"(,"message":{"cmd":"forbidden","ignored":[1]})"),
            error("'echo > forbidden' not in the allowlist"));

  // Accepted calls answer from a worker, with the module name in place of any "module" key.
  EXPECT_EQ(module_call("App", R"(,"module":"Evil","message":{"cmd":"echo","x":[1,2]})"), "");
  // Waits until the last script addresses callback 1, then checks that it is the inner message
  // object echoed back unchanged.
  fixture.run_until([&] { return fixture.scripts().back().starts_with("window[\"_1\"]"); });
  EXPECT_EQ(fixture.scripts().back(), answer(R"({"cmd":"echo","x":[1,2]})"));
}

TEST(Intake, PluginCallsFindNoPlugin) {
  IntakeFixture fixture;
  auto plugin = [&](const std::string& cmd) {
    // No plugins are registered, so each call ends in "not found", naming the text after "plugin:"
    // up to the first '|'.
    return fixture.reply_to(R"({"callback":1,"error":2,"cmd":")" + cmd + "\"}");
  };
  EXPECT_EQ(plugin("plugin:store|get"), error("plugin store not found"));
  EXPECT_EQ(plugin("plugin:"), error("plugin  not found"));
  // "plugin:a plugin:b|c|d" yields "a b": every "plugin:" is removed, not just the leading one,
  // and the name stops at the first '|'.
  EXPECT_EQ(plugin("plugin:a plugin:b|c|d"), error("plugin a b not found"));
}

}  // namespace
}  // namespace tolvane::bridge
