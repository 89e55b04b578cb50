/*
 * Fills the settings record from compiled-in constants: one main window, product identity and
 * packaging, then the three values that need parsing (app address, version, shell-open pattern). A
 * parse failure stops the build and returns that parser's error text, so a bad constant fails at
 * start-up.
 */
#include "settings/app_settings.h"

namespace tolvane {
namespace {

constexpr const char* kProductName = "Tolvane";
constexpr const char* kVersionText = "8.31.0";
constexpr const char* kAppAddress = "https://app.tolvane.com/";
constexpr const char* kShellOpenPattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

WindowSettings main_window() {
  WindowSettings window;
  window.label = "main";
  window.url = AppPage{"index.html"};
  window.title = "Tolvane智能助手";
  window.width = 1280;
  window.height = 800;
  return window;  // every other field keeps the default of WindowSettings
}

}  // namespace

Result<std::shared_ptr<const AppSettings>> build_app_settings(const SettingsOverrides& overrides) {
  auto settings = std::make_shared<AppSettings>();

  settings->product.name = kProductName;
  settings->product.authors = "Tolvane";
  settings->product.description =
      "个人场景一键创作，集AI对话、AI绘画、AI视频生成、文档分析、AI智能体、AI换脸、图像理解、"
      "多种AI工具组合、AI音乐生成、自定义预设应用与语音识别系统于一体。";
  settings->identifier = "com.tolvane.desktop";

  settings->windows.push_back(main_window());

  settings->pattern = "brownfield";
  settings->inject_global_api = false;
  settings->packaging.icons = {"icons/favicon.ico"};
  settings->packaging.macos_minimum_system_version = "10.13";

  // A developer build's override replaces the compiled-in address. Either text must parse as a URL
  // that has a scheme.
  auto address = Url::parse(overrides.app_address.value_or(kAppAddress));
  if (!address) return unexpected(address.error());
  settings->app_address = std::move(*address);

  auto version = SemanticVersion::parse(kVersionText);
  if (!version) return unexpected(version.error());
  settings->product.version = std::move(*version);

  auto pattern = CompiledPattern::compile(kShellOpenPattern);
  if (!pattern) return unexpected(pattern.error());
  settings->policy.shell_open_pattern = std::move(*pattern);

  return std::shared_ptr<const AppSettings>(std::move(settings));
}

}  // namespace tolvane
