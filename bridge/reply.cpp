#include "bridge/reply.h"

#include <cstring>

#include "bridge/worker_pool.h"

namespace tolvane::bridge {

std::string argument_expression(std::string json_text) {
  if (json_text.size() <= kParseFormThreshold || (json_text[0] != '{' && json_text[0] != '[')) return json_text;

  // JSON.parse('…'): only backslashes and single quotes need a backslash.
  std::size_t extra = 0;
  for (char c : json_text) extra += (c == '\\' || c == '\'');
  const std::size_t size = json_text.size() + extra + std::strlen("JSON.parse('')");
  if (size >= kParseFormLimit) return json_text;

  std::string expression;
  expression.reserve(size);
  expression += "JSON.parse('";
  const char* p = json_text.data();
  const char* end = p + json_text.size();
  while (p < end) {
    const char* run = p;
    while (p < end && *p != '\\' && *p != '\'') ++p;
    expression.append(run, p);
    if (p < end) {
      expression += '\\';
      expression += *p++;
    }
  }
  expression += "')";
  return expression;
}

std::string reply_script(std::uint64_t callback_id, std::string_view argument) {
  const std::string name = "window[\"_" + std::to_string(callback_id) + "\"]";
  std::string script;
  script.reserve(argument.size() + 2 * name.size() + 200);
  script += name;
  script += " ? ";
  script += name;
  script += '(';
  script += argument;
  script += ") : console.warn(\"[BRIDGE] Couldn't find callback id ";
  script += std::to_string(callback_id);
  script +=
      " in window. This happens when the app is reloaded while the native side is running an asynchronous "
      "operation.\");";
  return script;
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
  window->send(reply_script(id, argument_expression(json_text)));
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
