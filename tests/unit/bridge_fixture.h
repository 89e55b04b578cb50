#pragma once
// A window on the headless shell with its page channel, as start-up makes it.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "bridge/page_channel.h"
#include "shell/headless/headless_shell.h"

namespace tolvane::testing {

// A window with the given attributes and web view, and its page channel.
inline std::shared_ptr<bridge::PageChannel> open_page(shell::HeadlessShell& shell,
                                                      const shell::WindowAttributes& attributes,
                                                      const shell::WebViewAttributes& webview) {
  const shell::WindowId window = *shell.create_window(attributes);
  EXPECT_TRUE(shell.create_webview(window, webview));
  return std::make_shared<bridge::PageChannel>(shell, window, attributes.label);
}

inline std::shared_ptr<bridge::PageChannel> open_page(shell::HeadlessShell& shell, const std::string& label,
                                                      const shell::WebViewAttributes& webview) {
  shell::WindowAttributes attributes;
  attributes.label = label;
  return open_page(shell, attributes, webview);
}

struct PageFixture {
  std::unique_ptr<shell::HeadlessShell> shell = std::move(*shell::HeadlessShell::create());
  shell::WindowId window = 0;
  std::shared_ptr<bridge::PageChannel> page;

  explicit PageFixture(std::string url = "https://app.tolvane.com/", std::string label = "main") {
    shell::WebViewAttributes webview;
    webview.start_url = std::move(url);
    webview.on_commit = [this] { page->committed(); };
    page = open_page(*shell, label, webview);
    window = page->window();
  }

  const std::vector<std::string>& scripts() const { return shell->window(window).evaluated_scripts; }

  // Runs the loop until `done` holds, checking after every batch of tasks.
  void run_until(std::function<bool()> done) {
    std::function<void()> check = [&] {
      if (done()) return shell->terminate();
      std::this_thread::yield();
      shell->poster()->post(check);
    };
    shell->poster()->post(check);
    auto status = shell->run({});
    ASSERT_TRUE(status) << status.error();
  }
};

}  // namespace tolvane::testing
