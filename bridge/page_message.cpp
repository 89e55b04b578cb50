/*
 * Turns a page's posted JSON text into a PageMessage. The text is parsed strictly, refusing
 * repeats of the four named top-level keys. Those keys are then read into typed members. Every
 * other top-level member is moved into the payload in the order the parsed object yields them.
 */
#include "bridge/page_message.h"

#include <array>

#include "bridge/json/append_member.h"
#include "bridge/json/typed_reader.h"

namespace tolvane::bridge {
namespace {

constexpr std::array<std::string_view, 4> kNamedKeys = {"cmd", "callback", "error", "__bridgeModule"};

bool is_named(std::string_view key) {
  for (auto named : kNamedKeys)
    if (key == named) return true;
  return false;
}

}  // namespace

Result<PageMessage> parse_page_message(std::string_view text) {
  json::ParseOptions options;
  options.unique_top_level_keys.assign(kNamedKeys.begin(), kNamedKeys.end());
  auto parsed = json::parse_strict(text, options);
  if (!parsed) return unexpected(parsed.error());

  PageMessage message;
  // The flag marks a key as required; only `__bridgeModule` may be absent.
  const json::Field fields[] = {
      {"cmd", true, json::into(message.cmd)},
      {"callback", true, json::into(message.callback)},
      {"error", true, json::into(message.error)},
      {"__bridgeModule", false, json::into(message.module)},
  };
  if (auto read = json::read_object(*parsed, fields, "a map"); !read)
    return unexpected(read.error() + json::location_of_end(text));

  // Moving values out is fine here: `parsed` is not read again.
  for (auto& [key, value] : parsed->get_ref<json::Value::object_t&>())
    if (!is_named(key)) json::append_member(message.payload, key, std::move(value));
  return message;
}

}  // namespace tolvane::bridge
