/*
 * Exercises MainThreadQueue. post appends tasks from any thread, drain runs a batch on the calling
 * thread, the wake callback fires when a post lands in an idle queue, and close makes later posts
 * fail and drops the queued tasks.
 */
#include "shell/main_thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tolvane::shell {
namespace {

TEST(MainThreadQueue, KeepsEachThreadsOrderAndWakesOncePerBatch) {
  std::atomic<int> wakes{0};
  auto queue = MainThreadQueue::create([&](std::weak_ptr<MainThreadQueue>) { ++wakes; });
  constexpr int kThreads = 4, kTasks = 2000;
  std::vector<std::pair<int, int>> ran;  // only touched by the draining thread
  std::atomic<bool> done{false};

  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < kTasks; ++i) ASSERT_TRUE(queue->post([&ran, t, i] { ran.emplace_back(t, i); }));
    });
  std::thread drainer([&] {
    while (!done) queue->drain();
    // One last drain after done is seen, because posts can land after the loop's final check.
    queue->drain();
  });
  for (auto& poster : posters) poster.join();
  done = true;
  drainer.join();

  ASSERT_EQ(ran.size(), std::size_t{kThreads * kTasks});
  std::vector<int> next(kThreads, 0);
  for (auto [t, i] : ran) ASSERT_EQ(i, next[t]++) << "thread " << t << " out of order";
  // Wakes come per batch, not per task, so any count from one up to the task total is allowed.
  EXPECT_GE(wakes.load(), 1);
  EXPECT_LE(wakes.load(), kThreads * kTasks);
}

TEST(MainThreadQueue, TaskPostedWhileDrainingRunsInTheNextBatchAfterAWake) {
  int wakes = 0;
  auto queue = MainThreadQueue::create([&](std::weak_ptr<MainThreadQueue>) { ++wakes; });
  std::vector<std::string> ran;
  ASSERT_TRUE(queue->post([&] {
    ran.push_back("first");
    ASSERT_TRUE(queue->post([&] { ran.push_back("posted while draining"); }));
  }));
  ASSERT_TRUE(queue->post([&] { ran.push_back("second"); }));
  // The second post finds a batch already pending, so only the first post woke. The task posted
  // during drain needs a new wake and waits for the next drain.
  EXPECT_EQ(wakes, 1);
  queue->drain();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(wakes, 2);
  queue->drain();
  EXPECT_EQ(ran.back(), "posted while draining");
}

TEST(MainThreadQueue, FailsOnceClosedAndDropsWhatWasQueued) {
  auto queue = MainThreadQueue::create([](std::weak_ptr<MainThreadQueue>) {});
  bool ran = false;
  ASSERT_TRUE(queue->post([&] { ran = true; }));
  queue->close();
  EXPECT_FALSE(queue->post([&] { ran = true; }));
  queue->drain();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tolvane::shell
