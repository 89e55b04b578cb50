#pragma once
// The application's set of open windows, by label. Any thread may look a window
// up; it is added after creation and removed on its destroyed event.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/window_attributes.h"

namespace tolvane {

class OpenWindows {
 public:
  // False (and nothing changes) when the label is taken.
  bool add(const std::string& label, shell::WindowId window);
  void remove(const std::string& label);
  std::optional<shell::WindowId> find(const std::string& label) const;
  bool contains(const std::string& label) const { return find(label).has_value(); }
  std::vector<std::string> labels() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, shell::WindowId> windows_;
};

}  // namespace tolvane
