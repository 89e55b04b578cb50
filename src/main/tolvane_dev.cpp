// The web team's build: the product, with URL as its app address (so a page on
// the developer's own server is the application's own page) and the web
// inspector enabled.

#include <iostream>

#include "settings/app_settings.h"
#include "shell/gtk/gtk_shell.h"
#include "startup/application.h"

namespace {

int usage(const std::string& problem) {
  std::cerr << "tolvane-dev: " << problem << "\n"
            << "usage: tolvane-dev URL\n"
            << "  URL  absolute http or https address of the page to open, e.g. http://127.0.0.1:5173/\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage("missing URL");
  if (argc > 2) return usage("expected one URL, got " + std::to_string(argc - 1) + " arguments");
  auto url = tolvane::Url::parse(argv[1]);
  if (!url) return usage(url.error());
  if (!url->is_web()) return usage("\"" + std::string(argv[1]) + "\" is not an http or https address");

  tolvane::SettingsOverrides overrides{url->text()};
  tolvane::LaunchOptions options;
  options.web_inspector = true;
  return tolvane::run_bridge_application([&] { return tolvane::build_app_settings(overrides); },
                                         tolvane::shell::gtk::GtkShell::create, options,
                                         std::vector<std::string>(argv, argv + argc), std::cerr);
}
