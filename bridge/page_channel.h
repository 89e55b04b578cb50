#pragma once
// How native code reaches one window's page. Scripts may be sent from any
// thread; they are evaluated on the main thread, in the order each thread
// sent them, and held until the page's first navigation commits.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/listener_registry.h"
#include "settings/url.h"
#include "shell/shell.h"

namespace tolvane::bridge {

class PageChannel : public std::enable_shared_from_this<PageChannel> {
 public:
  PageChannel(shell::Shell& shell, shell::WindowId window, std::string label)
      : shell_(shell), poster_(shell.poster()), window_(window), label_(std::move(label)) {}

  // False only when the script cannot be handed to the main thread any more
  // (the loop has ended). A script for a closed window is dropped silently.
  bool send(std::string script);

  // Main thread only.
  void committed();
  void closed() { closed_ = true; }
  // `address` parsed, remembered until another address asks: every message
  // asks, and almost all come from the same frame at the same address.
  const std::optional<Url>& parsed_address(const std::string& address);

  const std::string& label() const { return label_; }
  shell::WindowId window() const { return window_; }
  // The keys under which this window's page listens for events.
  ListenerRegistry& listeners() { return listeners_; }

 private:
  void deliver(std::string script);

  shell::Shell& shell_;
  std::shared_ptr<shell::MainThreadPoster> poster_;
  shell::WindowId window_;
  std::string label_;
  ListenerRegistry listeners_;
  // Main thread only: the scripts waiting for the first commit, or none after it.
  std::optional<std::vector<std::string>> held_{std::in_place};
  bool closed_ = false;
  // Main thread only. Starts as the empty address, which parses to nothing.
  std::string parsed_text_;
  std::optional<Url> parsed_;
};

}  // namespace tolvane::bridge
