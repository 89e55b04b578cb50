/*
 * Tests MIME type choice. asset_mime_type first sniffs known signatures in the bytes and falls
 * back to the path's extension. A file ending in .svg is never sniffed, and a byte-order mark only
 * says "text", leaving the extension to decide. Unknown, missing, upper-case or directory-only
 * extensions all give text/html. sniff_mime_type returns nothing when the input is too short for
 * any signature.
 */
#include "webview/app_scheme/mime_type.h"

#include <gtest/gtest.h>

#include "app_scheme_fixture.h"

namespace tolvane::app_scheme {
namespace {

using namespace std::literals;
using testing::kPng;

// Puts `offset` filler bytes before the signature and 64 after it, so a signature found at a fixed
// offset (257 for tar) can be tested.
std::string with_magic_at(std::size_t offset, std::string_view magic) {
  std::string bytes(offset, 'a');
  bytes += magic;
  bytes += std::string(64, 'b');
  return bytes;
}

TEST(AppSchemeMimeType, BytesThenExtension) {
  struct Case {
    std::string bytes, path, mime;
  };
  const std::string bom = "\xEF\xBB\xBF";
  // "BM" alone does not make a bitmap. Only the last extension counts, so ".tar.gz" gives
  // text/html, and a dot in a directory name is no extension. "APP.JS" shows that extension
  // matching is case-sensitive. Empty bytes still get a type from the extension.
  const Case cases[] = {
      {kPng, "logo.png", "image/png"},
      {kPng, "logo", "image/png"},
      {kPng, "logo.svg", "image/svg+xml"},  // never sniffed
      {"<svg xmlns='http://www.w3.org/2000/svg'/>", "icons/logo.svg", "image/svg+xml"},
      {"\xFF\xD8\xFF\xE0" "JFIF", "photo.bin", "image/jpeg"},
      {"RIFF\x10\0\0\0WEBPVP8 "s, "x", "image/webp"},
      {"RIFF\x10\0\0\0WAVEfmt "s, "x", "audio/wav"},
      {"\0\0\0\x18" "ftypisom"s, "clip.bin", "video/mp4"},
      {"\0\0\0\x1C" "ftypavif"s, "x", "image/avif"},
      {"\0asm\1\0\0\0"s, "module.wasm", "application/wasm"},
      {"wOF2\0\1\0\0"s, "font.woff2", "font/woff2"},
      {with_magic_at(257, "ustar"), "bundle.tar", "application/x-tar"},
      {"%PDF-1.7", "guide", "application/pdf"},
      // A byte-order mark says only "text": the extension decides.
      {bom + "body { margin: 0 }", "site.css", "text/css"},
      {bom + "export {}", "main.mjs", "text/javascript"},
      {bom + "<p>hi</p>", "notes", "text/html"},
      {"BMW and other cars", "cars.txt", "text/plain"},  // "BM" alone is no bitmap
      {"{\"a\":1}", "data.jsonld", "application/ld+json"},
      {"a,b", "table.csv", "text/csv"},
      {"x", "theme.styl", "text/css"},
      {"x", "favicon.ico", "image/vnd.microsoft.icon"},
      {"x", "page", "text/html"},
      {"x", "archive.tar.gz", "text/html"},
      {"x", "v1.2/readme", "text/html"},
      {"x", "APP.JS", "text/html"},
      {"", "empty.json", "application/json"},
  };
  for (const auto& c : cases) EXPECT_EQ(asset_mime_type(c.bytes, c.path), c.mime) << c.path;
}

// Truncated signatures match nothing. A two-byte mark followed by data is enough for text/plain.
TEST(AppSchemeMimeType, ShortInputMatchesNothing) {
  EXPECT_FALSE(sniff_mime_type(""));
  EXPECT_FALSE(sniff_mime_type("\x89PN"));
  EXPECT_FALSE(sniff_mime_type("RIFF\x10\0\0\0WEB"sv));
  EXPECT_EQ(sniff_mime_type("\xFE\xFF\0a"sv), "text/plain");
}

}  // namespace
}  // namespace tolvane::app_scheme
