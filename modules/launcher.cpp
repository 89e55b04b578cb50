#include "modules/launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace tolvane::modules {
namespace {

// strerror_r comes in two flavours: GNU returns the text, XSI fills the buffer.
[[maybe_unused]] const char* error_text(int, const char* buffer) { return buffer; }
[[maybe_unused]] const char* error_text(const char* text, const char*) { return text; }

std::string os_error(int code) {
  char buffer[256] = "";
  std::string text = error_text(strerror_r(code, buffer, sizeof buffer), buffer);
  return text + " (os error " + std::to_string(code) + ")";
}

// Owns the spawn attributes and file actions for one launch.
class SpawnSetup {
 public:
  SpawnSetup() {
    actions_ok_ = posix_spawn_file_actions_init(&actions_) == 0;
    attributes_ok_ = posix_spawnattr_init(&attributes_) == 0;
  }
  ~SpawnSetup() {
    if (actions_ok_) posix_spawn_file_actions_destroy(&actions_);
    if (attributes_ok_) posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // 0 or an errno value.
  int prepare() {
    if (!actions_ok_ || !attributes_ok_) return ENOMEM;
    // Opened in the child, so no descriptor of ours is ever visible to other
    // threads' children.
    if (int e = posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0)) return e;
    if (int e = posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0)) return e;
    if (int e = posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0)) return e;
    // The child starts with no signal blocked and SIGPIPE at its default,
    // whatever this thread's mask or the process's disposition.
    sigset_t empty, reset;
    sigemptyset(&empty);
    sigemptyset(&reset);
    sigaddset(&reset, SIGPIPE);
    if (int e = posix_spawnattr_setsigmask(&attributes_, &empty)) return e;
    if (int e = posix_spawnattr_setsigdefault(&attributes_, &reset)) return e;
    return posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
  bool actions_ok_ = false;
  bool attributes_ok_ = false;
};

}  // namespace

Result<void> launch_and_wait(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.find('\0') != std::string::npos) return unexpected(std::string("nul byte found in provided data"));
  for (const auto& argument : arguments)
    if (argument.find('\0') != std::string::npos) return unexpected(std::string("nul byte found in provided data"));

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  SpawnSetup setup;
  if (int e = setup.prepare()) return unexpected(os_error(e));
  pid_t child = 0;
  // glibc reports a failed exec as the return value, not as an exit status.
  if (int e = posix_spawnp(&child, program.c_str(), setup.actions(), setup.attributes(), argv.data(), environ))
    return unexpected(os_error(e));

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return unexpected(os_error(errno));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  return unexpected("Launcher failed with ExitStatus(unix_wait_status(" + std::to_string(status) + "))");
}

}  // namespace tolvane::modules
