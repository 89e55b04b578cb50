#pragma once
// The refusal of a module command this system does not offer the page.

#include <string>
#include <string_view>

namespace tolvane::modules {

inline constexpr std::string_view kPolicyDocumentation = "https://docs.tolvane.com/desktop/page-api#policy";

// "'<label>' not in the allowlist (<documentation link>)"
inline std::string policy_refusal(std::string_view label) {
  return "'" + std::string(label) + "' not in the allowlist (" + std::string(kPolicyDocumentation) + ")";
}

}  // namespace tolvane::modules
