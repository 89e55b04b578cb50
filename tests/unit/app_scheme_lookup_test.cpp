/*
 * Tests Brotli decoding and asset lookup. brotli_decode accepts only complete streams with nothing
 * after them. find_asset tries candidate keys in order: the path itself, the path plus ".html",
 * the path plus "/index.html", then "/index.html". An entry that fails to decode counts as absent.
 * One diagnostic line is written whenever the exact path misses, and the lookup fails, naming the
 * path, when no candidate is left.
 */
#include "webview/app_scheme/asset_lookup.h"

#include <gtest/gtest.h>

#include "app_scheme_fixture.h"
#include "webview/app_scheme/brotli_decode.h"

namespace tolvane::app_scheme {
namespace {

using testing::brotli;
using testing::table_of;

TEST(AppSchemeBrotli, DecodesWholeStreamsOnly) {
  std::string large;
  // Builds at least 200,000 bytes of comma-separated numbers, so the round trip covers more than a
  // tiny stream.
  for (int i = 0; large.size() < 200'000; ++i) large += std::to_string(i * 7919) + ",";
  for (const std::string& content : {std::string(), std::string("hello"), large}) {
    auto decoded = brotli_decode(brotli(content));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, content);
  }

  const std::string stream = brotli(large);
  // Half a stream, a stream followed by one extra byte, non-Brotli text and empty input must all
  // fail. The empty string is not a valid compressed stream, unlike the compressed form of empty
  // content.
  EXPECT_FALSE(brotli_decode(stream.substr(0, stream.size() / 2)));
  EXPECT_FALSE(brotli_decode(stream + "x"));
  EXPECT_FALSE(brotli_decode("not brotli at all"));
  EXPECT_FALSE(brotli_decode(""));
}

class AppSchemeLookup : public ::testing::Test {
 protected:
  AppSchemeLookup()
      : table_(table_of({{"/index.html", "index"},
                         {"/app.js", "app"},
                         {"/about.html", "about"},
                         {"/docs/index.html", "docs"},
                         {"/page/index.html", "page"}})) {
    // Both entries exist but cannot be decoded: broken.js is a stream cut to 3 bytes with junk
    // appended, and page.html holds raw text. Lookup must skip past them.
    table_.files["/broken.js"] = Asset{brotli("broken").substr(0, 3) + "\xFF\xFF"};
    table_.files["/page.html"] = Asset{"damaged"};
  }

  Result<FoundAsset> find(std::string_view path) {
    return find_asset(table_, path, [this](std::string_view text) { diagnostics_ += text; });
  }

  AssetTable table_;
  std::string diagnostics_;
};

TEST_F(AppSchemeLookup, CandidatesInOrderWithOneNotFoundLine) {
  struct Case {
    std::string path, key, content, diagnostics;
  };
  // "page" skips the undecodable page.html and reaches page/index.html. A broken or missing file
  // falls through to the root index, and in every fallback case just one line is logged.
  const Case cases[] = {
      {"app.js", "/app.js", "app", ""},
      {"index.html", "/index.html", "index", ""},
      {"about", "/about.html", "about", "Asset `about` not found; fallback to about.html\n"},
      {"docs", "/docs/index.html", "docs", "Asset `docs` not found; fallback to docs.html\n"},
      {"page", "/page/index.html", "page", "Asset `page` not found; fallback to page.html\n"},  // page.html damaged
      {"missing.js", "/index.html", "index", "Asset `missing.js` not found; fallback to missing.js.html\n"},
      {"broken.js", "/index.html", "index", "Asset `broken.js` not found; fallback to broken.js.html\n"},
  };
  for (const auto& c : cases) {
    diagnostics_.clear();
    auto found = find(c.path);
    ASSERT_TRUE(found) << c.path;
    EXPECT_EQ(found->key, c.key) << c.path;
    EXPECT_EQ(found->bytes, c.content) << c.path;
    EXPECT_EQ(diagnostics_, c.diagnostics) << c.path;
  }
}

// With the root index gone, no candidate is left, so the lookup fails and its error text must
// contain the requested path.
TEST_F(AppSchemeLookup, FailsNamingThePathWhenNoCandidateExists) {
  table_.files.erase("/index.html");
  auto found = find("missing.js");
  ASSERT_FALSE(found);
  EXPECT_NE(found.error().find("missing.js"), std::string::npos) << found.error();
  EXPECT_EQ(diagnostics_, "Asset `missing.js` not found; fallback to missing.js.html\n");
}

// An undecodable root index is treated as missing, so requesting it fails outright.
TEST_F(AppSchemeLookup, DamagedIndexCountsAsMissing) {
  table_.files["/index.html"] = Asset{"damaged"};
  EXPECT_FALSE(find("index.html"));
  EXPECT_EQ(diagnostics_, "Asset `index.html` not found; fallback to index.html.html\n");
}

}  // namespace
}  // namespace tolvane::app_scheme
