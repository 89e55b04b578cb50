// The product: every setting compiled in, no option of its own.

#include <iostream>

#include "settings/app_settings.h"
#include "shell/gtk/gtk_shell.h"
#include "startup/application.h"

int main(int argc, char** argv) {
  return tolvane::run_bridge_application([] { return tolvane::build_app_settings(); },
                                         tolvane::shell::gtk::GtkShell::create, {},
                                         std::vector<std::string>(argv, argv + argc), std::cerr);
}
