/*
 * Checks the App module's replies to page messages. The three read commands answer with JSON
 * strings, show and hide are refused by policy, and malformed messages give the deserializer's
 * error text.
 */
#include "modules/app_module.h"

#include <gtest/gtest.h>

#include "module_call.h"

namespace tolvane::modules {
namespace {

const std::string kPolicy = " not in the allowlist (https://docs.tolvane.com/desktop/page-api#policy)";

TEST(AppModule, AnswersAndRefusals) {
  AppModule module((*build_app_settings())->product);
  // Each case pairs a message with its exact reply. Extra fields are ignored and field order does
  // not matter.
  const std::pair<const char*, std::string> cases[] = {
      {R"({"cmd":"getAppVersion"})", R"("8.31.0")"},
      {R"({"cmd":"getAppName","extra":1})", R"("Tolvane")"},
      {R"({"extra":[],"cmd":"getBridgeVersion"})", R"("1.6.1")"},
      {R"({"cmd":"show"})", "error: 'app > show'" + kPolicy},
      {R"({"cmd":"hide","data":{"x":1}})", "error: 'app > hide'" + kPolicy},
      {R"({"cmd":"GetAppName"})",
       "error: unknown variant `GetAppName`, expected one of `getAppVersion`, `getAppName`, `getBridgeVersion`, "
       "`show`, `hide`"},
      {R"({})", "error: missing field `cmd`"},
      {R"({"cmd":"show","cmd":"getAppName"})", "error: duplicate field `cmd`"},
      {R"({"cmd":5})", "error: invalid type: integer `5`, expected variant identifier"},
  };
  for (const auto& [message, expected] : cases) EXPECT_EQ(testing::call_module(module, message), expected) << message;
}

TEST(AppModule, VersionCarriesPreReleaseAndBuildParts) {
  ProductInfo product = (*build_app_settings())->product;
  // The version string keeps its pre-release and build parts, while the bridge version stays the
  // same.
  product.version = *SemanticVersion::parse("8.31.0-beta.2+exp.7");
  AppModule module(product);
  EXPECT_EQ(testing::call_module(module, R"({"cmd":"getAppVersion"})"), R"("8.31.0-beta.2+exp.7")");
  EXPECT_EQ(testing::call_module(module, R"({"cmd":"getBridgeVersion"})"), R"("1.6.1")");
}

}  // namespace
}  // namespace tolvane::modules
