#pragma once
// The application's set of open windows, by label. Any thread may look a window
// up; it is added after creation and removed on its destroyed event.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bridge/page_channel.h"
#include "shell/window_attributes.h"

namespace tolvane {

struct OpenWindow {
  shell::WindowId id = 0;
  std::shared_ptr<bridge::PageChannel> page;
};

class OpenWindows {
 public:
  // False (and nothing changes) when the label is taken.
  bool add(const std::string& label, OpenWindow window);
  void remove(const std::string& label);
  std::optional<OpenWindow> find(const std::string& label) const;
  bool contains(const std::string& label) const { return find(label).has_value(); }
  std::vector<std::string> labels() const;
  std::vector<std::shared_ptr<bridge::PageChannel>> pages() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, OpenWindow> windows_;
};

}  // namespace tolvane
