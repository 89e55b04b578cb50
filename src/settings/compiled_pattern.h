#pragma once
// A regular expression compiled once with ICU, so classes such as \w are
// Unicode-aware. The compiled pattern is immutable; matching creates its own
// matcher, so one pattern may be used from several threads at once.

#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

#include "base/result.h"

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace tolvane {

class CompiledPattern {
 public:
  static Result<CompiledPattern> compile(std::string_view pattern);

  const std::string& source() const { return source_; }

  // True when the pattern matches a prefix of the UTF-8 text (searched from
  // the start, no end anchor). Invalid UTF-8 never matches.
  bool matches_at_start(std::string_view utf8) const;

 private:
  std::string source_;
  std::shared_ptr<const icu::RegexPattern> pattern_;
};

}  // namespace tolvane
