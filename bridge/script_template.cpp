/*
 * Puts the compact JSON text of each named value in place of every `__TEMPLATE_<name>__` in a
 * script, taking the names in the order given.
 */
#include "bridge/script_template.h"

namespace tolvane::bridge {

std::string fill_template(std::string_view source, const std::vector<std::pair<std::string, json::Value>>& values) {
  std::string script(source);
  for (const auto& [name, value] : values) {
    const std::string placeholder = "__TEMPLATE_" + name + "__";
    const std::string text = value.dump(-1, ' ', false, json::Value::error_handler_t::replace);
    // The search resumes after the inserted text, so a value holding its own placeholder is not
    // filled again.
    for (auto at = script.find(placeholder); at != std::string::npos; at = script.find(placeholder, at + text.size()))
      script.replace(at, placeholder.size(), text);
  }
  return script;
}

}  // namespace tolvane::bridge
