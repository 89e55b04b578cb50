#pragma once

#include <string>
#include <string_view>

#include "bridge/page_channel.h"

namespace tolvane::webview {

// Who hears an event from window `source`: pages listening for it without a
// window label, or under `source`'s label.
inline auto listens_for(std::string_view event, const std::string& source) {
  return [event = std::string(event), source](bridge::PageChannel& target) {
    return target.listeners().has({std::nullopt, event}) || target.listeners().has({source, event});
  };
}

}  // namespace tolvane::webview
