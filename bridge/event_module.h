#pragma once
// "Event": pages listen for, stop listening for, and emit events.

#include <memory>

#include "bridge/event_channel.h"
#include "bridge/native_module.h"

namespace tolvane::bridge {

class EventModule final : public NativeModule {
 public:
  explicit EventModule(std::shared_ptr<const EventChannel> channel) : channel_(std::move(channel)) {}
  Result<ModuleTask> read(const json::Value& message, const std::shared_ptr<PageChannel>& window) const override;

 private:
  std::shared_ptr<const EventChannel> channel_;
};

}  // namespace tolvane::bridge
