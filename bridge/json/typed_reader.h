#pragma once
// Reads typed values out of parsed messages. Every error a reader reports is
// built here, one template per kind of fault, so that pages see the same
// wording whichever command they called.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/result.h"
#include "bridge/json/strict_parse.h"

namespace tolvane::json {

// How a value is named in errors: null, boolean `true`, integer `42`,
// floating point `1.5`, string "x", sequence, map.
std::string found_text(const Value& value);

// "invalid type: {found}, expected {expected}"
std::string invalid_type(const Value& found, std::string_view expected);
// "invalid value: {found}, expected {expected}"
std::string invalid_value(const Value& found, std::string_view expected);
// "missing field `key`"
std::string missing_field(std::string_view key);
// "duplicate field `key`"
std::string duplicate_field(std::string_view key);
// "unknown variant `name`, expected ..." listing `expected` in order.
std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected);

Result<std::string> read_string(const Value& value, std::string_view expected = "a string");
Result<bool> read_bool(const Value& value, std::string_view expected = "a boolean");
// Negative integers are an invalid value; anything else that is not an integer
// (floats included) is an invalid type.
Result<std::uint64_t> read_u64(const Value& value, std::string_view expected = "u64");
// As read_u64, and integers above 4294967295 are an invalid value too.
Result<std::uint32_t> read_u32(const Value& value, std::string_view expected = "u32");

struct Field {
  std::string_view key;
  bool required;
  std::function<Result<void>(const Value&)> read;  // called with the member's value; may be empty
};

template <typename T>
struct FieldValue {
  using type = T;
  static constexpr bool optional = false;
};
template <typename T>
struct FieldValue<std::optional<T>> {
  using type = T;
  static constexpr bool optional = true;
};

// A field's `read` that keeps what `reader` (Value -> Result<value>) makes of
// the member in `target`. An optional target takes null as absent.
template <typename T, typename Reader>
std::function<Result<void>(const Value&)> into(T& target, Reader reader) {
  return [&target, reader](const Value& value) -> Result<void> {
    if (FieldValue<T>::optional && value.is_null()) return {};
    auto read = reader(value);
    if (!read) return unexpected(read.error());
    target = std::move(*read);
    return {};
  };
}

// As above, read as the target's own type: a string, u64, u32 or boolean.
template <typename T>
std::function<Result<void>(const Value&)> into(T& target) {
  using Plain = typename FieldValue<T>::type;
  return into(target, [](const Value& value) {
    if constexpr (std::is_same_v<Plain, std::string>) return read_string(value);
    else if constexpr (std::is_same_v<Plain, std::uint64_t>) return read_u64(value);
    else if constexpr (std::is_same_v<Plain, std::uint32_t>) return read_u32(value);
    else return read_bool(value);
  });
}

// Walks the object's members in document order. A key that a field names is
// read with that field's `read` (its error is returned as is), and fails with
// duplicate_field if it was seen before; other keys are skipped, repeated or
// not. Then the first required field (in `fields` order) that was not seen
// fails with missing_field. Anything but an object is an invalid type,
// expected `expected_object`.
Result<void> read_object(const Value& value, std::span<const Field> fields, std::string_view expected_object);

// The index in `names` of the variant named by the string member `tag_key`.
// Members are checked in document order: the first `tag_key` must be a string
// (else invalid type, expected variant identifier) equal to one of `names`
// (else unknown_variant); a second one is a duplicate_field, none at all a
// missing_field. Anything but an object is an invalid type, expected
// `expected_object`.
Result<std::size_t> read_tag(const Value& object, std::string_view tag_key, std::span<const std::string_view> names,
                             std::string_view expected_object);

// The last member named `key` (as in JavaScript, a repeated key's last value
// wins), or nullptr when there is none or `object` is not an object.
const Value* find_member(const Value& object, std::string_view key);

}  // namespace tolvane::json
