/*
 * Checks that `injected_scripts` yields three scripts in a fixed order: post-message, window
 * metadata and main. Each has its template markers replaced from the settings, the window labels
 * and `page_names`. That function must return one pair of distinct version-4 UUIDs for the whole
 * process.
 */
#include "bridge/injected_scripts.h"

#include <gtest/gtest.h>

#include <regex>

namespace tolvane::bridge {
namespace {

TEST(InjectedScripts, PostMessageThenMetadataThenMainWithEveryPlaceholderFilled) {
  auto settings = *build_app_settings();
  auto scripts = injected_scripts(*settings, "main", {});
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_NE(scripts[0].find("'__BRIDGE_POST_MESSAGE__'"), std::string::npos);
  // The window list and current label are written as JSON strings.
  EXPECT_NE(scripts[1].find("__windows: [\"main\"].map"), std::string::npos) << scripts[1];
  EXPECT_NE(scripts[1].find("__currentWindow: { label: \"main\" }"), std::string::npos) << scripts[1];
  EXPECT_NE(scripts[2].find("pattern: \"brownfield\""), std::string::npos);
  EXPECT_NE(scripts[2].find("const osName = \"macos\";"), std::string::npos);
  EXPECT_NE(scripts[2].find("const protocolScheme = \"https\";"), std::string::npos);
  EXPECT_NE(scripts[2].find("const eventFunctionName = \"" + page_names().event_function + "\";"), std::string::npos);
  EXPECT_NE(scripts[2].find("const listenerTableName = \"" + page_names().listener_table + "\";"), std::string::npos);
  // No unreplaced template marker may remain in any of the three scripts.
  for (const auto& script : scripts) EXPECT_EQ(script.find("__TEMPLATE_"), std::string::npos);
  EXPECT_FALSE(scripts[2].starts_with("Object.freeze(Object.prototype)"));
}

TEST(InjectedScripts, MetadataListsKnownWindowsThenItsOwn) {
  auto settings = *build_app_settings();
  // The page's own label is appended after the known ones unless already listed, as "a" shows.
  EXPECT_NE(injected_scripts(*settings, "b", {"a", "c"})[1].find("[\"a\",\"c\",\"b\"]"), std::string::npos);
  EXPECT_NE(injected_scripts(*settings, "a", {"a", "c"})[1].find("[\"a\",\"c\"]"), std::string::npos);
  EXPECT_NE(injected_scripts(*settings, "主/窗:口_-", {})[1].find("label: \"主/窗:口_-\""), std::string::npos);
}

TEST(InjectedScripts, SettingsSwitchesReachTheMainScript) {
  // Copies the built settings into a new object before changing two switches.
  auto settings = std::make_shared<AppSettings>(**build_app_settings());
  settings->security.use_http_scheme = true;
  settings->security.freeze_prototype = true;
  auto main = injected_scripts(*settings, "main", {})[2];
  EXPECT_NE(main.find("const protocolScheme = \"http\";"), std::string::npos);
  EXPECT_TRUE(main.starts_with("Object.freeze(Object.prototype);\n"));
}

TEST(InjectedScripts, PageNamesAreDistinctVersion4UuidsDrawnOnce) {
  // The version digit must be 4 and the variant digit one of 8, 9, a or b.
  const std::regex uuid_v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const PageNames& names = page_names();
  EXPECT_TRUE(std::regex_match(names.event_function, uuid_v4)) << names.event_function;
  EXPECT_TRUE(std::regex_match(names.listener_table, uuid_v4)) << names.listener_table;
  EXPECT_NE(names.event_function, names.listener_table);
  // The same address on a second call shows the names are built once and then reused.
  EXPECT_EQ(&page_names(), &names);
  EXPECT_EQ(page_names().event_function, names.event_function);
}

}  // namespace
}  // namespace tolvane::bridge
