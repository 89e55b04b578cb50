#pragma once
// Semantic Versioning 2.0.0: MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD].

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tolvane {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers
  std::vector<std::string> build;        // dot-separated identifiers

  static Result<SemanticVersion> parse(std::string_view text);

  // The canonical text: parts joined back exactly as the grammar writes them.
  std::string to_string() const;

  bool operator==(const SemanticVersion&) const = default;
};

}  // namespace tolvane
