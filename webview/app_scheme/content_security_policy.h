#pragma once
// The content security policy an HTML asset is served with: the configured
// policy plus a fresh nonce for each nonce token in the page and the hashes
// of its inline scripts and styles.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/app_settings.h"

namespace tolvane::app_scheme {

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};
// In the order of the policy text; each name once.
using DirectiveMap = std::vector<Directive>;

// A policy text split at ";" and then at spaces, or the configured map as it
// is. Empty pieces are skipped; a repeated directive keeps its first sources,
// as browsers do.
DirectiveMap to_directive_map(const ContentSecurityPolicy& policy);

// "name source source; name source".
std::string write_policy(const DirectiveMap& directives);

// Global hashes, then those of the asset with this key.
std::vector<CspHash> csp_hashes_for(const AssetTable& table, std::string_view key);

inline constexpr std::string_view kScriptNonceToken = "__BRIDGE_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNonceToken = "__BRIDGE_STYLE_NONCE__";

using NonceSource = std::function<std::uint64_t()>;

// Replaces the nonce tokens in the page (where the switch allows changing
// script-src or style-src) and returns the header value of the policy with
// those nonces and the hashes added.
std::string apply_html_policy(std::string& html, const ContentSecurityPolicy& policy,
                              const AssetCspModificationSwitch& modification, const std::vector<CspHash>& hashes,
                              const NonceSource& next_nonce);

}  // namespace tolvane::app_scheme
