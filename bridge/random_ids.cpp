#include "bridge/random_ids.h"

#include <unistd.h>

#include <array>
#include <cstdlib>

namespace tolvane::bridge {
namespace {

// Small draws only (at most 256 bytes, getentropy's limit on every platform).
void fill_random(void* buffer, std::size_t size) {
  if (getentropy(buffer, size) != 0) std::abort();  // no random source: nothing sound can be drawn
}

}  // namespace

std::uint32_t random_u32() {
  std::uint32_t value;
  fill_random(&value, sizeof value);
  return value;
}

std::uint64_t random_u64() {
  std::uint64_t value;
  fill_random(&value, sizeof value);
  return value;
}

std::string random_uuid_v4() {
  std::array<unsigned char, 16> bytes;
  fill_random(bytes.data(), bytes.size());
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0f];
  }
  return text;
}

}  // namespace tolvane::bridge
