/*
 * Tests the typed reader helpers, which turn parsed values into checked C++ values and produce the
 * error texts the bridge replies with. found_text describes a value, and invalid_type,
 * invalid_value, missing_field, duplicate_field and unknown_variant fill fixed templates with it.
 * read_u64, read_u32, read_string and read_bool each check one value, and an optional expectation
 * text replaces the default one. read_object walks an object's members in document order against a
 * table of fields, read_tag turns a tag member into a variant index, and find_member looks up one
 * member. Inputs come from parse_strict, so objects may hold repeated keys.
 */
#include "bridge/json/typed_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/json/strict_parse.h"

namespace tolvane::json {
namespace {

// On a parse failure this records a test failure and returns null, so the remaining cases still
// run.
Value parsed(std::string_view text) {
  auto value = parse_strict(text);
  EXPECT_TRUE(value) << text << ": " << value.error();
  return value ? *value : Value();
}

TEST(JsonTypedReader, FoundTextNamesEachKindOfValue) {
  struct Case {
    Value value;
    const char* text;
  };
  // Integers print in backticks whether held signed or unsigned. Floats print as the shortest text
  // that reads back the same and keep ".0" when integral, so 2.0 stays distinct from the integer
  // 2. Strings print quoted as stored, without escaping again.
  const Case cases[] = {
      {parsed("null"), "null"},
      {parsed("true"), "boolean `true`"},
      {parsed("false"), "boolean `false`"},
      {parsed("42"), "integer `42`"},
      {parsed("-7"), "integer `-7`"},
      {parsed("18446744073709551615"), "integer `18446744073709551615`"},
      {parsed("-9223372036854775808"), "integer `-9223372036854775808`"},
      {Value(5), "integer `5`"},  // held as signed
      {parsed("1.5"), "floating point `1.5`"},
      {parsed("2.0"), "floating point `2.0`"},
      {parsed("-0.0"), "floating point `-0.0`"},
      {parsed("1e300"), "floating point `1e300`"},
      {parsed("1.0e-7"), "floating point `1e-7`"},
      {parsed("-2.5E-10"), "floating point `-2.5e-10`"},
      {parsed("0.0001"), "floating point `0.0001`"},
      {parsed("100000"), "integer `100000`"},
      {parsed("100000.0"), "floating point `100000.0`"},
      {parsed("123456789012345.6"), "floating point `123456789012345.6`"},
      {parsed("1e15"), "floating point `1e15`"},
      {parsed("18446744073709551616"), "floating point `1.8446744073709552e19`"},
      {parsed("1.7976931348623157e308"), "floating point `1.7976931348623157e308`"},
      {parsed("5e-324"), "floating point `5e-324`"},
      {Value(0.1 + 0.2), "floating point `0.30000000000000004`"},  // shortest text that reads back the same
      {parsed(R"("x")"), R"(string "x")"},
      {parsed(R"("")"), R"(string "")"},
      {parsed(R"("say \"hi\"\n\u00e9")"), "string \"say \"hi\"\n\xC3\xA9\""},  // as is, not escaped again
      {parsed("[1]"), "sequence"},
      {parsed("{}"), "map"},
  };
  // Across these cases the notation switches by size: 0.0001 and 123456789012345.6 stay plain,
  // while 1e-7, 1e15 and larger use exponent form with a lowercase e and no plus sign.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(found_text(c.value), c.text);
  }
}

TEST(JsonTypedReader, ErrorTemplates) {
  EXPECT_EQ(invalid_type(parsed("[]"), "a string"), "invalid type: sequence, expected a string");
  EXPECT_EQ(invalid_value(parsed("-3"), "u64"), "invalid value: integer `-3`, expected u64");
  EXPECT_EQ(missing_field("cmd"), "missing field `cmd`");
  EXPECT_EQ(duplicate_field("callback"), "duplicate field `callback`");

  const std::string_view names[] = {"open", "close", "focus", "blur"};
  const std::span<const std::string_view> all(names);
  // The wording follows the count: none gives "there are no variants", one names it, two are
  // joined with "or", and three or more take "one of" with commas.
  EXPECT_EQ(unknown_variant("x", all.first(0)), "unknown variant `x`, there are no variants");
  EXPECT_EQ(unknown_variant("x", all.first(1)), "unknown variant `x`, expected `open`");
  EXPECT_EQ(unknown_variant("x", all.first(2)), "unknown variant `x`, expected `open` or `close`");
  EXPECT_EQ(unknown_variant("x", all.first(3)), "unknown variant `x`, expected one of `open`, `close`, `focus`");
  EXPECT_EQ(unknown_variant("", all), "unknown variant ``, expected one of `open`, `close`, `focus`, `blur`");
}

TEST(JsonTypedReader, ReadsUnsignedIntegersWithinTheirRange) {
  // What each reader gives: a number, or the error text.
  using Outcome = std::variant<std::uint64_t, std::string>;
  struct Case {
    Value value;
    Outcome u64;
    Outcome u32;
  };
  // Readers judge the value, not the stored kind, so a signed 7 is accepted. Any floating value,
  // even 1.0, is a type fault, while 4294967296 read as u32 is a value fault because it is an
  // integer out of range.
  const Case cases[] = {
      {parsed("0"), 0u, 0u},
      {Value(7), 7u, 7u},  // signed but not negative
      {parsed("4294967295"), 4294967295u, 4294967295u},
      {parsed("4294967296"), 4294967296u, "invalid value: integer `4294967296`, expected u32"},
      {parsed("18446744073709551615"), 18446744073709551615u,
       "invalid value: integer `18446744073709551615`, expected u32"},
      {parsed("-1"), "invalid value: integer `-1`, expected u64", "invalid value: integer `-1`, expected u32"},
      {parsed("1.5"), "invalid type: floating point `1.5`, expected u64",
       "invalid type: floating point `1.5`, expected u32"},
      {parsed("1.0"), "invalid type: floating point `1.0`, expected u64",
       "invalid type: floating point `1.0`, expected u32"},
      {parsed("18446744073709551616"), "invalid type: floating point `1.8446744073709552e19`, expected u64",
       "invalid type: floating point `1.8446744073709552e19`, expected u32"},
      {parsed(R"("1")"), R"(invalid type: string "1", expected u64)", R"(invalid type: string "1", expected u32)"},
      {parsed("null"), "invalid type: null, expected u64", "invalid type: null, expected u32"},
      {parsed("true"), "invalid type: boolean `true`, expected u64", "invalid type: boolean `true`, expected u32"},
  };
  // Folds each Result into one variant, so number and error cases compare with a single EXPECT_EQ.
  auto outcome = [](const auto& result) -> Outcome {
    if (result) return std::uint64_t{*result};
    return result.error();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(outcome(read_u64(c.value)), c.u64);
    EXPECT_EQ(outcome(read_u32(c.value)), c.u32);
  }
  // The optional text replaces only the "expected" part; the found part is unchanged.
  EXPECT_EQ(read_u32(parsed("-1"), "a window id").error(), "invalid value: integer `-1`, expected a window id");
  EXPECT_EQ(read_u64(parsed("[]"), "a callback id").error(), "invalid type: sequence, expected a callback id");
}

TEST(JsonTypedReader, ReadsStringsAndBooleans) {
  auto text = read_string(parsed(R"("a\u0000b")"));
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, std::string("a\0b", 3));
  EXPECT_EQ(read_string(parsed("1")).error(), "invalid type: integer `1`, expected a string");
  EXPECT_EQ(read_string(parsed("null"), "a borrowed string").error(), "invalid type: null, expected a borrowed string");

