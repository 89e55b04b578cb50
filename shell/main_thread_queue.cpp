/*
 * Guards the task deque with one mutex and calls the wake callback only for the first post after
 * each drain, outside the lock.
 */
#include "shell/main_thread_queue.h"

namespace tolvane::shell {

std::shared_ptr<MainThreadQueue> MainThreadQueue::create(Wake wake) {
  return std::shared_ptr<MainThreadQueue>(new MainThreadQueue(std::move(wake)));
}

bool MainThreadQueue::post(Task task) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    tasks_.push_back(std::move(task));
    wake = !wake_pending_;
    wake_pending_ = true;
  }
  if (wake) wake_(weak_from_this());
  return true;
}

void MainThreadQueue::drain() {
  std::deque<Task> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(tasks_);
    // Tasks posted while this batch runs go into the emptied deque and, with the flag cleared,
    // trigger a fresh wake.
    wake_pending_ = false;
  }
  for (auto& task : batch) task();
}

void MainThreadQueue::close() {
  std::deque<Task> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(tasks_);
  }
  // Destroyed outside the lock: a task's captures may post on destruction.
}

}  // namespace tolvane::shell
