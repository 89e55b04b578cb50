/*
 * Reads the page's shell messages and, for open only, builds a task that checks the address and
 * launches the platform's opener; the other commands are refused before their arguments are read.
 * The task captures a shared, const Setup holding the optional address pattern and the tool that
 * turns a path and application into a LaunchCommand, which launch_and_wait runs to completion.
 * Application names from the page go through two tables: kApplications maps lower-cased page names
 * to canonical names, and on Linux kLinuxOpeners maps those to executables and an optional verb.
 */
#include "modules/shell_module.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <climits>
#include <string_view>

#include "bridge/json/typed_reader.h"
#include "modules/launcher.h"
#include "modules/policy_refusal.h"

namespace tolvane::modules {
namespace {

// What the page may name in `with` (lower-cased), and the application it means.
constexpr std::pair<std::string_view, std::string_view> kApplications[] = {
    {"open", "open"},
    {"start", "start"},
    {"xdg-open", "xdg-open"},
    {"gio", "gio"},
    {"gnome-open", "gnome-open"},
    {"kde-open", "kde-open"},
    {"wslview", "wslview"},
    {"firefox", "Firefox"},
    {"chrome", "Google Chrome"},
    {"google chrome", "Google Chrome"},
    {"chromium", "Chromium"},
    {"safari", "Safari"},
};

// Linux has no `open -a`: a named application is started as its own
// executable with the address. open and start mean the desktop's default
// opener, gio needs its "open" verb, and Safari, which has no Linux build, is
// still started as "safari" so that the system reports it missing.
struct LinuxOpener {
  // Matched on `application`, the canonical name from kApplications; an empty `verb` means the
  // path is the only argument.
  std::string_view application, program, verb;
};
constexpr LinuxOpener kLinuxOpeners[] = {
    {"open", "xdg-open", ""},
    {"start", "xdg-open", ""},
    {"xdg-open", "xdg-open", ""},
    {"gio", "gio", "open"},
    {"gnome-open", "gnome-open", ""},
    {"kde-open", "kde-open", ""},
    {"wslview", "wslview", ""},
    {"Firefox", "firefox", ""},
    {"Google Chrome", "google-chrome", ""},
    {"Chromium", "chromium", ""},
    {"Safari", "safari", ""},
};

std::optional<std::string> application_named(const std::string& with) {
  // The size is checked before the cast to int32_t, the length type the ICU conversion takes;
  // longer input counts as an unknown name.
  if (with.size() > INT32_MAX) return std::nullopt;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(with.data(), static_cast<int32_t>(with.size())));
  // Lower-casing uses the root locale, so matching does not depend on the user's language:
  // "XDG-Open" becomes "xdg-open" and maps to "xdg-open".
  text.toLower(icu::Locale::getRoot());
  std::string lower;
  text.toUTF8String(lower);
  for (const auto& [name, application] : kApplications)
    if (lower == name) return std::string(application);
  return std::nullopt;
}

// Task failures are a JSON string value in the error arm of Outcome.
bridge::Outcome failure(std::string text) { return unexpected(json::Value(std::move(text))); }

}  // namespace

LaunchCommand macos_open_command(const std::string& path, const std::optional<std::string>& application) {
  // With no application only the path is passed; otherwise "-a" and the name follow it, e.g. path
  // "/tmp/a.txt" with application X gives /usr/bin/open /tmp/a.txt -a X.
  if (!application) return {"/usr/bin/open", {path}};
  return {"/usr/bin/open", {path, "-a", *application}};
}

LaunchCommand linux_open_command(const std::string& path, const std::optional<std::string>& application) {
  if (!application) return {"xdg-open", {path}};
  for (const auto& opener : kLinuxOpeners) {
    if (opener.application != *application) continue;
    // For example "open" yields xdg-open with {path}, while "gio" yields gio with {"open", path}.
    if (opener.verb.empty()) return {std::string(opener.program), {path}};
    return {std::string(opener.program), {std::string(opener.verb), path}};
  }
  return {*application, {path}};  // not one of ours: let the system say whether it exists
}

OpenTool platform_open_tool() {
#ifdef __APPLE__
  return {macos_open_command};
#else
  return {linux_open_command};
#endif
}

struct ShellModule::Setup {
  std::optional<CompiledPattern> open_pattern;
  OpenTool tool;

  // Checks run in a fixed order: the application name, then the pattern, and only then a launch,
  // so a rejected request never starts a process.
  bridge::Outcome open(const std::string& path, const std::optional<std::string>& with) const {
    std::optional<std::string> application;
    if (with) {
      application = application_named(*with);
      if (!application) return failure("unknown program name: " + *with);
    }
    // The pattern must match at the start of the path; with no pattern any path is accepted.
    if (open_pattern && !open_pattern->matches_at_start(path))
      return failure(
          "shell error: failed to open: Scoped command argument at position 0 was found, but failed regex validation " +
          open_pattern->source());
    LaunchCommand command = tool.command(path, application);
    if (auto launched = launch_and_wait(command.program, command.arguments); !launched)
      return failure("shell error: failed to open: Scoped shell IO error: " + launched.error());
    // Success resolves to JSON null.
    return bridge::Outcome(json::Value(nullptr));
  }
};

ShellModule::ShellModule(std::optional<CompiledPattern> open_pattern, OpenTool tool) {
  // An OpenTool with an empty function is replaced here, so open never calls an empty
  // std::function.
  if (!tool.command) tool = platform_open_tool();
  // Setup is built once and held const; each task keeps its own reference, so it stays alive while
  // the task runs even if the module is gone.
  setup_ = std::make_shared<const Setup>(Setup{std::move(open_pattern), std::move(tool)});
}

Result<bridge::ModuleTask> ShellModule::read(const json::Value& message,
                                             const std::shared_ptr<bridge::PageChannel>&) const {
  // Only index 3, open, goes further; the three others get one refusal label whatever they carry.
  static constexpr std::string_view kCommands[] = {"execute", "stdinWrite", "killChild", "open"};
  auto command = json::read_tag(message, "cmd", kCommands, "a map");
  if (!command) return unexpected(command.error());
  if (*command != 3) return unexpected(policy_refusal("shell > execute or shell > sidecar"));  // arguments unread

  std::string path;
  std::optional<std::string> with;
  const json::Field fields[] = {
      {"path", true,
       [&](const json::Value& value) -> Result<void> {
         auto text = json::read_string(value);
         if (!text) return unexpected(text.error());
         path = std::move(*text);
         return {};
       }},
      {"with", false, json::into(with)},
  };
  // path is required and must be a string, with is optional; a malformed message fails here,
  // before any task is made.
  if (auto read = json::read_object(message, fields, "a map"); !read) return unexpected(read.error());
  // The task captures the setup pointer and moved copies of the arguments, not `this`.
  return bridge::ModuleTask([setup = setup_, path = std::move(path), with = std::move(with)] {
    return setup->open(path, with);
  });
}

}  // namespace tolvane::modules
