/*
 * Tests ShellModule with an OpenTool that launches the helper program instead of a real opener, so
 * the record file shows exactly which address and application would have been opened. The module
 * reads a command object into a task. It refuses bad shapes and unknown cmd values with the
 * reader's texts, and refuses the execute family with a policy text. An open checks the with name,
 * then the optional pattern, then launches, turning launch failures into shell IO errors. The last
 * tests check the mapping from address and application to a command on each platform.
 */
#include "modules/shell_module.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "modules/policy_refusal.h"
#include "settings/app_settings.h"

namespace tolvane::modules {
namespace {

namespace fs = std::filesystem;
using json::Value;

const std::string kFixture = TOLVANE_LAUNCH_FIXTURE;
// The refusal for a path the pattern rejects ends with the pattern's own source text.
const std::string kNoMatch =
    "shell error: failed to open: Scoped command argument at position 0 was found, but failed regex validation ";
// Launch failures carry this prefix followed by the launcher's own error text.
const std::string kIoError = "shell error: failed to open: Scoped shell IO error: ";

// Returns nullopt when the settings fail to build; a ShellModule given nullopt has no pattern at
// all.
std::optional<CompiledPattern> product_pattern() {
  auto settings = build_app_settings();
  EXPECT_TRUE(settings) << settings.error();
  return settings ? (*settings)->policy.shell_open_pattern : std::nullopt;
}

// A shell module whose tool is the fixture program: it records the address
// and the application it was handed (arguments after the first two), then
// ends as `end` says.
class ShellModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "shell-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    record_ = dir_ / "record";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The lambda copies the record path, end and program, so the tool keeps working after the module
  // is gone. The helper gets the record path and end first, then the address, then app=<name> only
  // when an application was chosen.
  OpenTool fixture_tool(std::string end = "exit:0", std::string program = kFixture) const {
    return {[record = record_.string(), end, program](const std::string& path,
                                                      const std::optional<std::string>& application) {
      LaunchCommand command{program, {record, end, path}};
      if (application) command.arguments.push_back("app=" + *application);
      return command;
    }};
  }

