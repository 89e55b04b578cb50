/*
 * Tests parse_strict and location_of_end. Each failure message names the fault and ends with " at
 * line L column C". Columns count bytes on the line, and column 0 means nothing on that line has
 * been read yet. ParseOptions set the nesting limit, which the tests show is 127 by default, and
 * which top-level keys may not repeat; other repeated keys are kept in document order. Successful
 * results must match the library's own parse, number kinds included.
 */
#include "bridge/json/strict_parse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvane::json {
namespace {

using namespace std::string_literals;

// `levels` arrays or objects nested in one another around a 0.
std::string nested(std::size_t levels, bool objects) {
  // Each object level opens with the five bytes {"k": and each array level with one byte; the
  // nesting test computes its columns from this.
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += objects ? R"({"k":)" : "[";
  text += "0";
  text.append(levels, objects ? '}' : ']');
  return text;
}

using Members = std::vector<std::pair<std::string, Value>>;

// An object's members in stored order, repeats included.
Members members(const Value& object) {
  Members out;
  // Walks the raw object storage rather than looking keys up, so every repeat shows.
  for (const auto& [key, value] : object.get_ref<const Value::object_t&>()) out.emplace_back(key, value);
  return out;
}

bool ends_with_location(const std::string& message) {
  // regex_match must cover the whole message, so this passes only when the location is its very
  // end.
  static const std::regex location(".* at line [0-9]+ column [0-9]+");
  return std::regex_match(message, location);
}

TEST(JsonStrictParse, RefusesMalformedTextSayingWhereAndWhat) {
  struct Case {
    std::string text;
    const char* fault;     // part of the message that names the fault
    const char* location;  // how the message ends
  };
  // The column is the last byte read. "nul" fails at 3 after reading all three letters. "01" is
  // read as the value 0 followed by trailing content at column 2, since a JSON number takes no
  // leading zero.
  const Case cases[] = {
      {"", "unexpected end of input", " at line 1 column 0"},
      {"  \n ", "unexpected end of input", " at line 2 column 1"},
      {"x", "invalid literal", " at line 1 column 1"},
      {"nul", "invalid literal", " at line 1 column 3"},
      {"[1,2", "expected ']'", " at line 1 column 4"},
      {"[1,]", "unexpected ']'", " at line 1 column 4"},
      {R"({"a" 1})", "expected ':'", " at line 1 column 6"},
      {R"({"a":1,})", "expected string literal", " at line 1 column 8"},
      {"{'a':1}", "invalid literal", " at line 1 column 2"},
      {"01", "expected end of input", " at line 1 column 2"},
      {"1.", "expected digit after '.'", " at line 1 column 2"},
      {"1e400", "number overflow", " at line 1 column 5"},
      {R"("\ud800")", "surrogate", " at line 1 column 8"},
      {"\"a\nb\"", "control character U+000A", " at line 2 column 0"},
      // Trailing content after a complete value.
      {"1 2", "expected end of input", " at line 1 column 3"},
      {"{} x", "expected end of input", " at line 1 column 4"},
      {"[1]]", "expected end of input", " at line 1 column 4"},
      {"{}\n\n  {}", "expected end of input", " at line 3 column 3"},
      // A NUL byte is not the end of the text.
      {"[1]\0x"s, "unexpected NUL byte; expected end of input", " at line 1 column 4"},
      {"[1]\0"s, "unexpected NUL byte; expected end of input", " at line 1 column 4"},
      {"[1\0]"s, "unexpected NUL byte; expected ']'", " at line 1 column 3"},
      {"\"a\0\""s, "control character U+0000", " at line 1 column 3"},
      // Line and column in a multi-line text; columns count bytes.
      {"[\n  1,\n  tru]", "invalid literal", " at line 3 column 6"},
      {"{\n\"\xC3\xA9\": x}", "invalid literal", " at line 2 column 7"},
  };
  // Some texts hold NUL bytes, so the trace prints them escaped. No message may carry the
  // library's "json.exception" wording.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    auto parsed = parse_strict(c.text);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.error().find(c.fault), std::string::npos) << parsed.error();
    EXPECT_TRUE(parsed.error().ends_with(c.location)) << parsed.error();
    EXPECT_EQ(parsed.error().find("json.exception"), std::string::npos) << parsed.error();
  }
}

