#pragma once
// "Notification": switched off for good. Permission is always denied and
// notifications are refused unseen.

#include "bridge/native_module.h"

namespace tolvane::modules {

class NotificationModule final : public bridge::NativeModule {
 public:
  Result<bridge::ModuleTask> read(const json::Value& message,
                                  const std::shared_ptr<bridge::PageChannel>& window) const override;
};

}  // namespace tolvane::modules
