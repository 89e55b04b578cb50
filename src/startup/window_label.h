#pragma once

#include <string_view>

namespace tolvane {

// A window label is made of Unicode letters and digits and "-", "/", ":", "_".
bool is_valid_window_label(std::string_view label);

}  // namespace tolvane
