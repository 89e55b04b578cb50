/*
 * Calls NotificationModule through call_module and checks its fixed answers. The permission query
 * always gives false, a request always gives "denied" whatever else the message holds, every
 * notification is refused with the policy text, and an unknown cmd gets the reader's error listing
 * the three variants.
 */
#include "modules/notification_module.h"

#include <gtest/gtest.h>

#include "module_call.h"

namespace tolvane::modules {
namespace {

TEST(NotificationModule, AlwaysDeniedAndEveryNotificationRefused) {
  NotificationModule module;
  // The refusal comes even with no options or with non-object options, so it does not depend on
  // reading them.
  const std::string refused =
      "error: 'notification > all' not in the allowlist (https://docs.tolvane.com/desktop/page-api#policy)";
  const std::pair<const char*, std::string> cases[] = {
      {R"({"cmd":"isNotificationPermissionGranted"})", "false"},
      {R"({"cmd":"requestNotificationPermission","ignored":true})", R"("denied")"},
      {R"({"cmd":"notification","options":{"title":"Hi","body":"there"}})", refused},
      {R"({"cmd":"notification"})", refused},
      {R"({"cmd":"notification","options":"not an object"})", refused},
      {R"({"cmd":"notify"})",
       "error: unknown variant `notify`, expected one of `notification`, `requestNotificationPermission`, "
       "`isNotificationPermissionGranted`"},
  };
  for (const auto& [message, expected] : cases) EXPECT_EQ(testing::call_module(module, message), expected) << message;
  // The same answer every time.
  EXPECT_EQ(testing::call_module(module, R"({"cmd":"isNotificationPermissionGranted"})"), "false");
}

}  // namespace
}  // namespace tolvane::modules
