/*
 * Answers the page's window questions by reading a two-level message, cmd and data, then data's
 * label and nested cmd with its type, and returning a task. Creating a webview is refused before
 * data's contents are parsed. The task targets the calling page's window unless a non-empty label
 * names another, then posts a closure through the shell's poster that reads the window state on
 * the main thread and turns the chosen question into JSON; a window gone by then gives an error.
 * Sizes and positions are converted to physical pixels with a scale factor.
 */
#include "modules/window_module.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/physical_pixels.h"
#include "bridge/json/typed_reader.h"
#include "bridge/main_thread_question.h"
#include "modules/policy_refusal.h"

namespace tolvane::modules {
namespace {

using json::Value;

constexpr std::array<std::string_view, 2> kCommands = {"createWebview", "manage"};
// The order here must match the Question enum below, because answer() switches on the index
// read_variant returns from this array.
constexpr std::array<std::string_view, 20> kQuestions = {
    "scaleFactor",  "innerPosition", "outerPosition", "innerSize",      "outerSize",      "isFullscreen",
    "isMinimized",  "isMaximized",   "isFocused",     "isDecorated",    "isResizable",    "isMaximizable",
    "isMinimizable", "isClosable",   "isVisible",     "title",          "currentMonitor", "primaryMonitor",
    "availableMonitors", "theme"};
// kTheme has no case of its own in answer(); index 19 reaches the default branch.
enum Question : std::size_t {
  kScaleFactor, kInnerPosition, kOuterPosition, kInnerSize, kOuterSize, kIsFullscreen, kIsMinimized, kIsMaximized,
  kIsFocused, kIsDecorated, kIsResizable, kIsMaximizable, kIsMinimizable, kIsClosable, kIsVisible, kTitle,
  kCurrentMonitor, kPrimaryMonitor, kAvailableMonitors, kTheme
};

// The index of `value` among `names`, or the reader's unknown-variant text.
template <std::size_t N>
Result<std::size_t> read_variant(const Value& value, const std::array<std::string_view, N>& names) {
  auto name = json::read_string(value, "variant identifier");
  if (!name) return unexpected(name.error());
  // Linear search: "title" sits at position 15, so the result is 15, which equals kTitle.
  auto found = std::find(names.begin(), names.end(), *name);
  if (found == names.end()) return unexpected(json::unknown_variant(*name, names));
  return static_cast<std::size_t>(found - names.begin());
}

Value size_json(PixelSize size) { return Value{{"width", size.width}, {"height", size.height}}; }
Value position_json(PixelPosition position) { return Value{{"x", position.x}, {"y", position.y}}; }

Value monitor_json(const shell::DisplayInfo& display) {
  const auto& b = display.bounds;
  Value monitor = Value::object();
  // The name is built from the model number, e.g. model 2 gives "Monitor #2".
  monitor["name"] = "Monitor #" + std::to_string(display.model);
  // Bounds are scaled with the display's own scale factor, not the window's.
  monitor["size"] = size_json(physical_size(b.width, b.height, display.scale_factor));
  monitor["position"] = position_json(physical_position(b.x, b.y, display.scale_factor));
  monitor["scaleFactor"] = display.scale_factor;
  return monitor;
}

Value monitor_or_null(const std::optional<shell::DisplayInfo>& display) {
  return display ? monitor_json(*display) : Value(nullptr);
}

// Main thread: the answer to one question about a window that still exists.
Value answer(const shell::Shell& shell, const shell::WindowState& w, std::size_t question) {
  const double scale = w.scale_factor;
  switch (question) {
    // A non-finite scale factor such as NaN or infinity is reported as null, because JSON cannot
    // hold it.
    case kScaleFactor: return std::isfinite(scale) ? Value(scale) : Value(nullptr);
    case kInnerPosition: return position_json(physical_position(w.inner.x, w.inner.y, scale));
    case kOuterPosition: return position_json(physical_position(w.outer.x, w.outer.y, scale));
    case kInnerSize: return size_json(physical_size(w.inner.width, w.inner.height, scale));
    case kOuterSize: return size_json(physical_size(w.outer.width, w.outer.height, scale));
    case kIsFullscreen: return w.fullscreen;
    case kIsMinimized: return w.minimized;
    case kIsMaximized: return w.maximized;
    case kIsFocused: return w.focused;
    case kIsDecorated: return w.decorated;
    case kIsResizable: return w.resizable;
    case kIsMaximizable: return w.maximizable;
    case kIsMinimizable: return w.minimizable;
    case kIsClosable: return w.closable;
    case kIsVisible: return w.visible;
    case kTitle: return w.title;
    case kCurrentMonitor: return monitor_or_null(w.display);
    // Primary and available monitors come from the shell rather than the window state, and are
    // also read on the main thread.
    case kPrimaryMonitor: return monitor_or_null(shell.primary_display());
    case kAvailableMonitors: {
      Value all = Value::array();
      for (const auto& display : shell.displays()) all.push_back(monitor_json(display));
      return all;
    }
    default: return w.theme == shell::Theme::dark ? "dark" : "light";
  }
}

}  // namespace

Result<bridge::ModuleTask> WindowModule::read(const Value& message,
                                              const std::shared_ptr<bridge::PageChannel>& window) const {
  std::size_t command = 0;
  // Points into `message` and is used only while read runs; the task never captures it.
  const Value* data = nullptr;
  const json::Field fields[] = {
      {"cmd", true, json::into(command, [](const Value& v) { return read_variant(v, kCommands); })},
      {"data", true,
       [&](const Value& v) -> Result<void> {
         data = &v;
         return {};
       }},
  };
  // Both cmd and data are required, so a missing one fails here, before any refusal.
  if (auto read = json::read_object(message, fields, "a map"); !read) return unexpected(read.error());
  if (command == 0) return unexpected(policy_refusal("window > create"));  // its description is never read

  std::optional<std::string> label;
  std::size_t question = 0;
  const json::Field window_command[] = {
      {"type", true, json::into(question, [](const Value& v) { return read_variant(v, kQuestions); })},
      {"payload", false,
       [&](const Value& v) -> Result<void> {
         if (!v.is_null()) return unexpected(json::invalid_type(v, "unit"));  // no question takes one
         return {};
       }},
  };
  const json::Field manage[] = {
      {"label", false,
       [&](const Value& v) -> Result<void> {
         // A null label counts as absent, like a missing one.
         if (v.is_null()) return {};
         auto read = json::read_string(v);
         if (!read) return unexpected(read.error());
         label = std::move(*read);
         return {};
       }},
      {"cmd", true, [&](const Value& v) { return json::read_object(v, window_command, "a map"); }},
  };
  // Reads data as {label?, cmd: {type, payload?}}; for example {"cmd":{"type":"title"}} sets
  // question to 15 and leaves label empty.
  if (auto read = json::read_object(*data, manage, "a map"); !read) return unexpected(read.error());

  // The shell is captured by pointer, the poster and lookup by copy, and the page channel as a
  // shared pointer that may be null.
  return bridge::ModuleTask([shell = &shell_, poster = poster_, find_window = find_window_, window, label,
                             question]() -> bridge::Outcome {
    std::optional<shell::WindowId> target = window ? std::optional(window->window()) : std::nullopt;
    // A non-empty label overrides the calling window; an empty string falls back to it.
    if (label && !label->empty()) target = find_window(*label);
    // Reached for a null channel with no label, or a label find_window does not resolve.
    if (!target) return unexpected(Value("webview not found: invalid label or it was closed"));

    // The window may have closed since the lookup above; reading its state on the main thread and
    // returning nullopt then marks that case.
    auto value = bridge::ask_main_thread<Value>(*poster, [shell, id = *target, question]() -> std::optional<Value> {
      auto state = shell->window_state(id);
      if (!state) return std::nullopt;
      return answer(*shell, *state, question);
    });
    if (!value) return unexpected(Value("runtime error: " + value.error()));
    return std::move(*value);
  });
}

}  // namespace tolvane::modules
