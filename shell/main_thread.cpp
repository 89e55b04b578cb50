#include "shell/main_thread.h"

#if defined(__APPLE__)
#include <pthread.h>
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tolvane::shell {

bool on_main_thread() {
#if defined(__APPLE__)
  return pthread_main_np() != 0;
#else
  return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
#endif
}

Result<void> require_main_thread() {
  if (!on_main_thread()) return unexpected(std::string("On macOS, `EventLoop` must be created on the main thread!"));
  return {};
}

}  // namespace tolvane::shell
