/*
 * Builds the error texts that readers report and reads typed values out of parsed JSON values.
 * Each read_* function checks the value's kind through get_ptr and returns either the value or an
 * invalid_type / invalid_value message, naming the value with found_text, which uses float_text to
 * spell doubles. read_object and read_tag walk an object's members in document order, so repeated
 * keys kept by the strict parser are met one by one, while find_member scans from the end. No
 * state is shared between calls.
 */
#include "bridge/json/typed_reader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

namespace tolvane::json {
namespace {

// The shortest digits that read back as the same double, laid out as the
// library writes numbers (fixed point for 1e-4 <= |v| < 1e15, a fraction or an
// exponent always shown), with the exponent written plainly: 1e300, 1e-7.
std::string float_text(double value) {
  // NaN and the infinities have no digits to lay out below, so they get fixed words.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

  char buffer[64];
  // Scientific format with no precision gives the shortest digits that read back as the same
  // double, e.g. 1234.5 becomes "1.2345e+03".
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (error != std::errc()) return "NaN";  // cannot happen: 64 bytes hold any double

  // buffer holds [-]d[.ddd]e(+|-)xx
  const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
  std::string out;
  std::size_t at = 0;
  if (scientific[0] == '-') {
    out.push_back('-');
    at = 1;
  }
  // The digits are gathered without the point: for "1.2345e+03" digits is "12345" and the exponent
  // is 3.
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (std::size_t i = at; i < e; ++i) {
    if (scientific[i] != '.') digits.push_back(scientific[i]);
  }
  int exponent = 0;
  // A leading '+' is skipped because from_chars does not accept it; a '-' stays for from_chars to
  // read.
  std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1), scientific.data() + scientific.size(),
                  exponent);

  constexpr int kMinExp = -4;
  // digits10 for double is 15, so the fixed-point cases below need n <= 15, i.e. |v| < 1e15.
  constexpr int kMaxExp = std::numeric_limits<double>::digits10;
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // where the decimal point goes, counted from the first digit
  // All digits fall before the point: 1e14 has digits "1" and n = 15, giving "1", fourteen zeros
  // and ".0".
  if (k <= n && n <= kMaxExp) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= kMaxExp) {
    out.append(digits, 0, static_cast<std::size_t>(n));
    out += '.';
    out.append(digits, static_cast<std::size_t>(n));
  } else if (kMinExp < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += std::to_string(n - 1);
  }
  return out;
}

std::string ticked(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out += '`';
  out += name;
  out += '`';
  return out;
}

}  // namespace

std::string found_text(const Value& value) {
  switch (value.type()) {
    case Value::value_t::null:
      return "null";
    case Value::value_t::boolean:
      return value.get_ref<const Value::boolean_t&>() ? "boolean `true`" : "boolean `false`";
    case Value::value_t::number_integer:
      return "integer " + ticked(std::to_string(value.get_ref<const Value::number_integer_t&>()));
    case Value::value_t::number_unsigned:
      return "integer " + ticked(std::to_string(value.get_ref<const Value::number_unsigned_t&>()));
    case Value::value_t::number_float:
      return "floating point " + ticked(float_text(value.get_ref<const Value::number_float_t&>()));
    case Value::value_t::string:
      // Strings are shown in double quotes, not backticks, and their contents are not escaped.
      return "string \"" + value.get_ref<const Value::string_t&>() + "\"";
    case Value::value_t::array:
      return "sequence";
    case Value::value_t::object:
      return "map";
    // Neither of these comes out of parse_strict.
    case Value::value_t::binary:
      return "byte array";
    case Value::value_t::discarded:
      break;
  }
  // Only discarded values reach here.
  return "unit value";
}

std::string invalid_type(const Value& found, std::string_view expected) {
  return "invalid type: " + found_text(found) + ", expected " + std::string(expected);
}

std::string invalid_value(const Value& found, std::string_view expected) {
  return "invalid value: " + found_text(found) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view key) { return "missing field " + ticked(key); }

std::string duplicate_field(std::string_view key) { return "duplicate field " + ticked(key); }

