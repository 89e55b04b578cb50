/*
 * Checks one module call's payload and passes it to the named module. dispatch_module first forces
 * the payload's "module" member to the given name, then read_object requires a known module name
 * and a message. The module is looked up in the set and asked to read the message; any error is
 * rewritten by refusal_for and rejects the reply, else the task goes to answer_later.
 */
#include <array>

#include "bridge/json/append_member.h"
#include "bridge/json/typed_reader.h"
#include "bridge/native_module.h"

namespace tolvane::bridge {
namespace {

constexpr std::array<std::string_view, 5> kModules = {"App", "Window", "Shell", "Event", "Notification"};

// The module name replaces any "module" key the page sent, in its place.
void set_module(json::Value& payload, const std::string& module) {
  auto& members = payload.get_ref<json::Value::object_t&>();
  bool set = false;
  for (auto it = members.begin(); it != members.end();) {
    if (it->first != "module") {
      ++it;
    } else if (!set) {
      it->second = module;
      set = true;
      ++it;
    } else {
      // Later "module" keys are erased so read_object does not report a duplicate field.
      it = members.erase(it);
    }
  }
  if (!set) json::append_member(payload, "module", module);
}

// A reader's "unknown variant" names either the module itself (not one this
// system has) or, for the Window module, a command it refuses.
std::string refusal_for(const ModuleSet& set, const std::string& module, const std::string& error) {
  if (!error.starts_with("unknown variant")) return error;
  // Takes the first backticked name: for "unknown variant `Foo`, expected ..." the name is Foo.
  auto first = error.find('`');
  auto second = first == std::string::npos ? first : error.find('`', first + 1);
  if (second == std::string::npos) return error;
  std::string_view name = std::string_view(error).substr(first + 1, second - first - 1);
  // The module name itself was not in kModules.
  if (name == module) return module_not_enabled(module);
  // Otherwise the name is a command the Window module's reader did not know.
  if (module == "Window" && set.window_refusal) return set.window_refusal(name);
  return error;
}

}  // namespace

std::string module_not_enabled(std::string_view module) {
  return "The `" + std::string(module) + "` module is not enabled. You must enable one of its APIs in the allowlist.";
}

void dispatch_module(const ModuleSet& set, const std::string& module, json::Value payload, ReplyHandle reply) {
  set_module(payload, module);
  const json::Value* message = nullptr;
  const json::Field fields[] = {
      {"module", true,
       [&](const json::Value& value) -> Result<void> {
         auto name = json::read_string(value, "variant identifier");
         if (!name) return unexpected(name.error());
         for (auto known : kModules)
           if (*name == known) return {};
         return unexpected(json::unknown_variant(*name, kModules));
       }},
      {"message", true,
       [&](const json::Value& value) -> Result<void> {
         // Points into payload, which outlives every use below.
         message = &value;
         return {};
       }},
  };
  if (auto read = json::read_object(payload, fields, "a map"); !read)
    return std::move(reply).reject(refusal_for(set, module, read.error()));

  auto found = set.modules.find(module);
  // A name in kModules but absent from the set is also not enabled.
  if (found == set.modules.end()) return std::move(reply).reject(module_not_enabled(module));
  // message is set here, since read_object succeeded only after reading the required "message"
  // member.
  auto task = found->second->read(*message, reply.window());
  if (!task) return std::move(reply).reject(refusal_for(set, module, task.error()));
  std::move(reply).answer_later(std::move(*task));
}

}  // namespace tolvane::bridge
