/*
 * Tests AppSchemeHandler, which turns a request URL into a SchemeResponse. handle() returns a
 * Result carrying a HandlerFailure, while answer() turns any failure into a bare 404. Lookup
 * diagnostics go to a sink, std::cerr by default. HTML bodies get nonces and UTF-8 repair plus a
 * policy header when a policy is set. Other assets are served byte for byte. Also covers header
 * validation and deriving a window origin from a start URL.
 */
#include "webview/app_scheme/app_scheme_handler.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "app_scheme_fixture.h"
#include "webview/app_scheme/window_origin.h"

namespace tolvane::app_scheme {
namespace {

using testing::kPng;
using testing::table_of;

std::shared_ptr<AppSettings> settings_with(AssetTable table) {
  auto settings = std::make_shared<AppSettings>();
  settings->assets = std::move(table);
  return settings;
}

// Post-increment from 100, so the first nonce in a page is 100.
NonceSource counter() {
  return [next = std::uint64_t{100}]() mutable { return next++; };
}

class AppSchemeHandlerTest : public ::testing::Test {
 protected:
  // The origin passed here is what appears as Access-Control-Allow-Origin. Every diagnostic is
  // appended to diagnostics_ for comparison.
  AppSchemeHandler handler(std::shared_ptr<const AppSettings> settings) {
    return AppSchemeHandler("https://app.example", std::move(settings),
                            [this](std::string_view text) { diagnostics_ += text; }, counter());
  }
  std::string diagnostics_;
};

// The product table has no asset at these paths, so even the root request ends in 404 with version
// "HTTP/1.1" and every other field empty. The diagnostic names the ".html" candidate, which for
// index.html reads "index.html.html".
TEST_F(AppSchemeHandlerTest, ProductTableAnswersEveryRequestWith404) {
  auto product = build_app_settings();
  ASSERT_TRUE(product) << product.error();
  const auto h = handler(*product);
  // With or without the trailing slash, the root maps to index.html and logs exactly one line.
  for (const char* url : {"bridge://localhost/", "bridge://localhost"}) {
    diagnostics_.clear();
    const SchemeResponse answer = h.answer(url);
    EXPECT_EQ(answer.status, 404) << url;
    EXPECT_EQ(answer.version, "HTTP/1.1");
    EXPECT_TRUE(answer.headers.empty());
    EXPECT_TRUE(answer.body.empty());
    EXPECT_TRUE(answer.mime_type.empty());
    EXPECT_EQ(diagnostics_, "Asset `index.html` not found; fallback to index.html.html\n") << url;
  }
  diagnostics_.clear();
  // The same lookup miss through handle() surfaces as asset_not_found, and the query is dropped
  // before lookup.
  auto failure = h.handle("bridge://localhost/app.js?v=2");
  ASSERT_FALSE(failure);
  EXPECT_EQ(failure.error().kind, HandlerFailure::Kind::asset_not_found);
  EXPECT_EQ(diagnostics_, "Asset `app.js` not found; fallback to app.js.html\n");
}

TEST_F(AppSchemeHandlerTest, DefaultSinkIsStandardError) {
  std::ostringstream captured;
  std::streambuf* original = std::cerr.rdbuf(captured.rdbuf());
  // An empty table guarantees a miss, so the default sink must receive the diagnostic; std::cerr's
  // buffer is swapped in and restored around the call.
  AppSchemeHandler(window_origin(*Url::parse("https://app.example/")), settings_with({})).answer("bridge://localhost/x");
  std::cerr.rdbuf(original);
  EXPECT_EQ(captured.str(), "Asset `x` not found; fallback to x.html\n");
}

TEST_F(AppSchemeHandlerTest, HtmlAnswerUnderPolicy) {
  auto settings = settings_with(table_of({{"/index.html", "<script nonce=\"__BRIDGE_SCRIPT_NONCE__\"></script>\xFF"}}));
  settings->assets.html_csp_hashes["/index.html"] = {{CspHash::Kind::style, "'sha256-t'"}};
  settings->security.csp = ContentSecurityPolicy("default-src 'self'");

  // The fragment "#/home" is ignored, so this serves index.html. The token becomes 100 and the
  // trailing bad byte becomes the replacement sequence. content-length counts the repaired body,
  // and the style hash under the asset's key adds a style-src directive.
  const SchemeResponse answer = handler(settings).answer("bridge://localhost/#/home");
  const std::string body = "<script nonce=\"100\"></script>\xEF\xBF\xBD";
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.version, "HTTP/1.1");
  EXPECT_EQ(answer.mime_type, "text/html");
  EXPECT_EQ(answer.body, body);
  EXPECT_EQ(answer.headers,
            (HeaderFields{{"content-type", "text/html"},
                          {"content-length", std::to_string(body.size())},
                          {"Access-Control-Allow-Origin", "https://app.example"},
                          {"Content-Security-Policy",
                           "default-src 'self'; script-src 'self' 'nonce-100'; style-src 'self' 'sha256-t'"}}));
  EXPECT_EQ(diagnostics_, "");
}

// Only HTML is rewritten: PNG and script bytes come back as stored, and no Content-Security-Policy
// header is sent for them even though a policy is set.
TEST_F(AppSchemeHandlerTest, OtherAssetsAreServedUnchangedWithoutPolicyHeader) {
  const std::string script = "const t = '__BRIDGE_SCRIPT_NONCE__'; // \xFF";
  auto settings = settings_with(table_of({{"/logo.png", kPng}, {"/app.js", script}, {"/about.html", "about"}}));
  settings->security.csp = ContentSecurityPolicy("default-src 'self'");
  const auto h = handler(settings);

  const SchemeResponse png = h.answer("bridge://localhost/logo.png");
  EXPECT_EQ(png.body, kPng);
  EXPECT_EQ(png.headers, (HeaderFields{{"content-type", "image/png"},
                                       {"content-length", "16"},
                                       {"Access-Control-Allow-Origin", "https://app.example"}}));

  const SchemeResponse js = h.answer("bridge://localhost/app.js");
  EXPECT_EQ(js.body, script);  // neither nonces nor UTF-8 repair outside HTML
  EXPECT_EQ(js.mime_type, "text/javascript");

  // Served from "about.html"; the type follows the requested path, which has no extension.
  const SchemeResponse about = h.answer("bridge://localhost/about/");
  EXPECT_EQ(about.status, 200);
  EXPECT_EQ(about.body, "about");
  EXPECT_EQ(about.mime_type, "text/html");
  EXPECT_EQ(about.headers.back().first, "Content-Security-Policy");
}

// With no policy set, the nonce token is left in place, and the only header is
// Access-Control-Allow-Origin.
TEST_F(AppSchemeHandlerTest, WithoutPolicyNoTokenIsReplaced) {
  const std::string page = "<style nonce=\"__BRIDGE_STYLE_NONCE__\"></style>";
  const auto h = handler(settings_with(table_of({{"/index.html", page}})));
  auto response = h.handle("bridge://localhost/missing.css");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body, page);
  EXPECT_EQ(response->mime_type, "text/css");  // the requested path decides, though the index page is served
  EXPECT_EQ(response->headers, (HeaderFields{{"Access-Control-Allow-Origin", "https://app.example"}}));
  EXPECT_EQ(diagnostics_, "Asset `missing.css` not found; fallback to missing.css.html\n");
}

