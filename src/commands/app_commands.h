#pragma once
// The application's own commands: calls that name no module and no plugin.

#include "bridge/intake.h"

namespace tolvane {

void handle_app_command(bridge::PageCall call);

}  // namespace tolvane
