#pragma once
// The scripts every window's page gets at document start, after the shell's
// own `ipc` channel script: post-message, metadata, main.

#include <string>
#include <string_view>
#include <vector>

#include "settings/app_settings.h"

namespace tolvane::bridge {

// The names of the page's event function and listener table: random
// version-4 UUIDs, drawn once per process, the same in every window.
struct PageNames {
  std::string event_function;
  std::string listener_table;
};
const PageNames& page_names();

// `labels` are the windows known when this one is made; the window's own
// label is added at the end when missing.
std::vector<std::string> injected_scripts(const AppSettings& settings, std::string_view label,
                                          std::vector<std::string> labels);

}  // namespace tolvane::bridge
