/*
 * Routes each text a page posts. handle drops invalid UTF-8 silently, reports unparsable JSON to
 * the page's console, and decides whether the posting frame is local to the app address or needs a
 * remote-access rule. It then sends the message to the page-load hook, a module, the plugin check
 * or the app's command handler, rejecting through the reply when scope forbids.
 */
#include "bridge/intake.h"

#include <algorithm>

#include "base/utf8.h"
#include "bridge/json/typed_reader.h"
#include "bridge/page_message.h"

namespace tolvane::bridge {
namespace {

constexpr std::string_view kNotAllowed = "Not allowed by the scope";
constexpr std::string_view kPluginPrefix = "plugin:";

// The command name without any "plugin:", up to the first "|".
std::string plugin_name(std::string_view cmd) {
  std::string name;
  for (std::size_t at = 0; at < cmd.size();) {
    // Each "plugin:" is removed wherever it occurs: "plugin:fs|read" gives "fs|read", cut to "fs"
    // at the bar.
    if (cmd.substr(at).starts_with(kPluginPrefix)) {
      at += kPluginPrefix.size();
    } else {
      name += cmd[at++];
    }
  }
  return name.substr(0, name.find('|'));
}

}  // namespace

void Intake::handle(const std::shared_ptr<PageChannel>& window, std::string_view body,
                    std::string_view frame_address) const {
  if (!is_valid_utf8(body)) return;

  auto message = parse_page_message(body);
  if (!message) {
    window->send("console.error(" + json_string("JSON error: " + message.error()) + ")");
    return;
  }

  // Judged by the sending frame, not the top-level page: a frame of another
  // origin inside the service's page must not speak for it.
  const std::string address(frame_address);
  const std::optional<Url>& page_url = window->parsed_address(address);
  const bool local = page_url && is_local(app_address_, *page_url);
  RemoteAccess::Lookup scope;
  if (!local) scope = remote_access_->find(window->label(), address, page_url);

  // Checked before the scope refusal, so a remote page without a rule still reports its load.
  if (message->cmd == "__initialized") {  // never answered, never refused
    const json::Value* url = json::find_member(message->payload, "url");
    if (url && url->is_string() && page_loaded_) page_loaded_(window, url->get<std::string>());
    return;
  }

  ReplyHandle reply(window, message->callback, message->error);
  // A remote frame without a matching rule is refused with the lookup's own reason.
  if (!local && !scope.rule) return std::move(reply).reject(scope.refusal);

  if (message->module) {
    if (!local && !scope.rule->allow_modules) return std::move(reply).reject(kNotAllowed);
    return dispatch_module(modules_, *message->module, std::move(message->payload), std::move(reply));
  }

  if (message->cmd.starts_with(kPluginPrefix)) {
    std::string name = plugin_name(message->cmd);
    // Local frames skip the allow-list; remote ones must name the plugin in their rule before
    // reaching the not-found answer.
    const auto& allowed = local ? std::vector<std::string>{} : scope.rule->plugins;
    if (!local && std::find(allowed.begin(), allowed.end(), name) == allowed.end())
      return std::move(reply).reject(kNotAllowed);
    return std::move(reply).reject("plugin " + name + " not found");  // no plugins are registered
  }

  app_commands_(PageCall{window, std::move(message->cmd), std::move(message->payload), std::move(reply)});
}

}  // namespace tolvane::bridge
