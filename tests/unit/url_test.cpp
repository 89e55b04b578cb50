/*
 * Checks that Url::parse accepts only absolute URLs and gives them back in normalized text with
 * host, port and path reported apart, and that is_web holds for the http and https addresses tried
 * but not for bridge or file ones.
 */
#include "settings/url.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(Url, ParsesToNormalizedText) {
  struct Case {
    const char* text;
    const char* normalized;
    const char* host;
    std::optional<std::uint16_t> port;
    const char* path;
  };
  const Case cases[] = {
      {"https://app.tolvane.com/", "https://app.tolvane.com/", "app.tolvane.com", {}, "/"},
      {"HTTPS://App.Tolvane.COM", "https://app.tolvane.com/", "app.tolvane.com", {}, "/"},
      {"https://app.tolvane.com:443/a/./b/../c?q=1#f", "https://app.tolvane.com/a/c?q=1#f", "app.tolvane.com", {},
       "/a/c"},
      {"http://127.0.0.1:8080/x/", "http://127.0.0.1:8080/x/", "127.0.0.1", 8080, "/x/"},
      {"http://[::1]:80/", "http://[::1]/", "::1", {}, "/"},
      {"bridge://localhost", "bridge://localhost", "localhost", {}, ""},
      {"bridge://localhost/", "bridge://localhost/", "localhost", {}, "/"},
      {"file:///tmp/x", "file:///tmp/x", "", {}, "/tmp/x"},
      {"mailto:someone@example.com", "mailto:someone@example.com", "", {}, "someone@example.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = Url::parse(c.text);
    ASSERT_TRUE(url) << url.error();
    EXPECT_EQ(url->text(), c.normalized);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->path(), c.path);
  }
}

TEST(Url, RefusesWhatIsNotAnAbsoluteUrl) {
  // Each is refused: empty or relative text, a scheme-relative reference, an empty host, a space
  // in the host, a port above 65535 and a port with a non-digit.
  for (const char* text : {"", "index.html", "/path", "//host/path", "https://", "https:///x", "http://a b/",
                           "https://host:99999/", "https://host:12a/"}) {
    EXPECT_FALSE(Url::parse(text)) << text;
  }
}

TEST(Url, TellsWebAddressesApart) {
  EXPECT_TRUE(Url::parse("https://a.example/")->is_web());
  EXPECT_TRUE(Url::parse("http://127.0.0.1:1/")->is_web());
  EXPECT_FALSE(Url::parse("bridge://localhost")->is_web());
  EXPECT_FALSE(Url::parse("file:///tmp/x")->is_web());
}

}  // namespace
}  // namespace tolvane
