#pragma once
// A worker's question for the main thread, where all window state lives. The
// worker waits, without a time limit, until the main thread has answered or
// dropped the question.

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "shell/main_thread.h"
#include "shell/shell.h"

namespace tolvane::bridge {

inline constexpr std::string_view kCannotSend = "failed to send message to the webview";
inline constexpr std::string_view kNoAnswer = "failed to receive message from webview";

// `question` runs on the main thread; none means it could not be answered.
template <class T>
Result<T> ask_main_thread(shell::MainThreadPoster& poster, std::function<std::optional<T>()> question) {
  if (shell::on_main_thread()) {
    if (auto answer = question()) return std::move(*answer);
    return unexpected(std::string(kNoAnswer));
  }
  // Fulfilled by the main thread, or with none if the task is dropped unrun.
  struct Pending {
    std::promise<std::optional<T>> promise;
    bool answered = false;
    ~Pending() {
      if (!answered) promise.set_value(std::nullopt);
    }
  };
  auto pending = std::make_shared<Pending>();
  auto answer = pending->promise.get_future();
  bool posted = poster.post([pending, question = std::move(question)]() mutable {
    std::optional<T> value = question();
    pending->answered = true;
    pending->promise.set_value(std::move(value));
  });
  pending.reset();
  if (!posted) return unexpected(std::string(kCannotSend));
  if (auto value = answer.get()) return std::move(*value);
  return unexpected(std::string(kNoAnswer));
}

}  // namespace tolvane::bridge
