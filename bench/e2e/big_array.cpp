/*
 * Builds the bench array by appending numbered records until a running count of its compact JSON
 * length reaches `bytes`.
 */
#include "big_array.h"

#include <string>

namespace tolvane::bench {

nlohmann::json big_array(std::size_t bytes) {
  nlohmann::json array = nlohmann::json::array();
  std::size_t size = 2;  // the brackets
  // For `bytes` of 2 or less the loop never runs and the array stays empty.
  for (std::size_t i = 0; size < bytes; ++i) {
    nlohmann::json record = {
        {"id", i},
        {"title", "Report " + std::to_string(i)},
        {"body", "It's \"quoted\" in C:\\data\\智能 — a line\nand\u2028more"},
    };
    size += record.dump().size() + 1;  // and its comma
    array.push_back(std::move(record));
  }
  return array;
}

}  // namespace tolvane::bench
