#pragma once
// The one reply that ends every routed or refused call: a script that calls
// the page function named by the call's success or error CallbackId.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "bridge/json/strict_parse.h"
#include "bridge/page_channel.h"

namespace tolvane::bridge {

using json::Value;
// An answer (value) or an error (value); errors made by the bridge are strings.
using Outcome = Result<Value, Value>;

// Objects and arrays whose JSON is longer than this reach the page as a
// string to parse, which the engine reads far faster than a literal.
inline constexpr std::size_t kParseFormThreshold = 10240;
inline constexpr std::size_t kParseFormLimit = 1073741822;

// The expression that stands for a value, given its compact JSON text: the
// text itself, or JSON.parse('…') of it. Shared by replies and event
// deliveries, so that a page gets the same value either way. Borrows the
// text, which must outlive it.
class ArgumentExpression {
 public:
  explicit ArgumentExpression(std::string_view json_text);
  // Bytes to reserve for it: its size, plus room that append_to may write past its end.
  std::size_t reserve_size() const;
  void append_to(std::string& script) const;

 private:
  std::string_view json_text_;
  std::optional<std::size_t> quoted_;  // bytes to escape, when it takes the parse form
};

// The expression alone, as a new string.
std::string argument_expression(std::string_view json_text);
// The script that hands `argument` to the page function `_<id>`, or warns on
// the console when the page no longer has it.
std::string reply_script(std::uint64_t callback_id, std::string_view argument);
// reply_script(callback_id, argument_expression(json_text)), written in one
// pass into one buffer: a large answer is copied once, not three times.
std::string json_reply_script(std::uint64_t callback_id, std::string_view json_text);
// Compact JSON text, or the writer's error text (invalid UTF-8 in a string).
Result<std::string> write_json(const Value& value);
// A JSON string literal of `text` (invalid UTF-8 becomes U+FFFD).
std::string json_string(std::string_view text);

// The window and the two CallbackIds of one call. Move-only, and every reply
// operation consumes it: a call cannot be answered twice.
class ReplyHandle {
 public:
  ReplyHandle(std::shared_ptr<PageChannel> window, std::uint64_t callback, std::uint64_t error)
      : window_(std::move(window)), callback_(callback), error_(error) {}
  ReplyHandle(ReplyHandle&& other) noexcept = default;
  ReplyHandle& operator=(ReplyHandle&&) = delete;
  ReplyHandle(const ReplyHandle&) = delete;
  ReplyHandle& operator=(const ReplyHandle&) = delete;

  void answer(const Value& value) &&;
  void reject(std::string_view text) &&;
  void reject_value(const Value& value) &&;
  void respond(const Outcome& outcome) &&;
  // Runs `task` on a module worker and replies with what it yields.
  void answer_later(std::function<Outcome()> task) &&;

  const std::shared_ptr<PageChannel>& window() const { return window_; }

 private:
  void send(std::uint64_t id, const std::string& json_text);

  std::shared_ptr<PageChannel> window_;
  std::uint64_t callback_;
  std::uint64_t error_;
};

}  // namespace tolvane::bridge
