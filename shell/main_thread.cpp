/*
 * Tells whether the calling thread is the process's main thread, with pthread_main_np on Apple
 * systems and elsewhere by comparing the thread id with the process id, and refuses any other.
 */
#include "shell/main_thread.h"

#if defined(__APPLE__)
#include <pthread.h>
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tolvane::shell {

bool on_main_thread() {
  // Asked on every reply; a thread's answer never changes.
#if defined(__APPLE__)
  thread_local const bool is_main = pthread_main_np() != 0;
#else
  thread_local const bool is_main = static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
#endif
  return is_main;
}

Result<void> require_main_thread() {
  if (!on_main_thread()) return unexpected(std::string("On macOS, `EventLoop` must be created on the main thread!"));
  return {};
}

}  // namespace tolvane::shell
