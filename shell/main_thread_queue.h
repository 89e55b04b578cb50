#pragma once
// The one FIFO through which every thread hands work to the main thread. A
// backend only supplies `wake`, which must arrange for drain() to be called on
// the main thread soon; it is called once per batch, from the posting thread.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "shell/shell.h"

namespace tolvane::shell {

class MainThreadQueue final : public MainThreadPoster, public std::enable_shared_from_this<MainThreadQueue> {
 public:
  using Task = std::function<void()>;
  using Wake = std::function<void(std::weak_ptr<MainThreadQueue>)>;

  static std::shared_ptr<MainThreadQueue> create(Wake wake);

  bool post(Task task) override;
  // Runs, in order, the tasks queued before the call. Main thread only.
  void drain();
  // Drops what is queued; every later post fails.
  void close();

 private:
  explicit MainThreadQueue(Wake wake) : wake_(std::move(wake)) {}

  std::mutex mutex_;
  std::deque<Task> tasks_;
  bool wake_pending_ = false;
  bool closed_ = false;
  Wake wake_;
};

}  // namespace tolvane::shell
