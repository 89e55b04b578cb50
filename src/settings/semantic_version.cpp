/*
 * Parses and prints semantic versions. The text is split at its first '+' (build metadata), and
 * what is left is split at its first '-' (pre-release). The core is then read as three
 * dot-separated numbers. One shared helper checks both identifier lists and applies the
 * leading-zero rule only to pre-release. Every error is wrapped with the full input text.
 */
#include "settings/semantic_version.h"

#include <charconv>

namespace tolvane {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

bool all_digits(std::string_view s) {
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

// Empty parts, non-digits and leading zeros are rejected before conversion, so from_chars then
// fails only on overflow. For example, 18446744073709551616 in the patch place gives "patch number
// too large".
Result<std::uint64_t> parse_number(std::string_view part, std::string_view what) {
  if (part.empty()) return unexpected("empty " + std::string(what) + " number");
  if (!all_digits(part)) return unexpected("invalid character in " + std::string(what) + " number");
  if (part.size() > 1 && part.front() == '0')
    return unexpected("leading zero in " + std::string(what) + " number");
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (error != std::errc() || end != part.data() + part.size())
    return unexpected(std::string(what) + " number too large");
  return value;
}

Result<std::vector<std::string>> parse_identifiers(std::string_view text, bool numeric_rule,
                                                   std::string_view what) {
  std::vector<std::string> identifiers;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    // With no dot, the length argument is npos, which takes the rest of the text.
    std::string_view id = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (id.empty()) return unexpected("empty identifier in " + std::string(what));
    for (char c : id)
      if (!is_identifier_char(c)) return unexpected("invalid character in " + std::string(what));
    // Leading zeros are refused only in all-digit pre-release identifiers: "01" fails there, while
    // "0a" passes, and so does a build "01".
    if (numeric_rule && id.size() > 1 && id.front() == '0' && all_digits(id))
      return unexpected("leading zero in numeric " + std::string(what) + " identifier");
    identifiers.emplace_back(id);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return identifiers;
}

// Rejoins identifiers with dots, e.g. ["rc","1"] becomes "rc.1".
std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += '.';
    out += part;
  }
  return out;
}

}  // namespace

Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  auto fail = [&](const std::string& why) -> Result<SemanticVersion> {
    return unexpected("invalid version \"" + std::string(text) + "\": " + why);
  };

  std::string_view rest = text;
  std::string_view build_text, pre_text;
  bool has_build = false, has_pre = false;
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    build_text = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    has_build = true;
  }
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    pre_text = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    has_pre = true;
  }

  SemanticVersion version;
  std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
  const char* names[] = {"major", "minor", "patch"};
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    std::size_t dot = rest.find('.', start);
    bool last = i == 2;
    if (last != (dot == std::string_view::npos))
      return fail("expected three dot-separated numbers");
    auto number = parse_number(rest.substr(start, last ? rest.npos : dot - start), names[i]);
    if (!number) return fail(number.error());
    *fields[i] = *number;
    // After the third number dot is npos, so start wraps to 0. The loop ends there and the value
    // goes unused.
    start = dot + 1;
  }

  // A trailing '-' or '+' still sets its flag, so "1.0.0-" fails as an empty identifier and is not
  // parsed as 1.0.0.
  if (has_pre) {
    auto ids = parse_identifiers(pre_text, true, "pre-release");
    if (!ids) return fail(ids.error());
    version.pre_release = std::move(*ids);
  }
  if (has_build) {
    auto ids = parse_identifiers(build_text, false, "build metadata");
    if (!ids) return fail(ids.error());
    version.build = std::move(*ids);
  }
  return version;
}

// Parsed input prints back unchanged, since identifiers are kept as text and numbers have no
// leading zeros; "1.0.0-rc.1+b.7" round-trips.
std::string SemanticVersion::to_string() const {
  std::string out = std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  if (!pre_release.empty()) out += '-' + join(pre_release);
  if (!build.empty()) out += '+' + join(build);
  return out;
}

}  // namespace tolvane