std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
  std::string out = "unknown variant " + ticked(name);
  switch (expected.size()) {
    case 0:
      return out + ", there are no variants";
    case 1:
      return out + ", expected " + ticked(expected[0]);
    case 2:
      return out + ", expected " + ticked(expected[0]) + " or " + ticked(expected[1]);
    default:
      out += ", expected one of ";
      for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i > 0) out += ", ";
        out += ticked(expected[i]);
      }
      return out;
  }
}

Result<std::string> read_string(const Value& value, std::string_view expected) {
  if (const auto* text = value.get_ptr<const Value::string_t*>()) return *text;
  return unexpected(invalid_type(value, expected));
}

Result<bool> read_bool(const Value& value, std::string_view expected) {
  if (const auto* flag = value.get_ptr<const Value::boolean_t*>()) return *flag;
  return unexpected(invalid_type(value, expected));
}

Result<std::uint64_t> read_u64(const Value& value, std::string_view expected) {
  if (const auto* number = value.get_ptr<const Value::number_unsigned_t*>()) return std::uint64_t{*number};
  // Values built in code hold non-negative integers as signed too.
  if (const auto* number = value.get_ptr<const Value::number_integer_t*>()) {
    // A negative signed integer has the right kind but the wrong value, so this is invalid_value,
    // not invalid_type.
    if (*number < 0) return unexpected(invalid_value(value, expected));
    return static_cast<std::uint64_t>(*number);
  }
  return unexpected(invalid_type(value, expected));
}

Result<std::uint32_t> read_u32(const Value& value, std::string_view expected) {
  if (!value.is_number_integer()) return unexpected(invalid_type(value, expected));
  auto wide = read_u64(value, expected);
  if (!wide) return unexpected(wide.error());
  // e.g. 4294967296 passes read_u64 but is an invalid value here.
  if (*wide > std::numeric_limits<std::uint32_t>::max()) return unexpected(invalid_value(value, expected));
  return static_cast<std::uint32_t>(*wide);
}

Result<void> read_object(const Value& value, std::span<const Field> fields, std::string_view expected_object) {
  const auto* members = value.get_ptr<const Value::object_t*>();
  if (members == nullptr) return unexpected(invalid_type(value, expected_object));

  // seen is indexed like fields; a key that no field names is skipped, so unknown keys, repeated
  // or not, never fail.
  std::vector<bool> seen(fields.size());
  for (const auto& [key, member] : *members) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // The first field with a matching key takes the member; the break means a key named by two
      // fields only ever reaches the first.
      if (fields[i].key != key) continue;
      if (seen[i]) return unexpected(duplicate_field(fields[i].key));
      seen[i] = true;
      if (fields[i].read) {
        // The first failing read ends the walk, so later members are not read and missing fields
        // are not checked.
        if (auto read = fields[i].read(member); !read) return read;
      }
      break;
    }
  }
  // Required fields are checked only after the whole walk, so a duplicate or read error anywhere
  // is reported before any missing field.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) return unexpected(missing_field(fields[i].key));
  }
  return {};
}

Result<std::size_t> read_tag(const Value& object, std::string_view tag_key, std::span<const std::string_view> names,
                             std::string_view expected_object) {
  const auto* members = object.get_ptr<const Value::object_t*>();
  if (members == nullptr) return unexpected(invalid_type(object, expected_object));

  std::optional<std::size_t> found;
  for (const auto& [key, member] : *members) {
    if (key != tag_key) continue;
    // found is set only after the first tag passed its checks, so reaching a second tag means a
    // duplicate.
    if (found) return unexpected(duplicate_field(tag_key));
    const auto* name = member.get_ptr<const Value::string_t*>();
    if (name == nullptr) return unexpected(invalid_type(member, "variant identifier"));
    std::size_t index = 0;
    while (index < names.size() && names[index] != *name) ++index;
    if (index == names.size()) return unexpected(unknown_variant(*name, names));
    found = index;
  }
  if (!found) return unexpected(missing_field(tag_key));
  return *found;
}

const Value* find_member(const Value& object, std::string_view key) {
  const auto* members = object.get_ptr<const Value::object_t*>();
  if (members == nullptr) return nullptr;
  // Scanning from the end makes the last of a repeated key win: {"a":1,"a":2} gives 2.
  for (auto it = members->rbegin(); it != members->rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

}  // namespace tolvane::json
