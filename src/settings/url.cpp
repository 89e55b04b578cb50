/*
 * Parses URLs with uriparser and rebuilds them into a normalized text plus scheme, host, port and
 * path. parse and resolve fill a ParsedUri and normalize its syntax. from_parts then validates the
 * parts and composes the result. resolve reparses the stored text as its base.
 */
#include "settings/url.h"

#include <uriparser/Uri.h>

#include <charconv>
#include <memory>

namespace tolvane {
namespace {

std::string range(const UriTextRangeA& r) {
  // A missing range yields an empty string, so an absent part and an empty one look alike here.
  // present() tells them apart by first alone.
  if (r.first == nullptr || r.afterLast == nullptr) return {};
  return std::string(r.first, r.afterLast);
}

bool present(const UriTextRangeA& r) { return r.first != nullptr; }

// Owns a parsed uriparser structure.
struct ParsedUri {
  UriUriA uri{};
  bool parsed = false;
  ParsedUri() = default;
  ParsedUri(const ParsedUri&) = delete;
  ParsedUri& operator=(const ParsedUri&) = delete;
  ~ParsedUri() {
    if (parsed) uriFreeUriMembersA(&uri);
  }
};

Result<void> parse_into(ParsedUri& out, std::string_view text) {
  const char* error_pos = nullptr;
  const char* first = text.data();
  if (uriParseSingleUriExA(&out.uri, first, first + text.size(), &error_pos) != URI_SUCCESS) {
    std::size_t position = error_pos ? static_cast<std::size_t>(error_pos - first) : 0;
    return unexpected("invalid URL \"" + std::string(text) + "\": syntax error at character " +
                      std::to_string(position));
  }
  // This is set only after success, so the destructor frees uriparser's members only after a
  // completed parse.
  out.parsed = true;
  return {};
}

}  // namespace

struct Url::Parts {
  const UriUriA& uri;
};

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool Url::is_web() const { return (scheme_ == "http" || scheme_ == "https") && !host_.empty(); }

Result<Url> Url::from_parts(const Parts& parts, std::string_view source) {
  const UriUriA& uri = parts.uri;
  Url url;
  url.scheme_ = range(uri.scheme);
  if (url.scheme_.empty())
    return unexpected("invalid URL \"" + std::string(source) + "\": relative URL without a base");

  const bool has_authority = present(uri.hostText);
  std::string authority;
  if (has_authority) {
    url.host_ = range(uri.hostText);
    if (present(uri.userInfo)) authority += range(uri.userInfo) + "@";
    // Brackets are added back around IPv6 and IPvFuture hosts for the text only; host_ keeps the
    // bare address.
    bool bracketed = uri.hostData.ip6 != nullptr || present(uri.hostData.ipFuture);
    authority += bracketed ? "[" + url.host_ + "]" : url.host_;
    std::string port_text = range(uri.portText);
    if (!port_text.empty()) {
      // A port with non-digits or one above 65535 is refused. from_chars into unsigned also
      // reports overflow.
      unsigned value = 0;
      auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
      if (error != std::errc() || end != port_text.data() + port_text.size() || value > 65535)
        return unexpected("invalid URL \"" + std::string(source) + "\": invalid port");
      if (default_port(url.scheme_) != value) {
        url.port_ = static_cast<std::uint16_t>(value);
        authority += ":" + port_text;
      }
    }
  }

  const bool web = url.scheme_ == "http" || url.scheme_ == "https";
  if (web && url.host_.empty())
    return unexpected("invalid URL \"" + std::string(source) + "\": empty host");

  // With an authority every segment follows a "/"; without, only an absolute path starts with one.
  for (const UriPathSegmentA* s = uri.pathHead; s != nullptr; s = s->next) {
    if (s != uri.pathHead || has_authority || uri.absolutePath) url.path_ += '/';
    url.path_ += range(s->text);
  }
  if (url.path_.empty() && uri.absolutePath) url.path_ = "/";
  if (web && url.path_.empty()) url.path_ = "/";

  url.text_ = url.scheme_ + ":";
  if (has_authority) url.text_ += "//" + authority;
  url.text_ += url.path_;
  if (present(uri.query)) url.text_ += "?" + range(uri.query);
  if (present(uri.fragment)) url.text_ += "#" + range(uri.fragment);
  return url;
}

Result<Url> Url::parse(std::string_view text) {
  ParsedUri parsed;
  // Normalization runs before the parts are read, so the fields and the text both hold the
  // normalized form. It lowercases the scheme and host, removes dot segments and normalizes
  // percent-encoding.
  if (auto ok = parse_into(parsed, text); !ok) return unexpected(ok.error());
  if (uriNormalizeSyntaxA(&parsed.uri) != URI_SUCCESS)
    return unexpected("invalid URL \"" + std::string(text) + "\": cannot normalize");
  return from_parts(Parts{parsed.uri}, text);
}

Result<Url> Url::resolve(std::string_view reference) const {
  ParsedUri base, relative, resolved;
  // The base is reparsed from text_. Errors from from_parts name the reference, because it is
  // passed as the source.
  if (auto ok = parse_into(base, text_); !ok) return unexpected(ok.error());
  if (auto ok = parse_into(relative, reference); !ok) return unexpected(ok.error());
  if (uriAddBaseUriA(&resolved.uri, &relative.uri, &base.uri) != URI_SUCCESS)
    return unexpected("cannot resolve \"" + std::string(reference) + "\" against " + text_);
  resolved.parsed = true;
  if (uriNormalizeSyntaxA(&resolved.uri) != URI_SUCCESS)
    return unexpected("cannot normalize \"" + std::string(reference) + "\" against " + text_);
  return from_parts(Parts{resolved.uri}, reference);
}

}  // namespace tolvane
