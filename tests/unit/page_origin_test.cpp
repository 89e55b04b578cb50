/*
 * Checks is_local, which treats a page as the app's own only when scheme, host and port match.
 * Also checks RemoteAccess::find, which returns the first rule naming both the window label and
 * the URL's domain, or else a refusal saying whether the window, the URL or both lacked a rule.
 */
#include "bridge/page_origin.h"

#include <gtest/gtest.h>

namespace tolvane::bridge {
namespace {

TEST(PageOrigin, LocalMeansSameSchemeHostAndPort) {
  const Url app = *Url::parse("https://app.tolvane.com/");
  // Host case, an explicit default port, user info, path, query and fragment do not matter; a
  // subdomain, a parent domain, another scheme or another port does.
  const std::pair<const char*, bool> cases[] = {
      {"https://app.tolvane.com/", true},
      {"https://app.tolvane.com/other/path?q=1#f", true},
      {"https://APP.tolvane.com:443/", true},
      {"https://user:pw@app.tolvane.com/", true},
      {"http://app.tolvane.com/", false},
      {"https://app.tolvane.com:8443/", false},
      {"https://tolvane.com/", false},
      {"https://evil.app.tolvane.com/", false},
      {"https://1.2.3.4/", false},
      {"bridge://localhost/", false},
  };
  for (auto [page, local] : cases) EXPECT_EQ(is_local(app, *Url::parse(page)), local) << page;

  const Url loopback = *Url::parse("http://127.0.0.1:5173/");
  EXPECT_TRUE(is_local(loopback, *Url::parse("http://127.0.0.1:5173/x")));
  EXPECT_FALSE(is_local(loopback, *Url::parse("http://127.0.0.1:5174/")));
  // Hosts are compared as written, so localhost does not count as 127.0.0.1.
  EXPECT_FALSE(is_local(loopback, *Url::parse("http://localhost:5173/")));
}

TEST(RemoteAccess, FindsTheFirstRuleForWindowAndDomainOrNarrowsTheRefusal) {
  // A rule's first field limits the scheme, with nullopt accepting any, and its third field lists
  // the windows it covers.
  RemoteAccessRule docs{"https", "docs.example", {"main"}, {"search"}, false};
  RemoteAccessRule any_scheme{std::nullopt, "cdn.example", {"main", "aux"}, {}, true};
  RemoteAccessRule other_window{std::nullopt, "ip.example", {"aux"}, {}, true};
  RemoteAccess access({docs, any_scheme, other_window});
  auto find = [&](const char* label, const char* address) {
    return access.find(label, address, *Url::parse(address));
  };
  const std::string links =
      ". See https://docs.tolvane.com/desktop/page-api#remote-pages and https://docs.tolvane.com/desktop/security#scopes";

  EXPECT_EQ(find("main", "https://docs.example/a").rule->domain, "docs.example");
  // aux appears in two rules; cdn.example picks the one with any scheme, so http passes.
  EXPECT_EQ(find("aux", "http://cdn.example/").rule->domain, "cdn.example");

  // A window some rule names, a domain none does: the URL is what is missing.
  EXPECT_EQ(find("main", "http://docs.example/").refusal, "Scope not defined for URL `http://docs.example/`" + links);
  EXPECT_EQ(find("main", "https://1.2.3.4/").refusal, "Scope not defined for URL `https://1.2.3.4/`" + links);
  // A domain some rule names, a window none does.
  EXPECT_EQ(find("other", "https://docs.example/").refusal,
            "Scope not defined for window `other`" + links);
  // Neither.
  auto neither = find("other", "https://nowhere.example/");
  EXPECT_FALSE(neither.rule);
  EXPECT_EQ(neither.refusal, "Scope not defined for window `other` and URL `https://nowhere.example/`" + links);

  RemoteAccess empty({});
  EXPECT_EQ(empty.find("main", "https://docs.example/", Url::parse("https://docs.example/").value()).refusal,
            scope_refusal("main", "https://docs.example/"));
}

}  // namespace
}  // namespace tolvane::bridge
