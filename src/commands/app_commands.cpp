/*
 * Handles the page's calls that name no module or plugin. Only `greet` exists: it takes a string
 * `name` from the payload and answers with a greeting text.
 */
#include "commands/app_commands.h"

#include "bridge/json/typed_reader.h"

namespace tolvane {
namespace {

std::string invalid_args(const std::string& inner) { return "invalid args `name` for command `greet`: " + inner; }

}  // namespace

void handle_app_command(bridge::PageCall call) {
  // Each path settles the reply once, by answer or reject, and then returns. Unknown commands are
  // rejected with their name in the text.
  if (call.cmd != "greet") return std::move(call.reply).reject("command " + call.cmd + " not found");

  const json::Value* name = json::find_member(call.payload, "name");
  if (name == nullptr) return std::move(call.reply).reject(invalid_args("command greet missing required key name"));
  if (!name->is_string()) return std::move(call.reply).reject(invalid_args(json::invalid_type(*name, "a borrowed string")));
  std::move(call.reply).answer("Hello, " + name->get_ref<const std::string&>() + "! You've been greeted from C++!");
}

}  // namespace tolvane
