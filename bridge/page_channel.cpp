/*
 * Runs scripts in the page's window on the main thread. send calls deliver directly there,
 * otherwise posts it with a shared pointer to the channel kept alive by the task. deliver drops
 * scripts once closed and queues them while held; committed runs the queue in order and stops
 * holding.
 */
#include "bridge/page_channel.h"

#include "shell/main_thread.h"

namespace tolvane::bridge {

bool PageChannel::send(std::string script) {
  if (shell::on_main_thread()) {
    deliver(std::move(script));
    return true;
  }
  return poster_->post([self = shared_from_this(), script = std::move(script)]() mutable {
    self->deliver(std::move(script));
  });
}

void PageChannel::deliver(std::string script) {
  if (closed_) return;
  if (held_) {
    held_->push_back(std::move(script));
    return;
  }
  shell_.evaluate_script(window_, script);
}

const std::optional<Url>& PageChannel::parsed_address(const std::string& address) {
  // Reparses only when the text changed; a failed parse is cached as none.
  if (address != parsed_text_) {
    auto url = Url::parse(address);
    parsed_ = url ? std::optional<Url>(std::move(*url)) : std::nullopt;
    parsed_text_ = address;
  }
  return parsed_;
}

void PageChannel::committed() {
  if (!held_) return;
  std::vector<std::string> scripts = std::move(*held_);
  held_.reset();
  if (closed_) return;
  for (const auto& script : scripts) shell_.evaluate_script(window_, script);
}

}  // namespace tolvane::bridge
