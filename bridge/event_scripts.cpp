/*
 * Builds the JavaScript text that delivers events to a page. delivery_script concatenates a
 * guarded call of the page's event function with an envelope of event, windowLabel and payload.
 * listen_script and unlisten_script fill shared templates with the process-wide listener table
 * name, the event and the listener id; listen also adds the window label and handler.
 */
#include "bridge/event_scripts.h"

#include "bridge/injected_scripts.h"
#include "bridge/reply.h"
#include "bridge/script_template.h"
#include "bridge_scripts.h"

namespace tolvane::bridge {

std::string delivery_script(std::string_view event_json, std::string_view source_label_json,
                            std::string_view payload_json) {
  // Built by hand, not from a template: it is on every event's path.
  const std::string function = "window[\"" + page_names().event_function + "\"]";
  // The payload is written as ArgumentExpression writes a reply's answer; its reserve_size feeds
  // the single reservation below.
  const ArgumentExpression payload(payload_json);
  std::string script;
  script.reserve(function.size() * 2 + event_json.size() + source_label_json.size() + payload.reserve_size() + 64);
  script += function;
  // The `f && f(...)` guard makes the script do nothing when the page has no event function.
  script += " && ";
  script += function;
  script += "({event: ";
  script += event_json;
  script += ", windowLabel: ";
  script += source_label_json;
  script += ", payload: ";
  payload.append_to(script);
  script += "});";
  return script;
}

std::string listen_script(std::string_view event, std::uint32_t id, const std::optional<std::string>& window_label,
                          std::uint64_t handler) {
  return fill_template(scripts::listen_js, {
                                               {"listener_table_name", page_names().listener_table},
                                               {"event", std::string(event)},
                                               {"id", id},
                                               {"window_label", window_label ? json::Value(*window_label) : nullptr},
                                               {"handler", "_" + std::to_string(handler)},
                                           });
}

std::string unlisten_script(std::string_view event, std::uint32_t id) {
  return fill_template(scripts::unlisten_js, {
                                                 {"listener_table_name", page_names().listener_table},
                                                 {"event", std::string(event)},
                                                 {"id", id},
                                             });
}

}  // namespace tolvane::bridge
