/*
 * Builds asset tables for tests. Each file's content is Brotli-compressed, because the lookup code
 * decodes stored bytes before serving them. A fixed PNG signature is also provided for
 * type-sniffing tests.
 */
#pragma once
// Asset tables for tests, compressed the way the build compresses assets.

#include <brotli/encode.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/app_settings.h"

namespace tolvane::app_scheme::testing {

inline std::string brotli(std::string_view content) {
  // The output buffer is sized to the encoder's worst case plus slack. size goes in as the
  // capacity and comes back as the bytes written.
  std::string out(BrotliEncoderMaxCompressedSize(content.size()) + 16, '\0');
  std::size_t size = out.size();
  // Quality 5 with the default window. If compression fails, the result is an empty string, which
  // brotli_decode rejects.
  const bool ok = BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                        content.size(), reinterpret_cast<const std::uint8_t*>(content.data()), &size,
                                        reinterpret_cast<std::uint8_t*>(out.data()));
  if (!ok) return {};
  // Trims the buffer down to the bytes the encoder actually produced.
  out.resize(size);
  return out;
}

// Keys to uncompressed content.
inline AssetTable table_of(const std::vector<std::pair<std::string, std::string>>& files) {
  AssetTable table;
  for (const auto& [key, content] : files) table.files[key] = Asset{brotli(content)};
  return table;
}

// The length 16 is given explicitly because the literal contains NUL bytes that would otherwise
// end the string early.
inline const std::string kPng = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);

}  // namespace tolvane::app_scheme::testing
