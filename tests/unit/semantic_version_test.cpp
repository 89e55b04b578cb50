/*
 * Checks SemanticVersion::parse against valid forms, each of which must also write back to the
 * same text, and against invalid forms, whose error must contain the input.
 */
#include "settings/semantic_version.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

struct ValidCase {
  const char* text;
  std::uint64_t major, minor, patch;
  std::vector<std::string> pre_release, build;
};

TEST(SemanticVersion, ParsesValidFormsAndWritesThemBack) {
  // Numeric core parts and numeric pre-release identifiers may not have leading zeros, but build
  // identifiers such as 007 and alphanumeric ones such as 0a-x may. A core part can be as large as
  // the largest 64-bit value.
  const ValidCase cases[] = {
      {"8.31.0", 8, 31, 0, {}, {}},
      {"0.0.0", 0, 0, 0, {}, {}},
      {"1.2.3-alpha", 1, 2, 3, {"alpha"}, {}},
      {"1.2.3-alpha.1.0a-x", 1, 2, 3, {"alpha", "1", "0a-x"}, {}},
      {"1.2.3+build.007", 1, 2, 3, {}, {"build", "007"}},
      {"1.2.3-rc.1+exp.sha.5114f85", 1, 2, 3, {"rc", "1"}, {"exp", "sha", "5114f85"}},
      {"1.0.0-x-y-z.--", 1, 0, 0, {"x-y-z", "--"}, {}},
      {"18446744073709551615.0.0", 18446744073709551615ull, 0, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto version = SemanticVersion::parse(c.text);
    ASSERT_TRUE(version) << version.error();
    EXPECT_EQ(version->major, c.major);
    EXPECT_EQ(version->minor, c.minor);
    EXPECT_EQ(version->patch, c.patch);
    EXPECT_EQ(version->pre_release, c.pre_release);
    EXPECT_EQ(version->build, c.build);
    EXPECT_EQ(version->to_string(), c.text);
  }
}

TEST(SemanticVersion, RefusesInvalidForms) {
  // Refused: missing or extra core parts, leading zeros, a v prefix, empty identifiers, _ or
  // non-ASCII characters, surrounding spaces, and a major part one past the 64-bit maximum.
  const char* cases[] = {
      "",          "8",           "8.31",      "8.31.0.1",  "08.31.0",     "8.031.0",  "8.31.00",
      "v8.31.0",   "8.31.0-",     "8.31.0+",   "8.31.0-a..b", "8.31.0-01", "8.31.0+a..b", "8.31.0-a_b",
      "8.31.0+é",  " 8.31.0",     "8.31.0 ",   "-1.0.0",    "8.31.x",      "18446744073709551616.0.0",
  };
  for (const char* text : cases) {
    auto version = SemanticVersion::parse(text);
    EXPECT_FALSE(version) << '"' << text << "\" parsed as " << version->to_string();
    if (!version) {
      EXPECT_NE(version.error().find(text), std::string::npos) << version.error();
    }
  }
}

}  // namespace
}  // namespace tolvane
