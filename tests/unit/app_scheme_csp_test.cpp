/*
 * Tests the Content-Security-Policy code used for HTML assets. apply_html_policy swaps the script
 * and style nonce tokens in a page for numbers from a NonceSource, then returns the header text
 * with matching 'nonce-N' and hash sources added to script-src and style-src. A modification
 * switch turns that off wholly or for listed directives. to_directive_map and write_policy parse
 * and re-serialise policy text, and csp_hashes_for joins global hashes with those of one asset
 * key.
 */
#include "webview/app_scheme/content_security_policy.h"

#include <gtest/gtest.h>

#include <regex>

#include "bridge/random_ids.h"

namespace tolvane::app_scheme {
namespace {

using SourceMap = std::map<std::string, std::vector<std::string>>;

// Short builders for hash entries, so the tables below read as kind plus source text.
CspHash script_hash(std::string source) { return {CspHash::Kind::script, std::move(source)}; }
CspHash style_hash(std::string source) { return {CspHash::Kind::style, std::move(source)}; }

// Nonces 1, 2, 3, ... so results can be compared whole.
NonceSource counter() {
  // Pre-increment from 0, so the first nonce handed out is 1 and results are fully predictable.
  return [next = std::uint64_t{0}]() mutable { return ++next; };
}

TEST(AppSchemeCsp, TwoScriptNoncesUnderDefaultSrcSelf) {
  std::string html = "<script nonce=\"__BRIDGE_SCRIPT_NONCE__\"></script><script nonce=\"__BRIDGE_SCRIPT_NONCE__\">";
  // Uses the random source, so the nonce values are unknown and the regex below captures them for
  // comparison.
  const std::string header =
      apply_html_policy(html, ContentSecurityPolicy("default-src 'self'"), false, {}, bridge::random_u64);

  const std::regex page(R"re(<script nonce="(\d+)"></script><script nonce="(\d+)">)re");
  std::smatch nonces;
  ASSERT_TRUE(std::regex_match(html, nonces, page)) << html;
  // Each token occurrence draws its own nonce, so two script tokens must differ.
  EXPECT_NE(nonces[1], nonces[2]);
  // With no script-src in the policy, one is added with 'self' first, then the nonces in page
  // order.
  EXPECT_EQ(header, "default-src 'self'; script-src 'self' 'nonce-" + nonces[1].str() + "' 'nonce-" +
                        nonces[2].str() + "'");
}

TEST(AppSchemeCsp, PolicyTextBecomesDirectiveMap) {
  struct Case {
    std::string text, written;
  };
  // Whitespace around directives and sources is trimmed and empty directives are dropped. A
  // repeated directive keeps only its first occurrence, and empty text writes back as empty.
  const Case cases[] = {
      {"default-src 'self'", "default-src 'self'"},
      {"  default-src 'self' ;img-src  data: blob:;", "default-src 'self'; img-src data: blob:"},
      {"upgrade-insecure-requests; ;", "upgrade-insecure-requests"},
      {"script-src a; script-src b", "script-src a"},  // browsers keep the first
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(write_policy(to_directive_map(c.text)), c.written) << c.text;
}

TEST(AppSchemeCsp, NoncesAndHashesPerDirective) {
  const std::vector<CspHash> hashes = {script_hash("'sha256-s1'"), style_hash("'sha256-t1'"),
                                       script_hash("'sha256-s2'")};
  struct Case {
    std::string name;
    ContentSecurityPolicy policy;
    AssetCspModificationSwitch modification;
    std::string html_out, header;
  };
  const std::string html_in = "__BRIDGE_STYLE_NONCE__ __BRIDGE_SCRIPT_NONCE__ __BRIDGE_STYLE_NONCE__";
  // Script tokens are numbered before style tokens: in html_in the single script token gets 1 and
  // the two style tokens get 2 and 3, giving "2 1 3". Hashes follow the nonces in table order. A
  // map policy is written in key order (img-src before style-src), with added directives after it;
  // 'self' is appended after an existing source that lacks it. A switch naming only script-src
  // leaves that token and draws nonces just for styles, so they become 1 and 2. A switch naming an
  // unrelated directive behaves like false.
  const Case cases[] = {
      {"text policy",
       ContentSecurityPolicy("default-src 'none'; script-src 'self' https://cdn.example"),
       false,
       "2 1 3",
       "default-src 'none'; script-src 'self' https://cdn.example 'nonce-1' 'sha256-s1' 'sha256-s2'; "
       "style-src 'self' 'nonce-2' 'nonce-3' 'sha256-t1'"},
      {"map policy",
       ContentSecurityPolicy(SourceMap{{"style-src", {"https://fonts.example"}}, {"img-src", {"'self'"}}}),
       false,
       "2 1 3",
       "img-src 'self'; style-src https://fonts.example 'self' 'nonce-2' 'nonce-3' 'sha256-t1'; "
       "script-src 'self' 'nonce-1' 'sha256-s1' 'sha256-s2'"},
      {"switch off wholly",
       ContentSecurityPolicy("default-src 'self'"),
       true,
       html_in,
       "default-src 'self'"},
      {"switch off for script-src",
       ContentSecurityPolicy("default-src 'self'"),
       std::vector<std::string>{"script-src"},
       "1 __BRIDGE_SCRIPT_NONCE__ 2",
       "default-src 'self'; style-src 'self' 'nonce-1' 'nonce-2' 'sha256-t1'"},
      {"switch lists another directive",
       ContentSecurityPolicy("default-src 'self'"),
       std::vector<std::string>{"img-src"},
       "2 1 3",
       "default-src 'self'; script-src 'self' 'nonce-1' 'sha256-s1' 'sha256-s2'; "
       "style-src 'self' 'nonce-2' 'nonce-3' 'sha256-t1'"},
  };
  // Each case gets a fresh copy of the page and a fresh counter, so numbering restarts at 1.
  for (const auto& c : cases) {
    std::string html = html_in;
    EXPECT_EQ(apply_html_policy(html, c.policy, c.modification, hashes, counter()), c.header) << c.name;
    EXPECT_EQ(html, c.html_out) << c.name;
  }
}

// With no tokens in the page and no hashes, the policy text comes back unchanged and the page is
// untouched.
TEST(AppSchemeCsp, NothingToAddLeavesPolicyAlone) {
  std::string html = "<p>no tokens</p>";
  EXPECT_EQ(apply_html_policy(html, ContentSecurityPolicy("default-src 'self'"), false, {}, counter()),
            "default-src 'self'");
  EXPECT_EQ(html, "<p>no tokens</p>");

  // Only style hashes: script-src stays absent.
  EXPECT_EQ(apply_html_policy(html, ContentSecurityPolicy("default-src 'self'"), false, {style_hash("'sha256-t'")},
                              counter()),
            "default-src 'self'; style-src 'self' 'sha256-t'");
}

// Global hashes come first, then the entries under the exact key. A key with no entry gets only
// the two globals.
TEST(AppSchemeCsp, GlobalHashesComeBeforeTheAssetsOwn) {
  AssetTable table;
  table.global_csp_hashes = {script_hash("'g1'"), style_hash("'g2'")};
  table.html_csp_hashes["/index.html"] = {script_hash("'i1'")};
  table.html_csp_hashes["/other.html"] = {script_hash("'o1'")};

  std::vector<std::string> sources;
  for (const CspHash& hash : csp_hashes_for(table, "/index.html")) sources.push_back(hash.source);
  EXPECT_EQ(sources, (std::vector<std::string>{"'g1'", "'g2'", "'i1'"}));
  EXPECT_EQ(csp_hashes_for(table, "/none.html").size(), 2u);
}

}  // namespace
}  // namespace tolvane::app_scheme
