/*
 * Looks a path up in the compressed asset table, trying fallback keys and reporting a miss of the
 * path itself to a diagnostic sink.
 */
#include "webview/app_scheme/asset_lookup.h"

#include <array>
#include <iostream>

#include "webview/app_scheme/asset_path.h"
#include "webview/app_scheme/brotli_decode.h"

namespace tolvane::app_scheme {
namespace {

// A key absent from the table fails with "missing"; an entry that fails to decompress passes on
// the decoder's error. find_asset discards both messages.
Result<FoundAsset> load(const AssetTable& table, std::string key) {
  const auto entry = table.files.find(key);
  if (entry == table.files.end()) return unexpected(std::string("missing"));
  auto bytes = brotli_decode(entry->second.bytes);
  if (!bytes) return unexpected(bytes.error());
  return FoundAsset{std::move(key), std::move(*bytes)};
}

}  // namespace

DiagnosticSink standard_error_sink() {
  return [](std::string_view text) { std::cerr << text << std::flush; };
}

Result<FoundAsset> find_asset(const AssetTable& table, std::string_view path, const DiagnosticSink& sink) {
  const std::string p(path);
  if (auto found = load(table, asset_key(p))) return found;

  // Written once, before any fallback, and skipped when the sink is empty. For path about the
  // candidates are about.html, about/index.html, then index.html, each mapped through asset_key.
  if (sink) sink("Asset `" + p + "` not found; fallback to " + p + ".html\n");
  const std::array<std::string, 3> fallbacks = {p + ".html", p + "/index.html", "index.html"};
  for (const std::string& candidate : fallbacks) {
    if (auto found = load(table, asset_key(candidate))) return found;
  }
  return unexpected("asset not found: " + p);
}

}  // namespace tolvane::app_scheme
