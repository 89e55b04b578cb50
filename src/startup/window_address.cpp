/*
 * Chooses the address a window's web view starts at, from an absolute URL or an app page resolved
 * against a base.
 */
#include "startup/window_address.h"

namespace tolvane {

Result<Url> resolve_window_address(const WindowAddress& address, const Url& app_address) {
  if (const auto* absolute = std::get_if<Url>(&address)) return *absolute;

  Url base = app_address;
  if (!app_address.is_web()) {
    // The base is parsed from a fixed literal, and a parse error is returned rather than thrown.
    auto own_scheme = Url::parse("bridge://localhost");
    if (!own_scheme) return unexpected(own_scheme.error());
    base = std::move(*own_scheme);
  }
  const std::string& path = std::get<AppPage>(address).path;
  if (path == "index.html") return base;
  return base.resolve(path);
}

}  // namespace tolvane
