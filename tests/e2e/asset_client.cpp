// The client as the product builds it, with a small table of assets of its own
// and two scripts handed to the page before its first navigation commits.
// usage: tolvane_asset_client URL

#include <brotli/encode.h>

#include <iostream>

#include "settings/app_settings.h"
#include "shell/gtk/gtk_shell.h"
#include "startup/application.h"

namespace {

// The buffer starts at the encoder's worst-case bound. size goes in as that capacity and comes
// back as the number of bytes written, which the string is then cut to.
std::string compress(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                        reinterpret_cast<const uint8_t*>(bytes.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// A 1x1 transparent PNG.
constexpr unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0d, 0x0a, 0x2d, 0xb4, 0x00, 0x00,
    0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tolvane_asset_client URL\n";
    return 2;
  }
  // The built settings are shared as const, so the source copies them before adding two compressed
  // asset entries keyed by path.
  auto settings = [&]() -> tolvane::Result<std::shared_ptr<const tolvane::AppSettings>> {
    auto built = tolvane::build_app_settings({argv[1]});
    if (!built) return built;
    auto copy = std::make_shared<tolvane::AppSettings>(**built);
    copy->assets.files["/page.html"] = {compress("<!doctype html><title>asset page</title><p>served from the table")};
    copy->assets.files["/logo.png"] = {compress(std::string_view(reinterpret_cast<const char*>(kPng), sizeof kPng))};
    return std::shared_ptr<const tolvane::AppSettings>(copy);
  };
  // Empty launch options mean the default commands and no inspector. argv is kept whole, program
  // name included.
  auto app = tolvane::Application::start(settings, tolvane::shell::gtk::GtkShell::create, {},
                                         std::vector<std::string>(argv, argv + argc));
  if (!app) {
    std::cerr << "error while running bridge application: " << app.error() << "\n";
    return 101;
  }
  auto main_window = (*app)->open_windows().find("main");
  // Both sends happen after start has opened the windows but before run starts the loop. The first
  // script creates the array that the second script pushes onto, so their order matters.
  main_window->page->send("window.__early = ['first'];");
  main_window->page->send("window.__early.push('second');");
  auto status = (*app)->run();
  // A loop failure yields 101 like the product entry point, but nothing is printed.
  return status ? *status : 101;
}
