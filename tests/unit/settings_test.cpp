/*
 * Checks the values build_app_settings produces with no development address. These cover the
 * product data, the single main window, a brownfield setup with security switches off and no
 * remote access, and a shell open pattern that is anchored at the start, uses Unicode word
 * characters and can be shared by threads. A development address replaces the app address.
 */
#include "settings/app_settings.h"

#include <gtest/gtest.h>

#include <thread>

namespace tolvane {
namespace {

std::shared_ptr<const AppSettings> product_settings() {
  auto settings = build_app_settings();
  EXPECT_TRUE(settings) << settings.error();
  return *settings;
}

TEST(AppSettings, ProductValues) {
  auto s = product_settings();
  EXPECT_EQ(s->product.name, "Tolvane");
  EXPECT_EQ(s->product.version, (SemanticVersion{8, 31, 0, {}, {}}));
  EXPECT_EQ(s->product.version.to_string(), "8.31.0");
  EXPECT_FALSE(s->product.authors.empty());
  // std::string::size counts bytes, so this pins the UTF-8 byte length of the description, not its
  // character count.
  EXPECT_EQ(s->product.description.size(), 218u);
  for (const char* feature : {"一键创作", "AI对话", "AI绘画", "AI视频生成", "文档分析", "AI智能体", "AI换脸",
                              "图像理解", "多种AI工具", "AI音乐生成", "自定义预设应用", "语音识别系统"})
    EXPECT_NE(s->product.description.find(feature), std::string::npos) << feature;

  EXPECT_EQ(s->app_address.scheme(), "https");
  EXPECT_EQ(s->app_address.path(), "/");
  EXPECT_EQ(s->app_address.text(), "https://" + s->app_address.host() + "/");
  const std::string& id = s->identifier;
  EXPECT_EQ(std::count(id.begin(), id.end(), '.'), 2) << "reverse-domain id: " << id;

  EXPECT_FALSE(s->inject_global_api);
  EXPECT_EQ(s->pattern, "brownfield");
  EXPECT_FALSE(s->security.csp);
  EXPECT_FALSE(s->security.freeze_prototype);
  EXPECT_FALSE(s->security.use_http_scheme);
  EXPECT_EQ(s->security.disable_asset_csp_modification, AssetCspModificationSwitch(false));
  EXPECT_TRUE(s->security.remote_access.empty());
  EXPECT_TRUE(s->policy.shell_programs.empty());
  ASSERT_TRUE(s->policy.shell_open_pattern);
  // The pattern is anchored, is case-sensitive on the prefix, and needs at least one word
  // character after the prefix plus one more character of anything.
  EXPECT_EQ(s->policy.shell_open_pattern->source(), R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  EXPECT_TRUE(s->assets.files.empty());
  EXPECT_FALSE(s->window_icon);
  EXPECT_EQ(s->packaging.icons, std::vector<std::string>{"icons/favicon.ico"});
  EXPECT_EQ(s->packaging.macos_minimum_system_version, "10.13");
}

TEST(AppSettings, MainWindowValues) {
  auto s = product_settings();
  ASSERT_EQ(s->windows.size(), 1u);
  const WindowSettings& w = s->windows[0];
  EXPECT_EQ(w.label, "main");
  ASSERT_TRUE(std::holds_alternative<AppPage>(w.url));
  EXPECT_EQ(std::get<AppPage>(w.url).path, "index.html");
  EXPECT_EQ(w.title, "Tolvane智能助手");
  EXPECT_EQ(w.width, 1280);
  EXPECT_EQ(w.height, 800);
  EXPECT_FALSE(w.x || w.y || w.min_width || w.min_height || w.max_width || w.max_height);
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable && w.visible && w.decorations);
  EXPECT_TRUE(w.file_drop_enabled && w.focus);
  EXPECT_FALSE(w.center || w.fullscreen || w.maximized || w.always_on_top || w.content_protected);
  EXPECT_FALSE(w.hidden_title || w.accept_first_mouse || w.transparent || w.skip_taskbar);
  EXPECT_FALSE(w.theme || w.tabbing_identifier || w.user_agent);
  EXPECT_EQ(w.title_bar_style, TitleBarStyle::visible);
}

TEST(AppSettings, OpenPatternUsesUnicodeWordCharactersFromTheStart) {
  auto s = product_settings();
  const CompiledPattern& pattern = *s->policy.shell_open_pattern;
  // \w matches letters of other scripts, so the Chinese and Greek hosts pass.
  for (const char* yes : {"https://example.com", "http://a.b", "mailto:me@x.org", "tel:12345", "https://例子.中国/",
                          "https://Ωmega.gr/", "https://a_b.c/then anything"})
    EXPECT_TRUE(pattern.matches_at_start(yes)) << yes;
  for (const char* no : {"https://", "https://-x.com", "ftp://x.com", " https://x.com", "javascript:alert(1)",
                         "tel:", "mailto:.x", "xhttps://a.com", "https://a", "https://\xff\xfe.com"})
    EXPECT_FALSE(pattern.matches_at_start(no)) << no;
}

TEST(AppSettings, OpenPatternServesSeveralThreadsAtOnce) {
  auto s = product_settings();
  std::vector<std::thread> threads;
  std::atomic<int> matches{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Four threads making 500 calls each on one shared compiled pattern must give 2000 matches.
      for (int i = 0; i < 500; ++i) matches += s->policy.shell_open_pattern->matches_at_start("https://例子.com/x");
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(matches.load(), 2000);
}

TEST(AppSettings, DevelopmentAddressReplacesTheServiceAddress) {
  // The development address comes back with a lower-case scheme and a trailing / path. A bad
  // address yields an error that quotes it.
  auto s = build_app_settings({"HTTP://127.0.0.1:5173"});
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ((*s)->app_address.text(), "http://127.0.0.1:5173/");
  auto bad = build_app_settings({"not a url"});
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("not a url"), std::string::npos);
}

}  // namespace
}  // namespace tolvane
