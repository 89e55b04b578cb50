// The input is a request URL of the app scheme, answered from a small asset
// table compressed at start the way the build compresses assets.

#include <brotli/encode.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "webview/app_scheme/app_scheme_handler.h"
#include "webview/app_scheme/asset_path.h"

namespace {

using namespace tolvane;
using namespace tolvane::app_scheme;

// Compresses at quality 5 with the default window into a buffer of the encoder's bound plus 16
// bytes. It aborts on failure, then trims the buffer to the size written.
std::string brotli(std::string_view content) {
  std::string out(BrotliEncoderMaxCompressedSize(content.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                             reinterpret_cast<const std::uint8_t*>(content.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data())))
    std::abort();
  out.resize(size);
  return out;
}

// The asset table is keyed by path with a leading slash. Its entries are compressed content, which
// the handler decodes on request.
std::shared_ptr<const AppSettings> settings() {
  auto settings = std::make_shared<AppSettings>();
  auto& files = settings->assets.files;
  // The page carries the script and style nonce placeholders, so answers for it go through nonce
  // filling.
  files["/index.html"] = {brotli(
      "<!doctype html><script nonce=\"__BRIDGE_SCRIPT_NONCE__\">go()</script>"
      "<style nonce=\"__BRIDGE_STYLE_NONCE__\">p{}</style>\xff")};
  files["/docs/index.html"] = {brotli("<p>docs</p>")};
  files["/about.html"] = {brotli("<p>about</p>")};
  files["/app.js"] = {brotli("export const x = 1;")};
  files["/style.css"] = {brotli("body{margin:0}")};
  files["/img/logo.png"] = {brotli(std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16))};
  files["/img/icon.svg"] = {brotli("<svg xmlns=\"http://www.w3.org/2000/svg\"/>")};
  files["/\xe6\x96\x87\xe6\xa1\xa3 a.txt"] = {brotli("\xef\xbb\xbftext")};
  files["/broken.js"] = {"not brotli"};  // counts as missing
  // One script hash applies to every page and one style hash only to `/index.html`, so the policy
  // built for HTML depends on the path.
  settings->assets.global_csp_hashes = {{CspHash::Kind::script, "'sha256-g'"}};
  settings->assets.html_csp_hashes["/index.html"] = {{CspHash::Kind::style, "'sha256-s'"}};
  settings->security.csp = ContentSecurityPolicy("default-src 'self'; script-src 'self'");
  return settings;
}

}  // namespace

// Built once and reused. The string callback does nothing, and the counter yields 0, 1, 2 and so
// on, one value per call.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const AppSchemeHandler handler("https://app.tolvane.com", settings(), [](std::string_view) {},
                                        [next = std::uint64_t{0}]() mutable { return next++; });
  const std::string_view url(reinterpret_cast<const char*>(data), size);

  // Whatever the input, the path taken from it must be valid UTF-8.
  if (!is_valid_utf8(asset_path(url))) std::abort();

  // A success carries its own length and only headers that can be sent.
  const SchemeResponse answer = handler.answer(url);
  // A 404 must be bare: no headers and no body.
  if (answer.status == 404) {
    if (!answer.headers.empty() || !answer.body.empty()) std::abort();
    return 0;
  }
  // Anything else must be a 200 with at least three headers. The second must be content-length,
  // equal to the body size; for example, a 14-byte body needs the value `14`.
  if (answer.status != 200 || answer.headers.size() < 3 || answer.headers[1].first != "content-length" ||
      answer.headers[1].second != std::to_string(answer.body.size()))
    std::abort();
  // Every header name and value must pass is_valid_header.
  for (const auto& [name, value] : answer.headers)
    if (!is_valid_header(name, value)) std::abort();
  return 0;
}
