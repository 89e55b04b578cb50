/*
 * Decides which pages may use the bridge. is_local compares a page's origin with the app's.
 * RemoteAccess::find scans its rules, under a mutex, for the first rule naming both the window
 * label and the page's domain. A page that finds no rule gets a refusal text built by
 * scope_refusal or find itself.
 */
#include "bridge/page_origin.h"

#include <arpa/inet.h>

#include <algorithm>

namespace tolvane::bridge {
namespace {

constexpr std::string_view kScopeLinks =
    "https://docs.tolvane.com/desktop/page-api#remote-pages and https://docs.tolvane.com/desktop/security#scopes";

// An address whose host is an IP address has no domain name.
std::optional<std::string> domain_of(const Url& url) {
  const std::string& host = url.host();
  // An empty host has no domain, and neither does a host holding a colon, taken as an IPv6
  // literal.
  if (host.empty() || host.find(':') != std::string::npos) return std::nullopt;
  in_addr ipv4{};
  // A dotted IPv4 host parses here, so it gets no domain.
  if (inet_pton(AF_INET, host.c_str(), &ipv4) == 1) return std::nullopt;
  return host;
}

}  // namespace

bool is_local(const Url& app_address, const Url& page) {
  return app_address.scheme() == page.scheme() && app_address.host() == page.host() &&
         app_address.port() == page.port();
}

std::string scope_refusal(std::string_view label, std::string_view address) {
  return "Scope not defined for window `" + std::string(label) + "` and URL `" + std::string(address) + "`. See " +
         std::string(kScopeLinks);
}

RemoteAccess::Lookup RemoteAccess::find(std::string_view label, std::string_view address,
                                        const std::optional<Url>& page) const {
  // Without a parsed page there is no domain, so no rule can match on its domain.
  const std::optional<std::string> domain = page ? domain_of(*page) : std::nullopt;
  bool window_matched = false, domain_matched = false;
  std::lock_guard lock(mutex_);
  for (const auto& rule : rules_) {
    bool window = std::find(rule.windows.begin(), rule.windows.end(), label) != rule.windows.end();
    // A rule without a scheme matches any scheme; the domain must equal the host exactly, so
    // `a.example.com` does not match a rule for `example.com`.
    bool in_domain = page && (!rule.scheme || *rule.scheme == page->scheme()) && domain && *domain == rule.domain;
    // Rules are tried in order and the first full match wins, with an empty refusal.
    if (window && in_domain) return {rule, {}};
    window_matched |= window;
    domain_matched |= in_domain;
  }
  // The window test comes first, so if one rule named the window and a different rule the domain,
  // the refusal names only the URL.
  if (window_matched)
    return {std::nullopt, "Scope not defined for URL `" + std::string(address) + "`. See " + std::string(kScopeLinks)};
  if (domain_matched)
    return {std::nullopt, "Scope not defined for window `" + std::string(label) + "`. See " + std::string(kScopeLinks)};
  return {std::nullopt, scope_refusal(label, address)};
}

}  // namespace tolvane::bridge
