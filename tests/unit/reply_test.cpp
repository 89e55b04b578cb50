#include "bridge/reply.h"

#include <gtest/gtest.h>

#include "bridge_fixture.h"

namespace tolvane::bridge {
namespace {

std::string json_of_size(std::size_t size, char open) {
  // {"k":"xxx…"} or ["xxx…"] padded to exactly `size` bytes
  std::string head = open == '{' ? "{\"k\":\"" : "[\"";
  std::string tail = open == '{' ? "\"}" : "\"]";
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

TEST(ReplyScript, LargeObjectsAndArraysUseTheParseFormAndNothingElseDoes) {
  for (char open : {'{', '['}) {
    std::string at_limit = json_of_size(10240, open);
    EXPECT_EQ(argument_expression(at_limit), at_limit);
    std::string over = json_of_size(10241, open);
    EXPECT_EQ(argument_expression(over), "JSON.parse('" + over + "')");
  }
  std::string long_string = "\"" + std::string(19998, 'y') + "\"";
  EXPECT_EQ(argument_expression(long_string), long_string);
  std::string long_number = std::string(20000, '1');
  EXPECT_EQ(argument_expression(long_number), long_number);
}

TEST(ReplyScript, ParseFormEscapesBackslashesAndSingleQuotes) {
  Value value = {{"quote", "it's"}, {"escapes", "a\\b \"c\"\n"}, {"pad", std::string(10300, 'z')}};
  std::string json = value.dump();
  std::string expression = argument_expression(json);
  ASSERT_TRUE(expression.starts_with("JSON.parse('{\"quote\":\"it\\'s\",\"escapes\":\"a\\\\\\\\b \\\\\"c\\\\\"\\\\n\""))
      << expression.substr(0, 80);
  EXPECT_TRUE(expression.ends_with("')"));
}

TEST(ReplyScript, CallsThePageFunctionOrWarnsNamingTheId) {
  EXPECT_EQ(reply_script(18446744073709551615u, "\"hi\""),
            "window[\"_18446744073709551615\"] ? window[\"_18446744073709551615\"](\"hi\") : "
            "console.warn(\"[BRIDGE] Couldn't find callback id 18446744073709551615 in window. This happens when the "
            "app is reloaded while the native side is running an asynchronous operation.\");");
}

TEST(ReplyHandle, EachOperationRepliesOnceToTheRightFunction) {
  testing::PageFixture fixture;
  fixture.shell->commit_page(fixture.window);
  ReplyHandle(fixture.page, 1, 2).answer(Value::array({1, "two", nullptr}));
  ReplyHandle(fixture.page, 3, 4).reject("no");
  ReplyHandle(fixture.page, 5, 6).reject_value(Value{{"code", 7}});
  ReplyHandle(fixture.page, 7, 8).respond(Outcome(Value()));
  ReplyHandle(fixture.page, 9, 10).answer(Value(std::string("bad \xff utf-8")));
  ReplyHandle moved(fixture.page, 11, 12);
  ReplyHandle taker(std::move(moved));
  std::move(taker).answer(true);
  std::move(moved).answer(false);  // the moved-from handle has nothing left to reply to

  const auto& scripts = fixture.scripts();
  ASSERT_EQ(scripts.size(), 6u);
  EXPECT_EQ(scripts[0], reply_script(1, "[1,\"two\",null]"));
  EXPECT_EQ(scripts[1], reply_script(4, "\"no\""));
  EXPECT_EQ(scripts[2], reply_script(6, "{\"code\":7}"));
  EXPECT_EQ(scripts[3], reply_script(7, "null"));
  EXPECT_TRUE(scripts[4].starts_with("window[\"_10\"] ? window[\"_10\"](\"invalid UTF-8 byte")) << scripts[4];
  EXPECT_EQ(scripts[5], reply_script(11, "true"));
}

}  // namespace
}  // namespace tolvane::bridge
