#pragma once
// Which pages may use the bridge: the app's own origin, and remote pages that
// a remote-access rule names.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/app_settings.h"

namespace tolvane::bridge {

// Same scheme, host and port (a scheme's default port counts as none).
bool is_local(const Url& app_address, const Url& page);

class RemoteAccess {
 public:
  explicit RemoteAccess(std::vector<RemoteAccessRule> rules) : rules_(std::move(rules)) {}

  struct Lookup {
    std::optional<RemoteAccessRule> rule;
    std::string refusal;  // the text a page without a rule gets
  };
  // The first rule naming both the window and the page's domain. Without one,
  // the refusal says which of the two no rule matched.
  Lookup find(std::string_view label, std::string_view address, const std::optional<Url>& page) const;

 private:
  mutable std::mutex mutex_;
  std::vector<RemoteAccessRule> rules_;
};

// "Scope not defined for window `L` and URL `A`. See <links>"
std::string scope_refusal(std::string_view label, std::string_view address);

}  // namespace tolvane::bridge
