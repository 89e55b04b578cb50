/*
 * Launches a helper program through launch_and_wait and reads back the record file it writes, to
 * check what arrived: each argument as one unchanged string with no shell involved, the raw wait
 * status for any end but exit 0, the system's error text when starting fails, refusal of NUL bytes
 * before anything starts, correct results for concurrent launches, and a wait that outlasts signal
 * interruptions. SetUp makes a fresh temporary directory for each test and TearDown deletes it.
 */
#include "modules/launcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

namespace tolvane::modules {
namespace {

namespace fs = std::filesystem;

const std::string kFixture = TOLVANE_LAUNCH_FIXTURE;

// What the fixture wrote: its stdio report, then its arguments; nothing when it did not run.
struct Record {
  std::string stdio;
  std::vector<std::string> arguments;
};

// A missing file gives nullopt and an empty file an empty Record. Example: "r\0a\0\0b\0" gives
// stdio "r" and arguments {"a", "", "b"}. The loop ends when start reaches the size, so a final
// NUL adds no empty entry, while a last entry without a NUL is still kept.
std::optional<Record> read_record(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> entries;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    entries.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  if (entries.empty()) return Record{};
  return Record{entries.front(), std::vector<std::string>(entries.begin() + 1, entries.end())};
}

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the trailing XXXXXX in place, so the name must end with them and sit in a
    // writable buffer.
    std::string pattern = (fs::path(::testing::TempDir()) / "launcher-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path file(const std::string& name) const { return dir_ / name; }

  // Launches the fixture, recording into `record`, ending as `end` says.
  Result<void> run_fixture(const fs::path& record, const std::string& end, std::vector<std::string> arguments = {}) {
    // The helper takes its record path and end spec first and records only the arguments that
    // follow them.
    arguments.insert(arguments.begin(), {record.string(), end});
    return launch_and_wait(kFixture, arguments);
  }

  fs::path dir_;
};

TEST_F(LauncherTest, ArgumentsArriveSeparatelyAndUnchangedWithStreamsOnDevNull) {
  const fs::path marker = file("marker");
  // A shell would split, expand or run these entries; if either command substitution ran, the
  // marker file would exist.
  const std::vector<std::string> arguments = {
      "two words", "\"double\"", "'single'", "a;b", "$(touch " + marker.string() + ")", "`touch " + marker.string() + "`",
      "*", "", "名前 ✓ ü", "line\nbreak", "-x", "back\\slash", "a|b&c>d"};
  const fs::path record = file("record");
  auto launched = run_fixture(record, "exit:0", arguments);
  ASSERT_TRUE(launched) << launched.error();
  auto seen = read_record(record);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->stdio, "stdio:nnn");
  EXPECT_EQ(seen->arguments, arguments);
  EXPECT_FALSE(fs::exists(marker)) << "a shell interpreted the arguments";
}

TEST_F(LauncherTest, EndsOtherThanExitZeroGiveTheRawWaitStatus) {
  // A wait status holds the exit code times 256, or the bare signal number: exit:255 gives 65280
  // and signal:9 gives 9.
  const std::pair<std::string, std::string> cases[] = {
      {"exit:1", "Launcher failed with ExitStatus(unix_wait_status(256))"},
      {"exit:2", "Launcher failed with ExitStatus(unix_wait_status(512))"},
      {"exit:255", "Launcher failed with ExitStatus(unix_wait_status(65280))"},
      {"signal:9", "Launcher failed with ExitStatus(unix_wait_status(9))"},
      {"signal:15", "Launcher failed with ExitStatus(unix_wait_status(15))"},
  };
  for (const auto& [end, text] : cases) {
    auto launched = run_fixture(file("record"), end);
    ASSERT_FALSE(launched) << end;
    EXPECT_EQ(launched.error(), text);
  }
  EXPECT_TRUE(run_fixture(file("record"), "exit:0"));
}

TEST_F(LauncherTest, StartFailuresGiveTheSystemText) {
  const fs::path not_executable = file("plain");
  std::ofstream(not_executable) << "#!/bin/sh\nexit 0\n";
  fs::permissions(not_executable, fs::perms::owner_read | fs::perms::owner_write);
  // Missing programs give ENOENT whether they are named by path or searched for by name. A
  // directory gives EACCES, and so does a file whose permissions were replaced with owner read and
  // write only.
  const std::pair<std::string, std::string> cases[] = {
      {"/nonexistent/tolvane-no-such-program", "No such file or directory (os error 2)"},
      {"tolvane-no-such-program-on-path", "No such file or directory (os error 2)"},
      {dir_.string(), "Permission denied (os error 13)"},
      {not_executable.string(), "Permission denied (os error 13)"},
  };
  for (const auto& [program, text] : cases) {
    auto launched = launch_and_wait(program, {"x"});
    ASSERT_FALSE(launched) << program;
    EXPECT_EQ(launched.error(), text) << program;
  }
}

TEST_F(LauncherTest, NulBytesStartNothing) {
  using namespace std::string_literals;
  const fs::path record = file("record");
  // The s suffix keeps each embedded NUL; without it the literal would stop there.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {kFixture, {record.string(), "exit:0", "a\0b"s}},
      {kFixture, {record.string() + "\0"s, "exit:0"}},
      {kFixture + "\0tail"s, {record.string(), "exit:0"}},
  };
  for (const auto& [program, arguments] : cases) {
    auto launched = launch_and_wait(program, arguments);
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error(), "nul byte found in provided data");
    EXPECT_FALSE(fs::exists(record)) << "the fixture ran";
  }
}

