/*
 * Checks how replies become page scripts. argument_expression keeps JSON as it is unless it is an
 * object or array over 10240 bytes, which goes inside JSON.parse('…') with backslashes and single
 * quotes escaped. reply_script calls window["_id"] with the argument or warns, json_reply_script
 * must equal the two combined, and ReplyHandle sends one script per handle.
 */
#include "bridge/reply.h"

#include <gtest/gtest.h>

#include <random>

#include "bridge_fixture.h"

namespace tolvane::bridge {
namespace {

// Pads with x between head and tail. For '{' the head is 6 bytes and the tail 2, so size 10240
// holds 10232 x's; size must cover head and tail.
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
  // Strings and numbers stay literal at any length; only objects and arrays switch form.
  std::string long_string = "\"" + std::string(19998, 'y') + "\"";
  EXPECT_EQ(argument_expression(long_string), long_string);
  std::string long_number = std::string(20000, '1');
  EXPECT_EQ(argument_expression(long_number), long_number);
}

TEST(ReplyScript, ParseFormEscapesBackslashesAndSingleQuotes) {
  Value value = {{"quote", "it's"}, {"escapes", "a\\b \"c\"\n"}, {"pad", std::string(10300, 'z')}};
  std::string json = value.dump();
  // Inside the single-quoted form each backslash of the JSON text is doubled and each ' gets one
  // backslash, while double quotes are left alone.
  std::string expression = argument_expression(json);
  ASSERT_TRUE(expression.starts_with("JSON.parse('{\"quote\":\"it\\'s\",\"escapes\":\"a\\\\\\\\b \\\\\"c\\\\\"\\\\n\""))
      << expression.substr(0, 80);
  EXPECT_TRUE(expression.ends_with("')"));
}

TEST(ReplyScript, OnePassScriptEscapesLikeTheExpression) {
  // Quotes at every offset of the eight-byte words the escaping reads, in
  // runs, and in the bytes after the last whole word.
  std::mt19937 random(7);
  // NUL and a non-ASCII byte are in the alphabet too, and the fixed seed repeats the same texts on
  // every run.
  const char alphabet[] = {'a', '\\', '\'', '"', '\xe6', '\0'};
  std::vector<std::string> texts = {"[\"" + std::string(10300, '\'') + "\"]", "[\"" + std::string(10300, '\\') + "\"]"};
  for (std::size_t size : {10241u, 10247u, 10248u, 10255u, 10256u, 10263u, 10300u}) {
    for (int round = 0; round < 20; ++round) {
      std::string json = "[\"";
      while (json.size() < size - 2) json += alphabet[random() % std::size(alphabet)];
      texts.push_back(json + "\"]");
    }
  }
  for (const auto& json : texts) {
    std::string reference = "JSON.parse('";
    for (char c : json) {
      if (c == '\\' || c == '\'') reference += '\\';
      reference += c;
    }
    reference += "')";
    EXPECT_EQ(argument_expression(json), reference);
    EXPECT_EQ(json_reply_script(9, json), reply_script(9, reference));
  }
  // Under the limit the text is passed unchanged, single quote included.
  EXPECT_EQ(json_reply_script(1, "{\"it's\":1}"), reply_script(1, "{\"it's\":1}"));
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
  // The first id receives answers and the second receives rejections. A value that cannot be
  // written as JSON, like the invalid UTF-8 below, goes to the second id.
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