// A CR LF inside the policy text makes the header invalid. handle() reports invalid_header and
// answer() degrades to a 404 with no headers and no body.
TEST_F(AppSchemeHandlerTest, HeaderThatCannotBeSentFails) {
  auto settings = settings_with(table_of({{"/index.html", "<p>"}}));
  settings->security.csp = ContentSecurityPolicy("default-src 'self'\r\nX-Injected: 1");
  const auto h = handler(settings);
  auto failure = h.handle("bridge://localhost/");
  ASSERT_FALSE(failure);
  EXPECT_EQ(failure.error().kind, HandlerFailure::Kind::invalid_header);
  const SchemeResponse answer = h.answer("bridge://localhost/");
  EXPECT_EQ(answer.status, 404);
  EXPECT_TRUE(answer.headers.empty());
  EXPECT_TRUE(answer.body.empty());
}

// Tabs and bytes of 0x80 or above are accepted in values. An empty name, a name with a space, and
// values with LF, NUL or DEL are rejected.
TEST(AppSchemeHeaderFields, Validity) {
  EXPECT_TRUE(is_valid_header("Content-Security-Policy", "script-src 'self'\t'nonce-1' \x80\xFF"));
  EXPECT_FALSE(is_valid_header("", "x"));
  EXPECT_FALSE(is_valid_header("Bad Name", "x"));
  EXPECT_FALSE(is_valid_header("X", "a\nb"));
  EXPECT_FALSE(is_valid_header("X", std::string("a\0b", 3)));
  EXPECT_FALSE(is_valid_header("X", "a\x7F"));
}

// The origin is scheme, host and any non-default port, so ":443" on https is dropped. A data URL
// has the opaque origin "null".
TEST(AppSchemeWindowOrigin, FromStartUrl) {
  struct Case {
    std::string url, origin;
  };
  const Case cases[] = {
      {"https://app.example/path?q#f", "https://app.example"},
      {"http://localhost:8080/", "http://localhost:8080"},
      {"https://app.example:443/", "https://app.example"},  // a default port is no port
      {"bridge://localhost/index.html", "bridge://localhost"},
      {"data:text/html,%3Cp%3Ehi", "null"},
  };
  for (const auto& c : cases) {
    auto url = Url::parse(c.url);
    ASSERT_TRUE(url) << url.error();
    EXPECT_EQ(window_origin(*url), c.origin) << c.url;
  }
}

}  // namespace
}  // namespace tolvane::app_scheme
