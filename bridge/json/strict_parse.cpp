#include "bridge/json/strict_parse.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>
#include <optional>

namespace tolvane::json {
namespace {

using Members = Value::object_t::Container;

// " at line L column C" after `consumed` bytes of `text` have been read.
std::string location_at(std::string_view text, std::size_t consumed) {
  consumed = std::min(consumed, text.size());
  const std::string_view read = text.substr(0, consumed);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(read.begin(), read.end(), '\n'));
  const std::size_t last_newline = read.rfind('\n');
  const std::size_t column = last_newline == std::string_view::npos ? consumed : consumed - last_newline - 1;
  return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::size_t consumed(std::string_view text, const char* read_end) {
  return static_cast<std::size_t>(read_end - text.data());
}

// The library's error text without its "[json.exception.parse_error.101]
// parse error at line 1, column 2: " lead; we add the position in our form.
std::string describe(const Value::exception& error) {
  std::string message = error.what();
  const std::size_t head = message.find("parse error");
  const std::size_t colon = head == std::string::npos ? std::string::npos : message.find(": ", head);
  if (colon != std::string::npos) {
    message.erase(0, colon + 2);
  } else if (const std::size_t bracket = message.find("] "); bracket != std::string::npos) {
    message.erase(0, bracket + 2);
  }
  return message;
}

// SAX events carry no position, so the lexer reads through this iterator,
// which leaves the address just past the last byte read in `*mark`.
class TrackingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator(const char* at, const char** mark) : at_(at), mark_(mark) {}

  reference operator*() const { return *at_; }
  TrackingIterator& operator++() {
    *mark_ = ++at_;
    return *this;
  }
  TrackingIterator operator++(int) {
    TrackingIterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const TrackingIterator& a, const TrackingIterator& b) { return a.at_ == b.at_; }

 private:
  const char* at_;
  const char** mark_;
};

// Builds the value with an explicit stack of open containers, so nesting
// costs heap, not C stack. Containers are reached through their array_t /
// object_t, which the library allocates separately: those addresses stay put
// while the parent's storage grows and moves the Value that owns them.
class Builder {
 public:
  Builder(std::string_view text, const ParseOptions& options, const char* const& read_end)
      : text_(text), options_(options), read_end_(read_end), unique_seen_(options.unique_top_level_keys.size()) {}

  bool null() { return put(Value(nullptr)); }
  bool boolean(bool value) { return put(Value(value)); }
  bool number_integer(Value::number_integer_t value) { return put(Value(value)); }
  bool number_unsigned(Value::number_unsigned_t value) { return put(Value(value)); }
  // The parser itself refuses numbers beyond a double's range.
  bool number_float(Value::number_float_t value, const Value::string_t& /*text*/) { return put(Value(value)); }
  bool string(Value::string_t& value) { return put(Value(std::move(value))); }
  bool binary(Value::binary_t& /*value*/) { return fail("binary value in JSON text" + location_at(text_, consumed())); }

  bool start_object(std::size_t /*size*/) { return open(Value::value_t::object); }
  bool start_array(std::size_t /*size*/) { return open(Value::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(Value::string_t& key) {
    Frame& frame = stack_.back();
    if (stack_.size() == 1) {
      const auto& unique = options_.unique_top_level_keys;
      const auto it = std::find(unique.begin(), unique.end(), key);
      if (it != unique.end()) {
        const auto index = static_cast<std::size_t>(it - unique.begin());
        if (unique_seen_[index]) return fail("duplicate field `" + key + "`" + location_at(text_, consumed()));
        unique_seen_[index] = true;
      }
    }
    // Straight onto the vector: the map's own insert would merge repeats.
    frame.members->emplace_back(std::move(key), nullptr);
    return true;
  }

  bool parse_error(std::size_t position, const std::string& last_token, const Value::exception& error) {
    std::string message = describe(error);
    // The library's text ends with "; last read: '<token>'". The token goes:
    // it can be as long as the whole text and can hold the very bytes that
    // are not UTF-8.
    const std::string excerpt = "; last read: '" + last_token + "'";
    if (const std::size_t at = message.find(excerpt); at != std::string::npos) message.erase(at, excerpt.size());
    // Outside strings the lexer takes a NUL byte for the end of the text.
    if (position >= 1 && position <= text_.size() && text_[position - 1] == '\0') {
      const std::string_view eof = "unexpected end of input";
      if (const std::size_t at = message.find(eof); at != std::string::npos) {
        message.replace(at, eof.size(), "unexpected NUL byte");
      }
    }
    return fail(message + location_at(text_, position));
  }

  bool failed() const { return error_.has_value(); }
  const std::string& error() const { return *error_; }
  Value& root() { return root_; }

 private:
  struct Frame {
    Value::array_t* elements;  // exactly one of these is set
    Members* members;
  };

  std::size_t consumed() const { return json::consumed(text_, read_end_); }

  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  // Where the next value goes: the root, a new array element, or the value
  // of the member whose key was just read.
  Value& slot() {
    if (stack_.empty()) return root_;
    Frame& frame = stack_.back();
    if (frame.elements != nullptr) return frame.elements->emplace_back();
    return frame.members->back().second;
  }

  bool put(Value&& value) {
    slot() = std::move(value);
    return true;
  }

  bool open(Value::value_t type) {
    if (stack_.size() >= options_.max_depth) {
      // The bracket that went too deep is the last byte read.
      return fail("recursion limit exceeded" + location_at(text_, consumed()));
    }
    Value& container = slot();
    container = Value(type);
    if (type == Value::value_t::array) {
      stack_.push_back({container.get_ptr<Value::array_t*>(), nullptr});
    } else {
      stack_.push_back({nullptr, container.get_ptr<Value::object_t*>()});
    }
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  std::string_view text_;
  const ParseOptions& options_;
  const char* const& read_end_;
  std::vector<bool> unique_seen_;
  std::vector<Frame> stack_;
  Value root_;
  std::optional<std::string> error_;
};

}  // namespace

Result<Value> parse_strict(std::string_view text, const ParseOptions& options) {
  const char* read_end = text.data();
  try {
    Builder builder(text, options, read_end);
    const TrackingIterator first(text.data(), &read_end);
    const TrackingIterator last(text.data() + text.size(), &read_end);
    const bool parsed = Value::sax_parse(first, last, &builder);
    if (builder.failed()) return unexpected(builder.error());
    if (!parsed) return unexpected("invalid JSON" + location_at(text, consumed(text, read_end)));
    // The lexer stops at a NUL byte as if the text ended there. No NUL can be
    // part of a value that parsed, so any NUL is trailing junk.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
      return unexpected("syntax error while parsing value - unexpected NUL byte; expected end of input" +
                        location_at(text, nul + 1));
    }
    return std::move(builder.root());
  } catch (const Value::exception& error) {
    return unexpected(describe(error) + location_at(text, consumed(text, read_end)));
  } catch (const std::bad_alloc&) {
    return unexpected(std::string("out of memory while parsing JSON"));
  }
}

std::string location_of_end(std::string_view text) { return location_at(text, text.size()); }

}  // namespace tolvane::json
