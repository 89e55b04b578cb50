#pragma once
// The standard application menu, and the ids of custom items.

#include <map>
#include <string>
#include <string_view>

#include "bridge/event_channel.h"
#include "shell/menu.h"

namespace tolvane::webview {

// The label of a system item, with `name` filled in and trimmed where the
// label carries one.
std::string system_label(shell::MenuAction action, std::string_view name);
std::optional<shell::Shortcut> system_shortcut(shell::MenuAction action);

shell::Menu default_menu(std::string_view product_name);

// Numeric ids of the custom items, depth first from 1, to their id texts.
std::map<int, std::string> custom_item_ids(const shell::Menu& menu);

// The user picked a custom item: "bridge://menu" with its id text, from `window`.
void emit_menu_event(const bridge::EventChannel& events, const std::string& window, const std::string& id);

}  // namespace tolvane::webview
