/*
 * Builds the Content-Security-Policy header for an HTML asset. The configured policy, text or map,
 * becomes an ordered DirectiveMap. apply_html_policy then swaps the nonce tokens in the page for
 * numbers from next_nonce and adds those nonces and the matching hashes to script-src and
 * style-src. write_policy joins the result back into header text. The page is changed in place, so
 * the returned header matches only the rewritten HTML.
 */
#include "webview/app_scheme/content_security_policy.h"

#include <algorithm>

namespace tolvane::app_scheme {
namespace {

constexpr std::string_view kSpaces = " \t\n\r\f\v";

std::string_view trim(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(kSpaces);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kSpaces) - begin + 1);
}

std::vector<std::string> split_at_spaces(std::string_view text) {
  std::vector<std::string> tokens;
  while (!text.empty()) {
    // Only the space character splits: runs of spaces give empty tokens, which are dropped, while
    // a tab inside a piece stays part of its token.
    const std::size_t space = text.find(' ');
    const std::string_view token = text.substr(0, space);
    if (!token.empty()) tokens.emplace_back(token);
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return tokens;
}

Directive* find(DirectiveMap& directives, std::string_view name) {
  const auto it = std::find_if(directives.begin(), directives.end(), [&](const Directive& d) { return d.name == name; });
  // The pointer points into the vector and is good only until the next insertion.
  return it == directives.end() ? nullptr : &*it;
}

bool may_modify(const AssetCspModificationSwitch& modification, std::string_view directive) {
  // A bool switch turns off every change when it is true; a list turns off only the directives it
  // names.
  if (const bool* off = std::get_if<bool>(&modification)) return !*off;
  const auto& kept = std::get<std::vector<std::string>>(modification);
  return std::find(kept.begin(), kept.end(), directive) == kept.end();
}

// Each token in the page gets its own nonce, left to right.
std::vector<std::uint64_t> replace_nonce_tokens(std::string& html, std::string_view token,
                                                const NonceSource& next_nonce) {
  std::vector<std::uint64_t> nonces;
  for (std::size_t at = html.find(token); at != std::string::npos; at = html.find(token, at)) {
    nonces.push_back(next_nonce());
    const std::string number = std::to_string(nonces.back());
    html.replace(at, token.size(), number);
    // Searching resumes after the inserted number: a token at 10 replaced by "42" resumes at 12.
    at += number.size();
  }
  return nonces;
}

void add_sources(DirectiveMap& directives, std::string_view name, const std::vector<std::uint64_t>& nonces,
                 const std::vector<CspHash>& hashes, CspHash::Kind kind) {
  const bool any_hash =
      std::any_of(hashes.begin(), hashes.end(), [&](const CspHash& hash) { return hash.kind == kind; });
  // With no nonce and no hash of this kind, the directive is left untouched, even when it is
  // missing.
  if (nonces.empty() && !any_hash) return;

  Directive* directive = find(directives, name);
  if (!directive) directive = &directives.emplace_back(Directive{std::string(name), {}});
  auto& sources = directive->sources;
  // 'self' is added only when absent; nonces and hashes are appended after the existing sources
  // without a duplicate check.
  if (std::find(sources.begin(), sources.end(), "'self'") == sources.end()) sources.emplace_back("'self'");
  for (std::uint64_t nonce : nonces) sources.push_back("'nonce-" + std::to_string(nonce) + "'");
  for (const CspHash& hash : hashes) {
    if (hash.kind == kind) sources.push_back(hash.source);
  }
}

}  // namespace

DirectiveMap to_directive_map(const ContentSecurityPolicy& policy) {
  DirectiveMap directives;
  if (const auto* map = std::get_if<std::map<std::string, std::vector<std::string>>>(&policy)) {
    // std::map iterates by name, so a map policy comes out sorted alphabetically.
    for (const auto& [name, sources] : *map) directives.push_back({name, sources});
    return directives;
  }
  std::string_view text = std::get<std::string>(policy);
  while (true) {
    const std::size_t semicolon = text.find(';');
    std::vector<std::string> tokens = split_at_spaces(trim(text.substr(0, semicolon)));
    // For "script-src a; script-src b" the second piece is dropped, leaving script-src a.
    if (!tokens.empty() && !find(directives, tokens.front())) {
      Directive directive{std::move(tokens.front()), {}};
      directive.sources.assign(std::make_move_iterator(tokens.begin() + 1), std::make_move_iterator(tokens.end()));
      directives.push_back(std::move(directive));
    }
    if (semicolon == std::string_view::npos) break;
    text.remove_prefix(semicolon + 1);
  }
  return directives;
}

std::string write_policy(const DirectiveMap& directives) {
  std::string text;
  for (const Directive& directive : directives) {
    if (!text.empty()) text += "; ";
    text += directive.name;
    for (const std::string& source : directive.sources) {
      text += ' ';
      text += source;
    }
  }
  return text;
}

std::vector<CspHash> csp_hashes_for(const AssetTable& table, std::string_view key) {
  std::vector<CspHash> hashes = table.global_csp_hashes;
  if (const auto own = table.html_csp_hashes.find(std::string(key)); own != table.html_csp_hashes.end()) {
    hashes.insert(hashes.end(), own->second.begin(), own->second.end());
  }
  return hashes;
}

std::string apply_html_policy(std::string& html, const ContentSecurityPolicy& policy,
                              const AssetCspModificationSwitch& modification, const std::vector<CspHash>& hashes,
                              const NonceSource& next_nonce) {
  DirectiveMap directives = to_directive_map(policy);
  // If script-src may not change, its tokens stay in the page as literal text.
  if (may_modify(modification, "script-src")) {
    // Script tokens take their nonces first: on an empty policy, with one script and one style
    // token and a source yielding 7 then 8, the header is "script-src 'self' 'nonce-7'; style-src
    // 'self' 'nonce-8'".
    const auto nonces = replace_nonce_tokens(html, kScriptNonceToken, next_nonce);
    add_sources(directives, "script-src", nonces, hashes, CspHash::Kind::script);
  }
  if (may_modify(modification, "style-src")) {
    const auto nonces = replace_nonce_tokens(html, kStyleNonceToken, next_nonce);
    add_sources(directives, "style-src", nonces, hashes, CspHash::Kind::style);
  }
  return write_policy(directives);
}

}  // namespace tolvane::app_scheme
