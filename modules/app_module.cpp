/*
 * Answers the page's app commands. The three read-only queries each become a task returning a
 * value captured when the message is read, while show and hide are refused before any task exists.
 */
#include "modules/app_module.h"

#include "bridge/json/typed_reader.h"
#include "modules/policy_refusal.h"

namespace tolvane::modules {

Result<bridge::ModuleTask> AppModule::read(const json::Value& message, const std::shared_ptr<bridge::PageChannel>&) const {
  static constexpr std::string_view kCommands[] = {"getAppVersion", "getAppName", "getBridgeVersion", "show", "hide"};
  auto command = json::read_tag(message, "cmd", kCommands, "a map");
  if (!command) return unexpected(command.error());
  switch (*command) {
    case 0:
      // The version is turned into text at read time and captured by value, so the task does not
      // reach back into the module when it runs.
      return bridge::ModuleTask([version = product_.version.to_string()] { return bridge::Outcome(version); });
    case 1:
      return bridge::ModuleTask([name = product_.name] { return bridge::Outcome(name); });
    case 2:
      return bridge::ModuleTask([] { return bridge::Outcome(std::string(kBridgeVersion)); });
    default:
      // Index 3 gives the show label, and any other index reaching here gives the hide label.
      return unexpected(policy_refusal(*command == 3 ? "app > show" : "app > hide"));
  }
}

}  // namespace tolvane::modules
