#pragma once
// "App": who the product is. Show and hide are refused.

#include "bridge/native_module.h"
#include "settings/app_settings.h"

namespace tolvane::modules {

inline constexpr std::string_view kBridgeVersion = "1.6.1";

class AppModule final : public bridge::NativeModule {
 public:
  explicit AppModule(ProductInfo product) : product_(std::move(product)) {}
  Result<bridge::ModuleTask> read(const json::Value& message,
                                  const std::shared_ptr<bridge::PageChannel>& window) const override;

 private:
  ProductInfo product_;
};

}  // namespace tolvane::modules
