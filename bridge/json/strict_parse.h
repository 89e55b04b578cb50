#pragma once
// Parses the JSON text that pages post to native code.
//
// Unlike the library's own DOM parser this keeps every member of an object,
// repeated keys included, in document order, so that readers can refuse a
// repeated key they know instead of silently taking one of the values. Errors
// carry the line and column where the fault was found.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace tolvane::json {

using Value = nlohmann::ordered_json;

struct ParseOptions {
  // Arrays and objects nested deeper than this fail; the outermost one is level 1.
  std::size_t max_depth = 127;
  // Keys that may appear only once in the top-level object.
  std::vector<std::string> unique_top_level_keys;
};

// Reads exactly one JSON value, with nothing but whitespace around it.
// Numbers keep the library's kinds: number_unsigned for non-negative integers
// that fit 64 bits, number_integer for negative ones, number_float otherwise.
// Numbers too large for a double (1e400) are refused.
Result<Value> parse_strict(std::string_view text, const ParseOptions& options = {});

// " at line L column C" for the position just after the last byte of `text`:
// L counts lines from 1, C counts the bytes read on that line (so C is the
// column of the last byte, and 0 when the text ends with a newline or is empty).
std::string location_of_end(std::string_view text);

}  // namespace tolvane::json
