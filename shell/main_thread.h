#pragma once

#include "base/result.h"

namespace tolvane::shell {

bool on_main_thread();

// The event loop belongs to the process's main thread; any other is refused.
Result<void> require_main_thread();

}  // namespace tolvane::shell