  auto flag = read_bool(parsed("false"));
  ASSERT_TRUE(flag) << flag.error();
  EXPECT_FALSE(*flag);
  EXPECT_TRUE(*read_bool(parsed("true")));
  EXPECT_EQ(read_bool(parsed(R"("true")")).error(), R"(invalid type: string "true", expected a boolean)");
  EXPECT_EQ(read_bool(parsed("0"), "a flag").error(), "invalid type: integer `0`, expected a flag");
}

// Reads {"name": string (required), "width": u32, "visible": bool (required)}
// and records which members its fields were called with.
struct WindowReader {
  // Names of the fields whose handlers ran, in order, so tests can see which members were read and
  // where the walk stopped.
  std::vector<std::string> calls;
  std::optional<std::string> name;

  // Each Field is a name, whether it is required, and a handler run on the member's value; a
  // handler's error becomes read_object's error.
  Result<void> read(const Value& value) {
    const Field fields[] = {
        {"name", true,
         [&](const Value& v) -> Result<void> {
           calls.push_back("name");
           auto text = read_string(v);
           if (!text) return unexpected(text.error());
           name = *text;
           return {};
         }},
        {"width", false,
         [&](const Value& v) -> Result<void> {
           calls.push_back("width");
           auto width = read_u32(v);
           // The width is only range-checked and then dropped; the reader keeps just the name.
           if (!width) return unexpected(width.error());
           return {};
         }},
        {"visible", true,
         [&](const Value& v) -> Result<void> {
           calls.push_back("visible");
           auto visible = read_bool(v);
           if (!visible) return unexpected(visible.error());
           return {};
         }},
    };
    // "struct Window" is the expectation text used when the value is not an object.
    return read_object(value, fields, "struct Window");
  }
};

