/*
 * Guesses a content type for a served asset, first from signature bytes at fixed offsets, then
 * from the path's extension. sniff_mime_type walks kMagic in order and returns the first entry
 * whose parts both match. asset_mime_type prefers that answer but falls back to
 * mime_type_for_extension for SVG paths and byte-order-mark text. Both tables are constant and
 * searched linearly.
 */
#include "webview/app_scheme/mime_type.h"

namespace tolvane::app_scheme {
namespace {

using namespace std::string_view_literals;

// A byte string expected at offset in the data.
struct Part {
  std::size_t offset;
  std::string_view bytes;
};

struct Magic {
  std::string_view mime;
  Part first;
  Part second = {0, {}};  // empty: only the first part
};

bool matches(std::string_view data, const Part& part) {
  // An empty part, such as the default second one, always matches.
  if (part.bytes.empty()) return true;
  // Data that is too short fails instead of being read past its end; the tar entry needs at least
  // 262 bytes.
  if (data.size() < part.offset + part.bytes.size()) return false;
  return data.substr(part.offset, part.bytes.size()) == part.bytes;
}

// Order matters where signatures share a prefix: the specific "ftyp" brands
// and RIFF forms come before anything shorter.
constexpr Magic kMagic[] = {
    {"image/png", {0, "\x89PNG\r\n\x1A\n"sv}},
    {"image/jpeg", {0, "\xFF\xD8\xFF"sv}},
    {"image/gif", {0, "GIF87a"sv}},
    {"image/gif", {0, "GIF89a"sv}},
    {"image/webp", {0, "RIFF"sv}, {8, "WEBP"sv}},
    {"audio/wav", {0, "RIFF"sv}, {8, "WAVE"sv}},
    {"video/x-msvideo", {0, "RIFF"sv}, {8, "AVI "sv}},
    {"image/bmp", {0, "BM"sv}, {6, "\0\0\0\0"sv}},  // reserved bytes, so "BM..." text does not match
    {"image/vnd.microsoft.icon", {0, "\0\0\1\0"sv}},
    {"image/tiff", {0, "II*\0"sv}},
    {"image/tiff", {0, "MM\0*"sv}},
    {"image/avif", {4, "ftypavif"sv}},
    {"image/heic", {4, "ftypheic"sv}},
    {"video/quicktime", {4, "ftypqt  "sv}},
    {"audio/mp4", {4, "ftypM4A "sv}},
    {"video/mp4", {4, "ftyp"sv}},
    {"video/webm", {0, "\x1A\x45\xDF\xA3"sv}},
    {"audio/mpeg", {0, "ID3"sv}},
    {"audio/mpeg", {0, "\xFF\xFB"sv}},
    {"audio/mpeg", {0, "\xFF\xF3"sv}},
    {"audio/mpeg", {0, "\xFF\xF2"sv}},
    {"audio/ogg", {0, "OggS"sv}},
    {"audio/flac", {0, "fLaC"sv}},
    {"audio/midi", {0, "MThd"sv}},
    {"font/woff", {0, "wOFF"sv}},
    {"font/woff2", {0, "wOF2"sv}},
    {"font/ttf", {0, "\0\1\0\0\0"sv}},
    {"font/otf", {0, "OTTO"sv}},
    {"font/collection", {0, "ttcf"sv}},
    {"application/pdf", {0, "%PDF-"sv}},
    {"application/rtf", {0, "{\\rtf"sv}},
    {"application/zip", {0, "PK\3\4"sv}},
    {"application/gzip", {0, "\x1F\x8B"sv}},
    {"application/x-bzip2", {0, "BZh"sv}},
    {"application/x-xz", {0, "\xFD" "7zXZ\0"sv}},
    {"application/x-7z-compressed", {0, "7z\xBC\xAF\x27\x1C"sv}},
    {"application/vnd.rar", {0, "Rar!\x1A\x07"sv}},
    {"application/zstd", {0, "\x28\xB5\x2F\xFD"sv}},
    {"application/x-tar", {257, "ustar"sv}},
    {"application/wasm", {0, "\0asm"sv}},
    {"text/plain", {0, "\xEF\xBB\xBF"sv}},  // byte-order marks
    {"text/plain", {0, "\xFE\xFF"sv}},
    {"text/plain", {0, "\xFF\xFE"sv}},
};

struct Extension {
  std::string_view extension;
  std::string_view mime;
};

// Lookups compare exactly, so "CSS" or "Html" are unknown and give text/html.
constexpr Extension kExtensions[] = {
    {"bin", "application/octet-stream"},
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
};

}  // namespace

std::optional<std::string_view> sniff_mime_type(std::string_view bytes) {
  for (const Magic& magic : kMagic) {
    if (matches(bytes, magic.first) && matches(bytes, magic.second)) return magic.mime;
  }
  return std::nullopt;
}

std::string_view mime_type_for_extension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  // Only the last dot counts, even in a directory: "v1.2/readme" yields "2/readme", which is
  // unknown, so text/html; "file." yields an empty extension.
  const std::string_view extension = path.substr(dot + 1);
  for (const Extension& entry : kExtensions) {
    if (entry.extension == extension) return entry.mime;
  }
  return "text/html";
}

std::string_view asset_mime_type(std::string_view bytes, std::string_view path) {
  // The check is case-sensitive: "logo.SVG" is still sniffed.
  if (!path.ends_with(".svg")) {
    const auto sniffed = sniff_mime_type(bytes);
    // A byte-order mark says only that the file is text, so an "app.js" starting with one still
    // gets text/javascript from its extension.
    if (sniffed && *sniffed != "text/plain") return *sniffed;
  }
  return mime_type_for_extension(path);
}

}  // namespace tolvane::app_scheme
