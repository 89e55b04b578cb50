/*
 * Wraps ICU's RegexPattern. compile converts the UTF-8 pattern and keeps both the source text and
 * the compiled form. Each match builds its own matcher over the converted text.
 */
#include "settings/compiled_pattern.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "base/utf8.h"

namespace tolvane {

Result<CompiledPattern> CompiledPattern::compile(std::string_view pattern) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  icu::UnicodeString source = icu::UnicodeString::fromUTF8(
      icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
  std::shared_ptr<const icu::RegexPattern> compiled(icu::RegexPattern::compile(source, 0, where, status));
  // A failing status and a null pattern both count as errors. The message gives ICU's error name
  // and the offset it put in UParseError.
  if (U_FAILURE(status) || !compiled)
    return unexpected("invalid regular expression \"" + std::string(pattern) + "\": " + u_errorName(status) +
                      " at offset " + std::to_string(where.offset));
  CompiledPattern result;
  result.source_ = std::string(pattern);
  result.pattern_ = std::move(compiled);
  return result;
}

bool CompiledPattern::matches_at_start(std::string_view utf8) const {
  // A text too long for int32_t, or one that is not valid UTF-8, is reported as no match before
  // ICU sees it.
  if (utf8.size() > INT32_MAX || !is_valid_utf8(utf8)) return false;
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  std::unique_ptr<icu::RegexMatcher> matcher(pattern_->matcher(text, status));
  if (U_FAILURE(status)) return false;
  // lookingAt anchors at the start but not the end. A matcher error counts as no match.
  bool matched = matcher->lookingAt(status);
  return U_SUCCESS(status) && matched;
}

}  // namespace tolvane
