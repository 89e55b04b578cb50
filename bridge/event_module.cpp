/*
 * Turns a page's Event module message into a deferred task. read matches the `cmd` tag against
 * listen, unlisten and emit, reads and checks that command's fields, and returns a ModuleTask
 * holding copies of them; nothing is sent until the task runs. Listen and unlisten tasks send a
 * script to the calling window and then update its listener table. Emit tasks hand the event to
 * the shared EventChannel with the caller's label as source.
 */
#include "bridge/event_module.h"

#include "bridge/event_scripts.h"
#include "bridge/json/typed_reader.h"
#include "bridge/random_ids.h"
#include "settings/name_rule.h"

namespace tolvane::bridge {
namespace {

using json::Value;

constexpr std::string_view kBadEventName =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
constexpr std::string_view kBadWindowLabel =
    "Window label must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// A required `event` field; a name that breaks the name rule is refused with the event-name
// message before `event` is written.
json::Field event_field(std::string& event) {
  return {"event", true, [&event](const Value& v) -> Result<void> {
            auto name = json::read_string(v);
            if (!name) return unexpected(name.error());
            if (!follows_name_rule(*name)) return unexpected(std::string(kBadEventName));
            event = std::move(*name);
            return {};
          }};
}

json::Field label_field(std::optional<std::string>& label) {
  return {"windowLabel", false, [&label](const Value& v) -> Result<void> {
            // An explicit null is accepted and leaves `label` unset.
            if (v.is_null()) return {};
            auto read = json::read_string(v);
            if (!read) return unexpected(read.error());
            if (!follows_name_rule(*read)) return unexpected(std::string(kBadWindowLabel));
            label = std::move(*read);
            return {};
          }};
}

}  // namespace

Result<ModuleTask> EventModule::read(const Value& message, const std::shared_ptr<PageChannel>& window) const {
  static constexpr std::string_view kCommands[] = {"listen", "unlisten", "emit"};
  auto command = json::read_tag(message, "cmd", kCommands, "a map");
  if (!command) return unexpected(command.error());

  std::string event;
  std::optional<std::string> label;
  if (*command == 0) {  // listen
    std::uint64_t handler = 0;
    const json::Field fields[] = {event_field(event), label_field(label),
                                  {"handler", true, json::into(handler)}};
    if (auto read = json::read_object(message, fields, "a map"); !read) return unexpected(read.error());
    return ModuleTask([window, event, label, handler]() -> Outcome {
      // The id is drawn when the task runs, not when the message is read, and it is the listen
      // call's answer, the value unlisten's eventId removes.
      const std::uint32_t id = random_u32();
      // The page listener exists before the caller's promise settles: both
      // scripts travel to the main thread in order.
      if (!window->send(listen_script(event, id, label, handler))) return unexpected(Value(kCannotReachPage));
      // Registered only after the send succeeds, so an unreachable window gets no table entry.
      window->listeners().add({label, event}, id);
      return Value(id);
    });
  }

  if (*command == 1) {  // unlisten
    std::uint32_t id = 0;
    const json::Field fields[] = {event_field(event), {"eventId", true, json::into(id)}};
    if (auto read = json::read_object(message, fields, "a map"); !read) return unexpected(read.error());
    return ModuleTask([window, event, id]() -> Outcome {
      // The table entry is removed only when the unlisten script was sent.
      if (!window->send(unlisten_script(event, id))) return unexpected(Value(kCannotReachPage));
      window->listeners().remove(id);
      return Value(nullptr);
    });
  }

  Value payload = nullptr;  // emit
  const json::Field fields[] = {event_field(event), label_field(label),
                                {"payload", false, [&](const Value& v) -> Result<void> {
                                   payload = v;
                                   return {};
                                 }}};
  if (auto read = json::read_object(message, fields, "a map"); !read) return unexpected(read.error());
  // The source is the caller's label, taken when the message is read; the payload is captured by
  // value as well.
  return ModuleTask([channel = channel_, source = window->label(), event, label, payload]() -> Outcome {
    // No native listeners are registered, so only the pages hear it.
    auto delivered = label ? channel->emit_to(*label, event, source, payload) : channel->emit_all(event, source, payload);
    // A failed delivery rejects with the channel's error text; windows reached before the failure
    // keep the event.
    if (!delivered) return unexpected(Value(delivered.error()));
    return Value(nullptr);
  });
}

}  // namespace tolvane::bridge
