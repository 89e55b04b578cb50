/*
 * Keeps, under one mutex, a map from each listener key to the ids listening under it; add always
 * inserts an id and remove drops emptied keys.
 */
#include "bridge/listener_registry.h"

namespace tolvane::bridge {

void ListenerRegistry::add(const ListenerKey& key, std::uint32_t id) {
  std::lock_guard lock(mutex_);
  keys_[key].insert(id);
}

void ListenerRegistry::remove(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  for (auto it = keys_.begin(); it != keys_.end(); ++it) {
    if (it->second.erase(id) == 0) continue;
    // Erasing before returning keeps has() false for keys without ids.
    if (it->second.empty()) keys_.erase(it);
    return;
  }
}

bool ListenerRegistry::has(const ListenerKey& key) const {
  std::lock_guard lock(mutex_);
  return keys_.count(key) != 0;
}

}  // namespace tolvane::bridge
