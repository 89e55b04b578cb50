/*
 * Refuses every notification command or answers it with a fixed no: sending is refused at read
 * time, and the two permission questions each get a task whose result never varies.
 */
#include "modules/notification_module.h"

#include "bridge/json/typed_reader.h"
#include "modules/policy_refusal.h"

namespace tolvane::modules {

Result<bridge::ModuleTask> NotificationModule::read(const json::Value& message,
                                                    const std::shared_ptr<bridge::PageChannel>&) const {
  static constexpr std::string_view kCommands[] = {"notification", "requestNotificationPermission",
                                                   "isNotificationPermissionGranted"};
  auto command = json::read_tag(message, "cmd", kCommands, "a map");
  if (!command) return unexpected(command.error());
  switch (*command) {
    case 0:
      return unexpected(policy_refusal("notification > all"));  // options are never looked at
    case 1:
      // The permission request answers with the text "denied" rather than a boolean, unlike the
      // check below.
      return bridge::ModuleTask([] { return bridge::Outcome(std::string("denied")); });
    default:
      // Index 2, the permission check, always reports false.
      return bridge::ModuleTask([] { return bridge::Outcome(false); });
  }
}

}  // namespace tolvane::modules
