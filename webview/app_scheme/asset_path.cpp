/*
 * Maps a bridge-scheme request URL to the relative asset path to serve, and a path to its table
 * key, decoding percent escapes once and falling back to "index.html".
 */
#include "webview/app_scheme/asset_path.h"

#include <optional>

#include "base/utf8.h"

namespace tolvane::app_scheme {
namespace {

constexpr std::string_view kPrefix = "bridge://localhost";

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two more characters, so a trailing "%4" stays literal; "%2541" gives "%41",
    // because the index then skips the decoded digits.
    if (text[i] == '%' && i + 2 < text.size()) {
      const auto high = hex_value(text[i + 1]);
      const auto low = hex_value(text[i + 2]);
      if (high && low) {
        bytes += static_cast<char>(*high * 16 + *low);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  return bytes;
}

std::string asset_path(std::string_view request_url) {
  std::string_view url = request_url.substr(0, request_url.find_first_of("?#"));

  std::string_view path;
  // The prefix must end the authority: "bridge://localhost.example/x" is another host.
  if (url.starts_with(kPrefix)) {
    std::string_view rest = url.substr(kPrefix.size());
    // A URL on another scheme or host leaves path empty, so it is served "index.html".
    if (rest.empty() || rest.front() == '/') path = rest;
  }

  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = utf8_lossy(percent_decode(path));
  if (decoded.empty()) return "index.html";
  decoded.erase(0, 1);
  return decoded;
}

std::string asset_key(std::string_view path) {
  if (path.starts_with('/')) return std::string(path);
  std::string key = "/";
  key += path;
  return key;
}

}  // namespace tolvane::app_scheme
