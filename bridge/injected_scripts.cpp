/*
 * Supplies the per-window scripts injected at document start and the random names they share.
 * page_names draws two UUIDs on its first call and keeps them for the process, so every window's
 * main script and every later event script refer to the same function and table.
 */
#include "bridge/injected_scripts.h"

#include <algorithm>
#include <utility>

#include "bridge/json/strict_parse.h"
#include "bridge/random_ids.h"
#include "bridge/script_template.h"
#include "bridge_scripts.h"

namespace tolvane::bridge {

using Value = json::Value;

const PageNames& page_names() {
  static const PageNames names{random_uuid_v4(), random_uuid_v4()};
  return names;
}

std::vector<std::string> injected_scripts(const AppSettings& settings, std::string_view label,
                                          std::vector<std::string> labels) {
  // A duplicate is not added: with labels {"main"} and label "main" the list stays one entry long.
  if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.emplace_back(label);
  const PageNames& names = page_names();

  std::vector<std::string> scripts;
  scripts.emplace_back(scripts::post_message_js);
  scripts.push_back(fill_template(scripts::metadata_js, {{"window_labels", Value(labels)}, {"current_label", Value(label)}}));
  // No global API bundle or plugin scripts exist to add to the main script.
  std::string freeze = settings.security.freeze_prototype ? "Object.freeze(Object.prototype);\n" : "";
  scripts.push_back(freeze + fill_template(scripts::main_js, {
                                               {"os_name", "macos"},
                                               {"protocol_scheme", settings.security.use_http_scheme ? "http" : "https"},
                                               {"event_function_name", names.event_function},
                                               {"listener_table_name", names.listener_table},
                                               {"pattern", settings.pattern},
                                           }));
  return scripts;
}

}  // namespace tolvane::bridge