TEST_F(LauncherTest, ThreadsLaunchAtOnceWithoutMixingUp) {
  constexpr int kThreads = 8, kRounds = 4;
  std::vector<std::string> failures[kThreads];
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const std::string tag = std::to_string(t) + "/" + std::to_string(round);
        const fs::path record = file("record-" + std::to_string(t) + "-" + std::to_string(round));
        // Odd t + round ends with exit:3, expected as 3 * 256 = 768. Each thread writes only its
        // own failures slot and record files, so no lock is needed.
        const bool fail = (t + round) % 2 == 1;
        auto launched = run_fixture(record, fail ? "exit:3" : "exit:0", {tag});
        auto seen = read_record(record);
        if (bool(launched) == fail) failures[t].push_back(tag + ": wrong outcome");
        if (fail && !launched && launched.error() != "Launcher failed with ExitStatus(unix_wait_status(768))")
          failures[t].push_back(tag + ": " + launched.error());
        // The helper records even on failing rounds, so this checks that each round's own tag
        // reached its own file.
        if (!seen || seen->arguments != std::vector<std::string>{tag}) failures[t].push_back(tag + ": wrong record");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& list : failures) EXPECT_EQ(list, std::vector<std::string>{});
}

// An empty handler is used rather than SIG_IGN, since an ignored signal is discarded and never
// interrupts the wait.
void ignore_signal(int) {}

TEST_F(LauncherTest, WaitingOutlastsInterruptingSignals) {
  struct sigaction handler {}, previous{};
  handler.sa_handler = ignore_signal;  // no SA_RESTART: waitpid sees EINTR
  sigemptyset(&handler.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &handler, &previous), 0);

  std::atomic<bool> done = false;
  std::optional<Result<void>> launched;
  std::thread waiter([&] {
    launched.emplace(run_fixture(file("record"), "sleep:300"));
    done = true;
  });
  // Signals the waiting thread every 10 ms until the launch returns. done is atomic because both
  // threads touch it, while launched is read only after join.
  while (!done) {
    pthread_kill(waiter.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  waiter.join();
  // Restores the previous disposition so later tests do not inherit this handler.
  sigaction(SIGUSR1, &previous, nullptr);
  ASSERT_TRUE(launched);
  EXPECT_TRUE(*launched) << launched->error();
}

}  // namespace
}  // namespace tolvane::modules
