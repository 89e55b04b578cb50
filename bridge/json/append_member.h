#pragma once

#include <string>

#include "bridge/json/strict_parse.h"

namespace tolvane::json {

// Adds a member at the end, keeping any earlier member of the same key (the
// object's map would otherwise merge them).
inline void append_member(Value& object, std::string key, Value value) {
  auto& members = object.get_ref<Value::object_t&>();
  static_cast<Value::object_t::Container&>(members).emplace_back(std::move(key), std::move(value));
}

}  // namespace tolvane::json
