#pragma once
// An absolute URL, parsed once (RFC 3986 via uriparser) and kept in a
// normalized text form: lower-case scheme and host, dot segments removed,
// default port dropped, and "/" as the path of an http(s) address without one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tolvane {

class Url {
 public:
  static Result<Url> parse(std::string_view text);

  // RFC 3986 reference resolution against this URL.
  Result<Url> resolve(std::string_view reference) const;

  const std::string& text() const { return text_; }
  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }
  std::optional<std::uint16_t> port() const { return port_; }
  const std::string& path() const { return path_; }

  // http or https with a host: an address the web view can load from the network.
  bool is_web() const;

  bool operator==(const Url& other) const { return text_ == other.text_; }

 private:
  struct Parts;
  static Result<Url> from_parts(const Parts& parts, std::string_view source);

  std::string text_;
  std::string scheme_;
  std::string host_;
  std::optional<std::uint16_t> port_;  // none when absent or the scheme's default
  std::string path_;
};

std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace tolvane
