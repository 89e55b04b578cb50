#pragma once
// Starts a program directly (no shell in between) with its standard streams on
// /dev/null, and waits for it to end.

#include <string>
#include <vector>

#include "base/result.h"

namespace tolvane::modules {

// Succeeds when the program ran and exited with code 0. Otherwise the error is
// one of:
//   "<system description> (os error <errno>)"  starting or waiting failed
//   "nul byte found in provided data"           nothing was started
//   "Launcher failed with ExitStatus(unix_wait_status(<raw wait status>))"
// A program name without a slash is looked up on PATH. Safe to call from
// several threads at once.
Result<void> launch_and_wait(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace tolvane::modules
