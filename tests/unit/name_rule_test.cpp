/*
 * Checks follows_name_rule: letters and numerals of any script plus -, /, : and _ pass, as does
 * the empty label, while spaces, other punctuation, emoji, invalid UTF-8 and an embedded NUL fail.
 */
#include "settings/name_rule.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(NameRule, AcceptsUnicodeAlphanumericsAndFourMarks) {
  for (const char* label : {"main", "Main2", "a-b/c:d_e", "主窗口", "Ωmega", "ß", "٣", "Ⅻ", "½", "-/:_", ""})
    EXPECT_TRUE(follows_name_rule(label)) << label;
}

TEST(NameRule, RefusesEverythingElse) {
  const std::string cases[] = {"main window", "main.html", "a+b", "tab\t", "emoji😀", "quote\"", "\\",
                               "a,b",         "x@y",       "é\xff", std::string("nul\0", 4)};
  for (const auto& label : cases) EXPECT_FALSE(follows_name_rule(label)) << label;
}

}  // namespace
}  // namespace tolvane
