#pragma once
// One window's native record of the keys under which its page listens. Other
// parts ask it only whether a key exists (the close decision, event tests).

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace tolvane::bridge {

struct ListenerKey {
  std::optional<std::string> window_label;  // the listener's filter, none for every window
  std::string event;
  auto operator<=>(const ListenerKey&) const = default;
};

class ListenerRegistry {
 public:
  void add(const ListenerKey& key, std::uint32_t id);
  // Removes the id from the first key holding it; a key left empty goes.
  void remove(std::uint32_t id);
  bool has(const ListenerKey& key) const;

 private:
  mutable std::mutex mutex_;
  std::map<ListenerKey, std::set<std::uint32_t>> keys_;
};

}  // namespace tolvane::bridge
