#pragma once
// Reads one command object with a module and runs it here, as the worker would.

#include <gtest/gtest.h>

#include <string>

#include "bridge/json/strict_parse.h"
#include "bridge/native_module.h"

namespace tolvane::testing {

// The answer as JSON text, or "error: " and the error text.
inline std::string call_module(const bridge::NativeModule& module, std::string_view message,
                               const std::shared_ptr<bridge::PageChannel>& window = nullptr) {
  auto parsed = json::parse_strict(message);
  EXPECT_TRUE(parsed) << parsed.error();
  if (!parsed) return "unparsable test input";
  auto task = module.read(*parsed, window);
  if (!task) return "error: " + task.error();
  auto outcome = (*task)();
  if (!outcome) return "error: " + (outcome.error().is_string() ? outcome.error().get<std::string>() : outcome.error().dump());
  return outcome->dump();
}

}  // namespace tolvane::testing