  // What the fixture was handed, or nothing when it did not run.
  std::optional<std::vector<std::string>> handed_over() const {
    std::ifstream in(record_, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> entries;
    for (std::size_t start = bytes.find('\0') + 1; start < bytes.size();) {  // past the stdio report
      std::size_t end = bytes.find('\0', start);
      entries.push_back(bytes.substr(start, end - start));
      start = end + 1;
    }
    return entries;
  }

  // Reads `message` and, when that succeeds, runs its task. Read errors come
  // back as strings, run errors as the task's values.
  static Result<Value, Value> call(const ShellModule& module, const Value& message) {
    auto task = module.read(message, nullptr);
    if (!task) return unexpected(Value(task.error()));
    return (*task)();
  }
  // A null with leaves the key out entirely; the explicit null case is built separately below.
  static Value open_message(const std::string& path, Value with = nullptr) {
    Value message = {{"cmd", "open"}, {"path", path}};
    if (!with.is_null()) message["with"] = std::move(with);
    return message;
  }

  fs::path dir_, record_;
};

void expect_error(const Result<Value, Value>& outcome, const std::string& text, const std::string& context = "") {
  ASSERT_FALSE(outcome) << context << " answered " << outcome->dump();
  EXPECT_EQ(outcome.error(), Value(text)) << context;
}

TEST_F(ShellModuleTest, ProductPatternDecidesWhichAddressesOpen) {
  auto pattern = product_pattern();
  ASSERT_TRUE(pattern);
  ShellModule module(pattern, fixture_tool());
  // The pattern only has to match a prefix. tel:12\nmore passes because \w+ takes 1 and .+ takes
  // 2, while tel:1\n2 fails because . does not match the newline. A combining mark counts as a
  // word character, and the scheme must be lower case.
  const std::pair<std::string, bool> cases[] = {
      {"https://ab", true},
      {"http://example.com/path?q=1", true},
      {"mailto:someone@example.com", true},
      {"tel:12", true},
      {"tel:12\nmore", true},
      {"https://\u0301a", true},
      {"https://例子", true},
      {"https://a", false},
      {"https://-abc", false},
      {"HTTPS://example.com", false},
      {" https://x", false},
      {"tel:1\n2", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const auto& [path, opens] : cases) {
    fs::remove(record_);
    auto outcome = call(module, open_message(path));
    if (opens) {
      ASSERT_TRUE(outcome) << path << ": " << outcome.error().dump();
      // A successful open answers null, and the helper got just the address because no with was
      // given.
      EXPECT_EQ(*outcome, Value(nullptr));
      EXPECT_EQ(handed_over(), std::vector<std::string>{path});
    } else {
      expect_error(outcome, kNoMatch + pattern->source(), path);
      EXPECT_FALSE(handed_over()) << path << " was handed over";
    }
  }
}

TEST_F(ShellModuleTest, WithNamesAnApplicationRegardlessOfCase) {
  ShellModule module(product_pattern(), fixture_tool());
  // Names are matched case-insensitively and mapped to one canonical spelling, including the short
  // alias that maps to a two-word name.
  const std::pair<Value, std::string> cases[] = {
      {"FireFox", "Firefox"},
      {"GOOGLE chrome", "Google Chrome"},
      {"Chrome", "Google Chrome"},
      {"chromium", "Chromium"},
      {"SAFARI", "Safari"},
      {"Xdg-Open", "xdg-open"},
      {"start", "start"},
      {"\u212ADE-open", "kde-open"},  // KELVIN SIGN lower-cases to k
  };
  for (const auto& [with, application] : cases) {
    fs::remove(record_);
    auto outcome = call(module, open_message("https://example.com", with));
    ASSERT_TRUE(outcome) << with << ": " << outcome.error().dump();
    EXPECT_EQ(handed_over(), (std::vector<std::string>{"https://example.com", "app=" + application})) << with;
  }

  fs::remove(record_);
  ASSERT_TRUE(call(module, {{"cmd", "open"}, {"path", "https://example.com"}, {"with", nullptr}}));
  EXPECT_EQ(handed_over(), std::vector<std::string>{"https://example.com"}) << "null means the default application";
}

TEST_F(ShellModuleTest, UnknownApplicationsFailBeforeTheAddressIsChecked) {
  ShellModule module(product_pattern(), fixture_tool());
  for (const std::string with : {"Opera", "firefox ", "google-chrome", "", "fİrefox", "ｆｉｒｅｆｏｘ"}) {
    expect_error(call(module, open_message("javascript:alert(1)", with)), "unknown program name: " + with, with);
    expect_error(call(module, open_message("https://example.com", with)), "unknown program name: " + with, with);
  }
  EXPECT_FALSE(handed_over());
}

TEST_F(ShellModuleTest, RunningProgramsIsRefusedWithoutReadingArguments) {
  ShellModule module(product_pattern(), fixture_tool());
  const std::string refusal = policy_refusal("shell > execute or shell > sidecar");
  // The same policy refusal comes back for all three commands whatever the other fields hold, even
  // values of the wrong type, so nothing beyond cmd is read.
  for (const char* command : {"execute", "stdinWrite", "killChild"}) {
    for (const Value& message : {Value{{"cmd", command}},
                                 Value{{"program", 5}, {"cmd", command}, {"args", {{"x", 1}}}, {"pid", "nope"}},
                                 Value{{"cmd", command}, {"path", nullptr}, {"with", 7}}})
      expect_error(call(module, message), refusal, message.dump());
  }
  EXPECT_FALSE(handed_over());
}

TEST_F(ShellModuleTest, CommandObjectAndArgumentErrorsUseTheReaderTexts) {
  ShellModule module(product_pattern(), fixture_tool());
  const std::string variants = ", expected one of `execute`, `stdinWrite`, `killChild`, `open`";
  // Variant names are case-sensitive and repeated keys are errors. A wrongly typed with is
  // reported even when path is valid.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"cmd":"Shell"})", "unknown variant `Shell`" + variants},
      {R"({"cmd":"Open","path":"https://ab"})", "unknown variant `Open`" + variants},
      {R"({"cmd":"spawn"})", "unknown variant `spawn`" + variants},
      {R"({"path":"https://ab"})", "missing field `cmd`"},
      {R"({"cmd":"open","cmd":"open","path":"https://ab"})", "duplicate field `cmd`"},
      {R"({"cmd":3})", "invalid type: integer `3`, expected variant identifier"},
      {R"([1])", "invalid type: sequence, expected a map"},
      {R"({"cmd":"open"})", "missing field `path`"},
      {R"({"cmd":"open","with":"firefox"})", "missing field `path`"},
      {R"({"cmd":"open","path":null})", "invalid type: null, expected a string"},
      {R"({"cmd":"open","path":5})", "invalid type: integer `5`, expected a string"},
      {R"({"cmd":"open","path":["https://ab"]})", "invalid type: sequence, expected a string"},
      {R"({"cmd":"open","path":"https://ab","with":true})", "invalid type: boolean `true`, expected a string"},
      {R"({"cmd":"open","with":{},"path":"https://ab"})", "invalid type: map, expected a string"},
      {R"({"cmd":"open","path":"https://ab","path":"https://ab"})", "duplicate field `path`"},
      {R"({"cmd":"open","path":"https://ab","with":null,"with":"firefox"})", "duplicate field `with`"},
  };
  for (const auto& [text, error] : cases) {
    auto message = json::parse_strict(text);
    ASSERT_TRUE(message) << text;
    auto task = module.read(*message, nullptr);
    ASSERT_FALSE(task) << text;
    EXPECT_EQ(task.error(), error) << text;
  }

  // Unknown keys are ignored, and a repeat of an unknown key such as x is not an error.
  auto message = json::parse_strict(R"({"extra":[1],"cmd":"open","program":5,"path":"https://ab","x":null,"x":2})");
  ASSERT_TRUE(message);
  auto outcome = call(module, *message);
  EXPECT_TRUE(outcome) << outcome.error().dump();
  EXPECT_EQ(handed_over(), std::vector<std::string>{"https://ab"}) << "other keys are ignored";
}

TEST_F(ShellModuleTest, LaunchFailuresAreShellIoErrors) {
  using namespace std::string_literals;
  auto pattern = product_pattern();
  // The helper ran and recorded the address before exiting with code 1, which shows as 256 in the
  // wait status.
  expect_error(call(ShellModule(pattern, fixture_tool("exit:1")), open_message("https://ab")),
               kIoError + "Launcher failed with ExitStatus(unix_wait_status(256))");
  EXPECT_EQ(handed_over(), std::vector<std::string>{"https://ab"});

  // A program path that does not exist fails at start with ENOENT, after the with name has already
  // been accepted.
  expect_error(call(ShellModule(pattern, fixture_tool("exit:0", (dir_ / "missing").string())),
                    open_message("https://ab", "firefox")),
               kIoError + "No such file or directory (os error 2)");

  // A NUL byte passes the pattern but is never handed over, with or without one.
  for (const auto& module : {ShellModule(pattern, fixture_tool()), ShellModule(std::nullopt, fixture_tool())}) {
    fs::remove(record_);
    expect_error(call(module, open_message("https://ab\0cd"s)), kIoError + "nul byte found in provided data");
    EXPECT_FALSE(handed_over());
  }
}

TEST_F(ShellModuleTest, WithoutAPatternAnyAddressIsHandedOver) {
  ShellModule module(std::nullopt, fixture_tool());
  // Without a pattern, even an address that looks like an option, or an empty one, reaches the
  // helper unchanged as its own argument.
  for (const std::string path : {"file:///etc/passwd", "javascript:alert(1)", "-x", ""}) {
    fs::remove(record_);
    auto outcome = call(module, open_message(path));
    ASSERT_TRUE(outcome) << path << ": " << outcome.error().dump();
    EXPECT_EQ(handed_over(), std::vector<std::string>{path});
  }
}

TEST_F(ShellModuleTest, TasksOutliveTheirModule) {
  auto module = std::make_unique<ShellModule>(product_pattern(), fixture_tool());
  auto task = module->read(open_message("https://ab", "Chrome"), nullptr);
  ASSERT_TRUE(task) << task.error();
  // The module is destroyed before the task runs, and the task still launches with the mapped
  // application name.
  module.reset();
  auto outcome = (*task)();
  EXPECT_TRUE(outcome) << outcome.error().dump();
  EXPECT_EQ(handed_over(), (std::vector<std::string>{"https://ab", "app=Google Chrome"}));
}

TEST(ShellModuleOpenTool, LinuxMapping) {
  const std::string p = "https://example.com/a b";
  // The default and the generic opener names all use xdg-open, gio gets an open subcommand, and
  // application names become lower-case program names with spaces turned into hyphens. The path
  // stays one argument despite its space.
  const std::pair<std::optional<std::string>, LaunchCommand> cases[] = {
      {std::nullopt, {"xdg-open", {p}}},
      {"open", {"xdg-open", {p}}},
      {"start", {"xdg-open", {p}}},
      {"xdg-open", {"xdg-open", {p}}},
      {"gio", {"gio", {"open", p}}},
      {"gnome-open", {"gnome-open", {p}}},
      {"kde-open", {"kde-open", {p}}},
      {"wslview", {"wslview", {p}}},
      {"Firefox", {"firefox", {p}}},
      {"Google Chrome", {"google-chrome", {p}}},
      {"Chromium", {"chromium", {p}}},
      {"Safari", {"safari", {p}}},
  };
  for (const auto& [application, command] : cases)
    EXPECT_EQ(linux_open_command(p, application), command) << application.value_or("(default)");
}

TEST(ShellModuleOpenTool, MacosMapping) {
  // /usr/bin/open gets the path, then -a and the application name only when one is given.
  EXPECT_EQ(macos_open_command("tel:12", std::nullopt), (LaunchCommand{"/usr/bin/open", {"tel:12"}}));
  EXPECT_EQ(macos_open_command("tel:12", "Google Chrome"),
            (LaunchCommand{"/usr/bin/open", {"tel:12", "-a", "Google Chrome"}}));
}

TEST(ShellModuleOpenTool, PlatformToolIsThisPlatforms) {
#ifdef __APPLE__
  auto expected = macos_open_command("https://ab", "Firefox");
#else
  auto expected = linux_open_command("https://ab", "Firefox");
#endif
  EXPECT_EQ(platform_open_tool().command("https://ab", "Firefox"), expected);
}

}  // namespace
}  // namespace tolvane::modules
