#pragma once
// "Window": twenty questions about a window and the displays. Every operation
// that would change or create a window is refused.

#include <functional>
#include <optional>
#include <string>

#include "bridge/native_module.h"
#include "shell/shell.h"

namespace tolvane::modules {

class WindowModule final : public bridge::NativeModule {
 public:
  // `find_window` looks an open window up by label (any thread).
  using WindowLookup = std::function<std::optional<shell::WindowId>(const std::string& label)>;

  WindowModule(shell::Shell& shell, WindowLookup find_window)
      : shell_(shell), poster_(shell.poster()), find_window_(std::move(find_window)) {}

  Result<bridge::ModuleTask> read(const json::Value& message,
                                  const std::shared_ptr<bridge::PageChannel>& window) const override;

 private:
  shell::Shell& shell_;
  std::shared_ptr<shell::MainThreadPoster> poster_;
  WindowLookup find_window_;
};

}  // namespace tolvane::modules