TEST(JsonStrictParse, RefusesInvalidUtf8WithoutEchoingIt) {
  const std::string cases[] = {
      "\"\xFF\"",                // never valid
      "\"ab\xC3\"",              // truncated sequence
      "\"\xC0\xAF\"",            // overlong
      "\"\xED\xA0\x80\"",        // encoded surrogate
      "\"\xF4\x90\x80\x80\"",    // above U+10FFFF
      "{\"k\xFE\":1}",           // in a key
      "[\"ok\", \"\xE2\x82\"]",  // after valid members
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    auto parsed = parse_strict(text);
    ASSERT_FALSE(parsed);
    EXPECT_TRUE(ends_with_location(parsed.error())) << parsed.error();
    // Messages must be pure ASCII, so no invalid byte and no partial sequence is copied into the
    // error.
    for (unsigned char byte : parsed.error()) ASSERT_LT(byte, 0x80) << parsed.error();
  }
  // Valid sequences of two and four bytes pass through unchanged.
  auto valid = parse_strict("\"\xC3\xA9\xF0\x9F\x98\x80\"");
  ASSERT_TRUE(valid) << valid.error();
  EXPECT_EQ(valid->get<std::string>(), "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(JsonStrictParse, EveryTruncationOfADocumentFailsWithAPosition) {
  const std::string text =
      R"({"cmd":"open","args":{"url":"https://a.test/?q=\"x\"","size":[800,600.5],"on":true,"n":null}})";
  ASSERT_TRUE(parse_strict(text));
  // Every proper prefix, from the empty text to one byte short, must fail; the full text passes
  // above.
  for (std::size_t length = 0; length < text.size(); ++length) {
    SCOPED_TRACE(text.substr(0, length));
    auto parsed = parse_strict(std::string_view(text).substr(0, length));
    ASSERT_FALSE(parsed);
    EXPECT_TRUE(ends_with_location(parsed.error())) << parsed.error();
  }
}

TEST(JsonStrictParse, NestingLimitCountsTheOutermostContainerAsLevelOne) {
  for (bool objects : {false, true}) {
    SCOPED_TRACE(objects ? "objects" : "arrays");
    EXPECT_TRUE(parse_strict(nested(127, objects)));
    auto too_deep = parse_strict(nested(128, objects));
    ASSERT_FALSE(too_deep);
    // The 128th opening bracket: arrays open one byte apart, objects five.
    const std::size_t column = objects ? 127 * 5 + 1 : 128;
    EXPECT_EQ(too_deep.error(), "recursion limit exceeded at line 1 column " + std::to_string(column));
  }

  ParseOptions two_levels;
  two_levels.max_depth = 2;
  // Depth counts containers open at once, not containers in total, so five siblings at level two
  // stay within 2.
  EXPECT_TRUE(parse_strict(R"([[], {"a": 1}, [2], {}, []])", two_levels)) << "siblings do not add up";
  EXPECT_FALSE(parse_strict(R"([{"a": []}])", two_levels));
  EXPECT_EQ(parse_strict("[\n [\n  [1]]]", two_levels).error(), "recursion limit exceeded at line 3 column 3");

  ParseOptions flat;
  flat.max_depth = 0;
  // With a limit of 0 even an empty array is too deep, while a scalar opens no level at all.
  EXPECT_TRUE(parse_strict(R"("scalars only")", flat));
  EXPECT_FALSE(parse_strict("[]", flat));
}

TEST(JsonStrictParse, DeepNestingDoesNotRecurseOnTheStack) {
  ParseOptions unlimited;
  unlimited.max_depth = std::numeric_limits<std::size_t>::max();
  for (bool objects : {false, true}) {
    // Three hundred thousand levels, far beyond the default, must parse once the limit is lifted,
    // for arrays and objects alike.
    auto parsed = parse_strict(nested(300'000, objects), unlimited);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->is_object(), objects);
  }
}

TEST(JsonStrictParse, KeepsRepeatedKeysInDocumentOrder) {
  ParseOptions options;
  // Only "cmd" must be unique, so the repeated "b" stays at the top, giving six top-level members.
  options.unique_top_level_keys = {"cmd"};
  auto parsed =
      parse_strict(R"({"b":1,"a":2,"b":3,"cmd":"x","inner":{"cmd":4,"cmd":5},"list":[{"cmd":6,"cmd":7}]})", options);
  ASSERT_TRUE(parsed) << parsed.error();

  const Members top = members(*parsed);
  ASSERT_EQ(top.size(), 6u);
  EXPECT_EQ(Members(top.begin(), top.begin() + 4), (Members{{"b", 1}, {"a", 2}, {"b", 3}, {"cmd", "x"}}));
  // Keys that must be unique at the top may repeat deeper down.
  EXPECT_EQ(top[4].first, "inner");
  EXPECT_EQ(members(top[4].second), (Members{{"cmd", 4}, {"cmd", 5}}));
  EXPECT_EQ(top[5].first, "list");
  EXPECT_EQ(members(top[5].second[0]), (Members{{"cmd", 6}, {"cmd", 7}}));
}

TEST(JsonStrictParse, RefusesARepeatedUniqueTopLevelKey) {
  ParseOptions options;
  options.unique_top_level_keys = {"cmd", "callback"};
  struct Case {
    const char* text;
    const char* error;
  };
  // Each column points at the closing quote of the repeated key. In the first case the second
  // "cmd" spans bytes 12 to 16. In the last case it ends at 14, before the trailing comma would
  // make the text malformed.
  const Case cases[] = {
      {R"({"cmd":"a","cmd":"b"})", "duplicate field `cmd` at line 1 column 16"},
      {R"({"callback":1,"cmd":"a","x":0,"callback":2})", "duplicate field `callback` at line 1 column 40"},
      {"{\n  \"cmd\": 1,\n  \"other\": 2,\n  \"cmd\": 3\n}", "duplicate field `cmd` at line 4 column 7"},
      // Reported when the second key is read, before the text goes wrong later.
      {R"({"cmd":1,"cmd":2,)", "duplicate field `cmd` at line 1 column 14"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_strict(c.text, options);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(), c.error);
  }
  // Repeats of keys outside the unique set stay allowed at the top.
  EXPECT_TRUE(parse_strict(R"({"cmd":1,"callback":2,"other":3,"other":4})", options));
  EXPECT_TRUE(parse_strict(R"([{"cmd":1,"cmd":2}])", options)) << "only the top-level object is checked";
}

TEST(JsonStrictParse, KeepsTheLibraryNumberKinds) {
  using Kind = Value::value_t;
  struct Case {
    const char* text;
    Kind kind;
    Value value;
  };
  // Integers above u64's range or below int64's become floating point instead of failing. Checking
  // the kind as well as the value is what tells each case's number type apart.
  const Case cases[] = {
      {"0", Kind::number_unsigned, std::uint64_t{0}},
      {"18446744073709551615", Kind::number_unsigned, std::numeric_limits<std::uint64_t>::max()},
      {"18446744073709551616", Kind::number_float, 18446744073709551616.0},
      {"-1", Kind::number_integer, std::int64_t{-1}},
      {"-9223372036854775808", Kind::number_integer, std::numeric_limits<std::int64_t>::min()},
      {"-9223372036854775809", Kind::number_float, -9223372036854775809.0},
      {"1.5", Kind::number_float, 1.5},
      {"1e2", Kind::number_float, 100.0},
      {"-0.0", Kind::number_float, -0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_strict(c.text);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->type(), c.kind);
    EXPECT_EQ(*parsed, c.value);
  }
}

TEST(JsonStrictParse, ParsesWhatTheLibraryParses) {
  const char* text =
      R"( {"s":"a\"b\\c\u00e9\ud83d\ude00","n":[1,-2,3.25,1e-7],"t":true,"f":false,"z":null,"e":{},"a":[]} )";
  auto parsed = parse_strict(text);
  ASSERT_TRUE(parsed) << parsed.error();
  // Comparing dumps as well as values also checks the serialized form, including member order.
  EXPECT_EQ(*parsed, Value::parse(text));
  EXPECT_EQ(parsed->dump(), Value::parse(text).dump());
}

TEST(JsonStrictParse, LocationOfEndCountsBytesOnTheLastLine) {
  struct Case {
    std::string_view text;
    const char* location;
  };
  // A trailing newline starts a new line at column 0. In the last case the two-byte character
  // counts as two columns: quote, two bytes, quote gives 4.
  const Case cases[] = {
      {"", " at line 1 column 0"},
      {"{}", " at line 1 column 2"},
      {"{\n}", " at line 2 column 1"},
      {"{}\n", " at line 2 column 0"},
      {"\n\n\"\xC3\xA9\"", " at line 3 column 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(location_of_end(c.text), c.location);
  }
}

}  // namespace
}  // namespace tolvane::json
