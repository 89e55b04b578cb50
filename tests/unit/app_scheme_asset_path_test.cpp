/*
 * Checks how a request URL becomes an asset path and a table key. Only bridge URLs on the host
 * exactly "localhost" yield their own path. Every other URL, and an empty path, yields
 * "index.html". The query and fragment are dropped, one trailing "/" is cut, percent escapes are
 * decoded, and bytes that are not valid UTF-8 are replaced.
 */
#include "webview/app_scheme/asset_path.h"

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace tolvane::app_scheme {
namespace {

// The replacement sequence that utf8_lossy emits once for each bad UTF-8 subpart, built by
// concatenation in the cases below.
const std::string kReplacement = "\xEF\xBF\xBD";

struct PathCase {
  std::string url;
  std::string path;
};

TEST(AppSchemeAssetPath, RequestUrlToPath) {
  // Malformed escapes such as "%zz", "%2" or a lone "%" stay literal. A truncated escaped sequence
  // ("%E2%82") gives one replacement. "%C0%AF" gives two, because each of its bytes is a separate
  // bad subpart.
  const PathCase cases[] = {
      {"bridge://localhost/app.js?v=2#top", "app.js"},
      {"bridge://localhost/app.js#top?v=2", "app.js"},
      {"bridge://localhost/", "index.html"},
      {"bridge://localhost", "index.html"},
      {"bridge://localhost?x=/a", "index.html"},
      {"bridge://localhost/#/route", "index.html"},
      {"bridge://localhost/docs/", "docs"},
      {"bridge://localhost/docs//", "docs/"},  // only one "/" is removed
      {"bridge://localhost/assets/app.js", "assets/app.js"},
      {"bridge://other/x", "index.html"},
      {"bridge://localhost.example/x", "index.html"},
      {"http://localhost/x", "index.html"},
      {"", "index.html"},
      {"bridge://localhost/a%20b.txt", "a b.txt"},
      {"bridge://localhost/caf%C3%a9", "caf\xC3\xA9"},
      {"bridge://localhost/a%2F", "a/"},  // the trailing "/" is cut before decoding
      {"bridge://localhost/%3Fq", "?q"},
      {"bridge://localhost/100%25", "100%"},
      {"bridge://localhost/%zz%2", "%zz%2"},
      {"bridge://localhost/a%", "a%"},
      {"bridge://localhost/%FF.txt", kReplacement + ".txt"},
      {"bridge://localhost/%E2%82.txt", kReplacement + ".txt"},
      {"bridge://localhost/%C0%AF", kReplacement + kReplacement},
      {"bridge://localhost/\xE2\x82.txt", kReplacement + ".txt"},
  };
  // Streaming the URL into the failure message names the case that broke.
  for (const auto& c : cases) EXPECT_EQ(asset_path(c.url), c.path) << c.url;
}

// asset_key prepends "/" only when the path lacks one, so "//x" keeps both slashes and "" becomes
// the root key "/".
TEST(AppSchemeAssetPath, KeyHasOneLeadingSlash) {
  EXPECT_EQ(asset_key("app.js"), "/app.js");
  EXPECT_EQ(asset_key("/app.js"), "/app.js");
  EXPECT_EQ(asset_key("//x"), "//x");
  EXPECT_EQ(asset_key(""), "/");
}

// Valid multi-byte text and embedded NUL bytes pass through unchanged. A three-byte surrogate
// encoding yields three replacements, but a four-byte sequence cut short at the end of input
// yields just one.
TEST(AppSchemeAssetPath, Utf8LossyKeepsValidTextAndReplacesEachBadSubpart) {
  EXPECT_EQ(utf8_lossy("plain \xE2\x82\xAC \xF0\x9F\x98\x80"), "plain \xE2\x82\xAC \xF0\x9F\x98\x80");
  EXPECT_EQ(utf8_lossy(std::string("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), kReplacement + kReplacement + kReplacement);  // a surrogate
  EXPECT_EQ(utf8_lossy("x\xF0\x9F\x98"), "x" + kReplacement);                           // cut short at the end
}

}  // namespace
}  // namespace tolvane::app_scheme
