#pragma once
// The application's one settings record. Every value is compiled in; the record
// is built once at start-up and shared read-only for the life of the process.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "settings/compiled_pattern.h"
#include "settings/semantic_version.h"
#include "settings/url.h"

namespace tolvane {

struct ProductInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
};

enum class WindowTheme { light, dark };
enum class TitleBarStyle { visible, transparent, overlay };

// A page of the application itself, as a path relative to the app address.
struct AppPage {
  std::string path;
};
using WindowAddress = std::variant<AppPage, Url>;

struct WindowSettings {
  std::string label;
  WindowAddress url = AppPage{"index.html"};
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> x, y;
  std::optional<double> min_width, min_height;
  std::optional<double> max_width, max_height;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_top = false;
  bool content_protected = false;
  std::optional<WindowTheme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::visible;
  bool hidden_title = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> user_agent;
  bool file_drop_enabled = true;
  bool accept_first_mouse = false;
  bool focus = true;
  bool transparent = false;
  bool skip_taskbar = false;
};

// A policy text, or directive name to sources.
using ContentSecurityPolicy = std::variant<std::string, std::map<std::string, std::vector<std::string>>>;
// Off wholly (true), or only for the listed directives.
using AssetCspModificationSwitch = std::variant<bool, std::vector<std::string>>;

struct RemoteAccessRule {
  std::optional<std::string> scheme;
  std::string domain;
  std::vector<std::string> windows;
  std::vector<std::string> plugins;
  bool allow_modules = false;
};

struct SecuritySettings {
  std::optional<ContentSecurityPolicy> csp;
  bool freeze_prototype = false;
  bool use_http_scheme = false;
  AssetCspModificationSwitch disable_asset_csp_modification = false;
  std::vector<RemoteAccessRule> remote_access;
};

struct AllowedProgram {
  std::string program;
  std::vector<std::string> arguments;
};

struct PageApiPolicy {
  std::optional<CompiledPattern> shell_open_pattern;
  std::map<std::string, AllowedProgram> shell_programs;
};

// A file served under the application's own URL scheme.
struct Asset {
  std::string bytes;  // Brotli-compressed content
};
// A hash source for an HTML asset's policy, e.g. "'sha256-...'".
struct CspHash {
  enum class Kind { script, style };
  Kind kind;
  std::string source;
};
// Keys are asset keys: paths beginning with "/".
struct AssetTable {
  std::map<std::string, Asset> files;
  std::vector<CspHash> global_csp_hashes;                       // for every HTML asset
  std::map<std::string, std::vector<CspHash>> html_csp_hashes;  // per HTML asset
};

struct PackagingSettings {
  std::vector<std::string> icons;
  std::string macos_minimum_system_version;
};

struct AppSettings {
  ProductInfo product;
  std::string identifier;
  Url app_address;
  bool inject_global_api = false;
  std::string pattern;
  std::vector<WindowSettings> windows;
  SecuritySettings security;
  PageApiPolicy policy;
  AssetTable assets;
  std::optional<std::string> window_icon;  // no image type yet: no window has an icon
  PackagingSettings packaging;
};

// What a developer build may change: where the application's pages come from.
struct SettingsOverrides {
  std::optional<std::string> app_address;
};

// Builds the record from the compiled-in values. Fails only if a compiled-in
// (or overridden) value cannot be turned into its run-time form.
Result<std::shared_ptr<const AppSettings>> build_app_settings(const SettingsOverrides& overrides = {});

}  // namespace tolvane
