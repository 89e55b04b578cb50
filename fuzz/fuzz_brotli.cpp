// Raw bytes as a Brotli stream: the decoder must fail cleanly on damage,
// truncation and trailing bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "webview/app_scheme/brotli_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto decoded = tolvane::app_scheme::brotli_decode(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)decoded;
  return 0;
}
