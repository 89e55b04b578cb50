#pragma once
// Logical units (points) to physical pixels: times the scale factor, rounded
// half away from zero and clamped to the integer type; not-a-number is 0.

#include <cmath>
#include <cstdint>
#include <limits>

namespace tolvane {

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct PixelPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const PixelPosition&) const = default;
};

template <class Int>
Int to_physical(double logical, double scale_factor) {
  const double value = std::round(logical * scale_factor);
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (value >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}

inline PixelSize physical_size(double width, double height, double scale_factor) {
  return {to_physical<std::uint32_t>(width, scale_factor), to_physical<std::uint32_t>(height, scale_factor)};
}

inline PixelPosition physical_position(double x, double y, double scale_factor) {
  return {to_physical<std::int32_t>(x, scale_factor), to_physical<std::int32_t>(y, scale_factor)};
}

}  // namespace tolvane
