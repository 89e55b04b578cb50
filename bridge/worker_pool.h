#pragma once

#include <functional>

namespace tolvane::bridge {

// Runs the task on one of the module workers, which start on first use.
void run_on_worker(std::function<void()> task);

}  // namespace tolvane::bridge
