/*
 * Checks that resolve_window_address resolves an app page as a reference against the base URL,
 * keeps an absolute URL as given, falls back to the application scheme for a base that is not a
 * web address, and fails for a page that is no valid reference.
 */
#include "startup/window_address.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(WindowAddress, ResolvesAppPagesAndKeepsAbsoluteUrls) {
  struct Case {
    const char* base;
    WindowAddress address;
    const char* expected;
  };
  auto url = [](const char* text) { return WindowAddress(*Url::parse(text)); };
  // Relative-reference rules apply: from /chat/a, ../b climbs to /b, a query alone keeps the base
  // path, and a leading // keeps the base scheme with a new host. Only the exact page index.html
  // maps to the base itself, since x/index.html is appended.
  const Case cases[] = {
      // "index.html" is the base itself, with nothing appended.
      {"https://app.tolvane.com/", AppPage{"index.html"}, "https://app.tolvane.com/"},
      {"https://app.tolvane.com/chat/", AppPage{"index.html"}, "https://app.tolvane.com/chat/"},
      {"https://app.tolvane.com/", AppPage{"settings.html"}, "https://app.tolvane.com/settings.html"},
      {"https://app.tolvane.com/chat/", AppPage{"x/index.html"}, "https://app.tolvane.com/chat/x/index.html"},
      {"https://app.tolvane.com/chat/", AppPage{"/root.html"}, "https://app.tolvane.com/root.html"},
      {"https://app.tolvane.com/chat/a", AppPage{"../b"}, "https://app.tolvane.com/b"},
      {"https://app.tolvane.com/chat/", AppPage{"?tab=2"}, "https://app.tolvane.com/chat/?tab=2"},
      {"https://app.tolvane.com/", AppPage{"//cdn.example/p"}, "https://cdn.example/p"},
      {"https://app.tolvane.com/", url("https://other.example/page"), "https://other.example/page"},
      // A base that is not a web address falls back to the application's own scheme.
      {"bridge://elsewhere/", AppPage{"index.html"}, "bridge://localhost"},
      {"bridge://elsewhere/", AppPage{"about.html"}, "bridge://localhost/about.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    auto resolved = resolve_window_address(c.address, *Url::parse(c.base));
    ASSERT_TRUE(resolved) << resolved.error();
    EXPECT_EQ(resolved->text(), c.expected);
  }
}

TEST(WindowAddress, ReportsAnAppPageThatIsNotAReference) {
  // A page containing a space is expected to fail even against a valid web base.
  EXPECT_FALSE(resolve_window_address(AppPage{"a b"}, *Url::parse("https://app.tolvane.com/")));
}

}  // namespace
}  // namespace tolvane
