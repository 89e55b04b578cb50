#pragma once
// Identifiers drawn from the operating system's random source.

#include <cstdint>
#include <string>

namespace tolvane::bridge {

std::uint32_t random_u32();
std::uint64_t random_u64();
// A version-4 UUID in its usual text form: lower-case hexadecimal with hyphens.
std::string random_uuid_v4();

}  // namespace tolvane::bridge
