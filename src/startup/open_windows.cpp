/*
 * Each method holds the one mutex for its whole body, so calls from any thread see a consistent
 * map. Results are copies (an optional entry, a list of labels, shared page pointers), so callers
 * use them after the lock is released, even if the entry has since been removed. The map is
 * ordered, so labels and pages come out in label order.
 */
#include "startup/open_windows.h"

namespace tolvane {

bool OpenWindows::add(const std::string& label, OpenWindow window) {
  std::lock_guard lock(mutex_);
  // emplace leaves an existing entry untouched, and .second reports whether the insert happened.
  return windows_.emplace(label, std::move(window)).second;
}

void OpenWindows::remove(const std::string& label) {
  std::lock_guard lock(mutex_);
  // Removing a label that is absent does nothing.
  windows_.erase(label);
}

std::optional<OpenWindow> OpenWindows::find(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> OpenWindows::labels() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& entry : windows_) out.push_back(entry.first);
  return out;
}

}  // namespace tolvane

namespace tolvane {

std::vector<std::shared_ptr<bridge::PageChannel>> OpenWindows::pages() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<bridge::PageChannel>> out;
  // Copying the shared pointers keeps each page alive for the caller, even if its window is
  // removed meanwhile.
  for (const auto& entry : windows_) out.push_back(entry.second.page);
  return out;
}

}  // namespace tolvane
