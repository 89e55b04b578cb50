#pragma once
// Finds the asset a path names in the compiled-in table, with the fallbacks
// a single-page application relies on.

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "settings/app_settings.h"

namespace tolvane::app_scheme {

// Receives diagnostic text, each piece a whole line with its "\n".
using DiagnosticSink = std::function<void(std::string_view)>;

// Writes to standard error.
DiagnosticSink standard_error_sink();

struct FoundAsset {
  std::string key;    // the resolved asset key
  std::string bytes;  // decompressed
};

// Tries P, P + ".html", P + "/index.html" and "index.html", in that order; an
// entry that does not decompress counts as missing. When P itself is missing,
// "Asset `P` not found; fallback to P.html" goes to the sink. Fails with a
// not-found message naming P when every candidate is missing.
Result<FoundAsset> find_asset(const AssetTable& table, std::string_view path, const DiagnosticSink& sink);

}  // namespace tolvane::app_scheme
