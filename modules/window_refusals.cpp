/*
 * Maps a window operation name to the label its policy refusal quotes, falling back to the bare
 * "window" label for any name not in the table.
 */
#include "modules/window_refusals.h"

#include <map>

#include "modules/policy_refusal.h"

namespace tolvane::modules {

std::string window_refusal(std::string_view operation) {
  // Built on the first call, and C++ runs this initialisation only once even with concurrent
  // callers. toggleMaximize and __toggleMaximize share the combined maximize-and-unmaximize label,
  // and __toggleDevtools maps to "devtools" rather than a window label.
  static const std::map<std::string_view, std::string_view> kLabels = {
      {"center", "window > center"},
      {"requestUserAttention", "window > requestUserAttention"},
      {"setResizable", "window > setResizable"},
      {"setTitle", "window > setTitle"},
      {"maximize", "window > maximize"},
      {"unmaximize", "window > unmaximize"},
      {"toggleMaximize", "window > maximize and window > unmaximize"},
      {"minimize", "window > minimize"},
      {"unminimize", "window > unminimize"},
      {"show", "window > show"},
      {"hide", "window > hide"},
      {"close", "window > close"},
      {"setDecorations", "window > setDecorations"},
      {"setAlwaysOnTop", "window > setAlwaysOnTop"},
      {"setContentProtected", "window > setContentProtected"},
      {"setSize", "window > setSize"},
      {"setMinSize", "window > setMinSize"},
      {"setMaxSize", "window > setMaxSize"},
      {"setPosition", "window > setPosition"},
      {"setFullscreen", "window > setFullscreen"},
      {"setIcon", "window > setIcon"},
      {"setSkipTaskbar", "window > setSkipTaskbar"},
      {"setCursorGrab", "window > setCursorGrab"},
      {"setCursorVisible", "window > setCursorVisible"},
      {"setCursorIcon", "window > setCursorIcon"},
      {"setCursorPosition", "window > setCursorPosition"},
      {"setIgnoreCursorEvents", "window > setIgnoreCursorEvents"},
      {"startDragging", "window > startDragging"},
      {"print", "window > print"},
      {"__toggleMaximize", "window > maximize and window > unmaximize"},
      {"__toggleDevtools", "devtools"},
  };
  auto found = kLabels.find(operation);
  // For example "setTitle" gives a refusal quoting "window > setTitle", while an unlisted "foo"
  // gives one quoting just "window".
  return policy_refusal(found == kLabels.end() ? "window" : found->second);
}

}  // namespace tolvane::modules
