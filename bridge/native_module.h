#pragma once
// What the page may ask of a native module. A module reads its command object
// (refusing while reading, so a refused command's arguments are never looked
// at) and hands back the work to run on a module worker.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "bridge/page_channel.h"
#include "bridge/reply.h"

namespace tolvane::bridge {

using ModuleTask = std::function<Outcome()>;

class NativeModule {
 public:
  virtual ~NativeModule() = default;
  // An unreadable or refused command gives its error text.
  virtual Result<ModuleTask> read(const json::Value& message, const std::shared_ptr<PageChannel>& window) const = 0;
};

struct ModuleSet {
  std::map<std::string, std::shared_ptr<const NativeModule>, std::less<>> modules;  // by page-facing name
  // The refusal for a command name the Window module does not know.
  std::function<std::string(std::string_view command)> window_refusal;
};

// Runs one module call: the module named `module`, the call's payload (with
// its `message`), answered through `reply`.
void dispatch_module(const ModuleSet& set, const std::string& module, json::Value payload, ReplyHandle reply);

// "The `M` module is not enabled. You must enable one of its APIs in the allowlist."
std::string module_not_enabled(std::string_view module);

}  // namespace tolvane::bridge
