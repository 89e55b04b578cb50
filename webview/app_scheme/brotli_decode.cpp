/*
 * Decompresses a whole Brotli buffer in one call, feeding all input at once and draining the
 * output through a fixed chunk until the decoder reports an end state.
 */
#include "webview/app_scheme/brotli_decode.h"

#include <brotli/decode.h>

#include <array>
#include <cstdint>
#include <memory>

namespace tolvane::app_scheme {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

Result<std::string> brotli_decode(std::string_view compressed) {
  // The deleter ties the decoder's lifetime to this scope, so every return below destroys it.
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return unexpected(std::string("cannot create a Brotli decoder"));

  std::size_t available_in = compressed.size();
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
  std::array<std::uint8_t, 16384> chunk;
  std::string out;
  for (;;) {
    std::size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Output is kept before the result is examined, so the last chunk of a successful stream is
    // not lost.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return unexpected(std::string("bytes after the end of the Brotli stream"));
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        // The chunk was filled; the decoder holds its place in the input, so the loop just offers
        // a fresh chunk.
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // All input was handed over at once, so the stream is cut short.
        return unexpected(std::string("truncated Brotli stream"));
      case BROTLI_DECODER_RESULT_ERROR:
        return unexpected(std::string("damaged Brotli stream: ") +
                          BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())));
    }
  }
}

}  // namespace tolvane::app_scheme