TEST(JsonTypedReader, ReadObjectReportsTheFirstFaultInDocumentOrder) {
  struct Case {
    const char* text;
    const char* error;  // nullptr: reads
    std::vector<std::string> calls;
  };
  // Unknown members such as "other" and "x" are skipped without a call, even when repeated. A
  // known member is refused as a duplicate on its second appearance, before its handler runs
  // again. Required fields are reported missing only after the walk; with both absent, name, first
  // in the table, is reported.
  const Case cases[] = {
      {R"({"visible":true,"other":[1],"name":"main"})", nullptr, {"visible", "name"}},
      {R"({"name":"main","width":800,"visible":false})", nullptr, {"name", "width", "visible"}},
      {R"({"x":1,"x":2,"name":"a","visible":true,"x":3})", nullptr, {"name", "visible"}},  // others skipped
      {R"([])", "invalid type: sequence, expected struct Window", {}},
      {R"("main")", R"(invalid type: string "main", expected struct Window)", {}},
      {R"({})", "missing field `name`", {}},
      {R"({"visible":true})", "missing field `name`", {"visible"}},
      {R"({"name":"main"})", "missing field `visible`", {"name"}},
      {R"({"name":"a","name":"b","visible":true})", "duplicate field `name`", {"name"}},
      {R"({"name":"a","visible":true,"width":1,"width":2})", "duplicate field `width`", {"name", "visible", "width"}},
      // A member that fails to read stops the walk before a later repeat, a
      // missing field, or a later member.
      {R"({"name":1,"name":"b","visible":true})", "invalid type: integer `1`, expected a string", {"name"}},
      {R"({"width":-1})", "invalid value: integer `-1`, expected u32", {"width"}},
      {R"({"visible":"yes","name":5})", R"(invalid type: string "yes", expected a boolean)", {"visible"}},
      // A repeat is refused before it is read again.
      {R"({"visible":true,"visible":"no","name":"a"})", "duplicate field `visible`", {"visible"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WindowReader reader;
    auto read = reader.read(parsed(c.text));
    if (c.error == nullptr) {
      EXPECT_TRUE(read) << read.error();
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), c.error);
    }
    // The call list is checked on failure too, to show how far the walk got.
    EXPECT_EQ(reader.calls, c.calls);
  }
}

TEST(JsonTypedReader, ReadTagFindsTheVariantIndex) {
  const std::string_view names[] = {"open", "close", "focus"};
  struct Case {
    const char* text;
    std::variant<std::size_t, std::string> outcome;
  };
  // The first tag is judged fully before any repeat counts. A null or unknown first value is
  // reported as such, and a repeat is a duplicate fault only when the first tag was valid. Only
  // top-level members count, so the nested "type" is ignored, and names match exactly.
  const Case cases[] = {
      {R"({"type":"open"})", std::size_t{0}},
      {R"({"a":1,"type":"focus","b":{"type":"open"}})", std::size_t{2}},
      {R"({"a":1})", "missing field `type`"},
      {R"({"Type":"open"})", "missing field `type`"},
      {R"({"type":"open","type":"open"})", "duplicate field `type`"},
      {R"({"type":"close","type":5})", "duplicate field `type`"},
      {R"({"type":7})", "invalid type: integer `7`, expected variant identifier"},
      {R"({"type":null,"type":"open"})", "invalid type: null, expected variant identifier"},
      {R"({"type":"Open"})", "unknown variant `Open`, expected one of `open`, `close`, `focus`"},
      {R"({"type":"open "})", "unknown variant `open `, expected one of `open`, `close`, `focus`"},
      {R"({"type":"nope","type":"open"})", "unknown variant `nope`, expected one of `open`, `close`, `focus`"},
      {R"(["open"])", "invalid type: sequence, expected internally tagged enum Event"},
      {R"("open")", R"(invalid type: string "open", expected internally tagged enum Event)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto tag = read_tag(parsed(c.text), "type", names, "internally tagged enum Event");
    if (const auto* index = std::get_if<std::size_t>(&c.outcome)) {
      ASSERT_TRUE(tag) << tag.error();
      EXPECT_EQ(*tag, *index);
    } else {
      ASSERT_FALSE(tag);
      EXPECT_EQ(tag.error(), std::get<std::string>(c.outcome));
    }
  }
  // With an empty name list every tag is unknown, and the text says there are no variants.
  EXPECT_EQ(read_tag(parsed(R"({"type":"x"})"), "type", {}, "a map").error(),
            "unknown variant `x`, there are no variants");
}

TEST(JsonTypedReader, FindMemberTakesTheLastRepeat) {
  // With repeats the last value wins, so "a" gives 3, not 1. Nested members, other spellings and
  // non-object values all give nullptr.
  const Value object = parsed(R"({"a":1,"b":2,"a":3,"c":{"a":4}})");
  const Value* a = find_member(object, "a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(*a, 3);
  ASSERT_NE(find_member(object, "b"), nullptr);
  EXPECT_EQ(*find_member(object, "b"), 2);
  EXPECT_EQ(find_member(object, "d"), nullptr);
  EXPECT_EQ(find_member(object, "A"), nullptr);
  EXPECT_EQ(find_member(parsed(R"([{"a":1}])"), "a"), nullptr);
  EXPECT_EQ(find_member(parsed(R"("a")"), "a"), nullptr);
}

}  // namespace
}  // namespace tolvane::json
