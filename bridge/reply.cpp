#include "bridge/reply.h"

#include <bit>
#include <cstring>
#include <optional>

#include "bridge/worker_pool.h"

namespace tolvane::bridge {

namespace {

constexpr std::string_view kParseOpen = "JSON.parse('";
constexpr std::string_view kParseClose = "')";

// Escaping works on words of eight bytes, read and written in little-endian order.
static_assert(std::endian::native == std::endian::little);
constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kLow7Bits = 0x7f7f7f7f7f7f7f7f;

std::uint64_t load_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

void store_word(char* p, std::uint64_t word) { std::memcpy(p, &word, sizeof word); }

// 0x80 in each byte of `word` that is a backslash or a single quote, 0 in the others.
std::uint64_t quoted_bytes(std::uint64_t word) {
  auto zero_bytes = [](std::uint64_t x) { return ~(((x & kLow7Bits) + kLow7Bits) | x | kLow7Bits); };
  return zero_bytes(word ^ (kEveryByte * '\\')) | zero_bytes(word ^ (kEveryByte * '\''));
}

std::size_t count_quoted(std::string_view text) {
  std::size_t count = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) count += ((quoted_bytes(load_word(text.data() + i)) >> 7) * kEveryByte) >> 56;
  for (; i < text.size(); ++i) count += (text[i] == '\\' || text[i] == '\'');
  return count;
}

// Copies `text` with a backslash before each backslash and single quote, and
// returns the end. Whole words are stored, so up to 8 bytes past the end may
// be overwritten.
char* write_escaped(char* out, std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  for (; end - p >= 16; p += 8) {  // so that a word read from inside this one stays in the text
    const char* from = p;
    for (std::uint64_t quoted = quoted_bytes(load_word(p)); quoted != 0; quoted &= quoted - 1) {
      const char* at = p + (std::countr_zero(quoted) >> 3);
      store_word(out, load_word(from));
      out += at - from;
      *out++ = '\\';
      from = at;
    }
    store_word(out, load_word(from));
    out += p + 8 - from;
  }
  for (; p < end; ++p) {
    if (*p == '\\' || *p == '\'') *out++ = '\\';
    *out++ = *p;
  }
  return out;
}

// JSON.parse('…') of `json_text` appended to `out`, with `quoted` bytes to escape.
void append_parse_form(std::string& out, std::string_view json_text, std::size_t quoted) {
  out += kParseOpen;
  const std::size_t at = out.size();
  out.resize(at + json_text.size() + quoted + 8);  // room for the words stored past the end
  out.resize(write_escaped(out.data() + at, json_text) - out.data());
  out += kParseClose;
}

// How many bytes need escaping when the text goes to the page inside
// JSON.parse('…'); none when it goes as it is.
std::optional<std::size_t> parse_form_quotes(std::string_view json_text) {
  if (json_text.size() <= kParseFormThreshold || (json_text[0] != '{' && json_text[0] != '[')) return std::nullopt;
  const std::size_t quoted = count_quoted(json_text);
  if (json_text.size() + quoted + kParseOpen.size() + kParseClose.size() >= kParseFormLimit) return std::nullopt;
  return quoted;
}

constexpr std::string_view kMissingCallback =
    " in window. This happens when the app is reloaded while the native side is running an asynchronous "
    "operation.\");";

// The script around an argument of `argument_size` bytes, with the argument
// written by `append_argument`.
template <class AppendArgument>
std::string reply_around(std::uint64_t callback_id, std::size_t argument_size, AppendArgument append_argument) {
  const std::string id = std::to_string(callback_id);
  std::string script;
  script.reserve(argument_size + 3 * id.size() + kMissingCallback.size() + 96);
  script += "window[\"_";
  script += id;
  script += "\"] ? window[\"_";
  script += id;
  script += "\"](";
  append_argument(script);
  script += ") : console.warn(\"[BRIDGE] Couldn't find callback id ";
  script += id;
  script += kMissingCallback;
  return script;
}

}  // namespace

ArgumentExpression::ArgumentExpression(std::string_view json_text)
    : json_text_(json_text), quoted_(parse_form_quotes(json_text)) {}

std::size_t ArgumentExpression::reserve_size() const {
  if (!quoted_) return json_text_.size();
  return json_text_.size() + *quoted_ + kParseOpen.size() + kParseClose.size() + 8;
}

void ArgumentExpression::append_to(std::string& script) const {
  if (quoted_) append_parse_form(script, json_text_, *quoted_);
  else script += json_text_;
}

std::string argument_expression(std::string_view json_text) {
  const ArgumentExpression argument(json_text);
  std::string expression;
  expression.reserve(argument.reserve_size());
  argument.append_to(expression);
  return expression;
}

std::string reply_script(std::uint64_t callback_id, std::string_view argument) {
  return reply_around(callback_id, argument.size(), [&](std::string& script) { script += argument; });
}

std::string json_reply_script(std::uint64_t callback_id, std::string_view json_text) {
  const ArgumentExpression argument(json_text);
  return reply_around(callback_id, argument.reserve_size(), [&](std::string& script) { argument.append_to(script); });
}

Result<std::string> write_json(const Value& value) {
  try {
    return value.dump();
  } catch (const Value::exception& error) {
    std::string text = error.what();
    if (auto end = text.find("] "); text.starts_with("[json.exception") && end != std::string::npos)
      text.erase(0, end + 2);
    return unexpected(std::move(text));
  }
}

std::string json_string(std::string_view text) {
  return Value(std::string(text)).dump(-1, ' ', false, Value::error_handler_t::replace);
}

void ReplyHandle::send(std::uint64_t id, const std::string& json_text) {
  if (!window_) return;  // already consumed
  auto window = std::move(window_);
  window->send(json_reply_script(id, json_text));
}

void ReplyHandle::answer(const Value& value) && {
  auto text = write_json(value);
  if (!text) return send(error_, json_string(text.error()));
  send(callback_, *text);
}

void ReplyHandle::reject(std::string_view text) && { send(error_, json_string(text)); }

void ReplyHandle::reject_value(const Value& value) && {
  auto text = write_json(value);
  send(error_, text ? *text : json_string(text.error()));
}

void ReplyHandle::respond(const Outcome& outcome) && {
  if (outcome) return std::move(*this).answer(*outcome);
  std::move(*this).reject_value(outcome.error());
}

void ReplyHandle::answer_later(std::function<Outcome()> task) && {
  run_on_worker([reply = std::make_shared<ReplyHandle>(std::move(*this)), task = std::move(task)] {
    std::move(*reply).respond(task());
  });
}

}  // namespace tolvane::bridge
