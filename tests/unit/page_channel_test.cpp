/*
 * Drives PageChannel through PageFixture. Scripts sent before the shell first commits the page are
 * held and then run in order, scripts from other threads reach the main thread in order, and a
 * closed window drops its scripts.
 */
#include "bridge/page_channel.h"

#include <gtest/gtest.h>

#include <thread>

#include "bridge_fixture.h"

namespace tolvane::bridge {
namespace {

TEST(PageChannel, HoldsScriptsUntilTheFirstCommitThenRunsThemInOrder) {
  testing::PageFixture fixture;
  fixture.page->send("one");
  fixture.page->send("two");
  EXPECT_TRUE(fixture.scripts().empty());
  fixture.shell->commit_page(fixture.window);
  fixture.page->send("three");
  fixture.shell->commit_page(fixture.window);  // later commits change nothing
  EXPECT_EQ(fixture.scripts(), (std::vector<std::string>{"one", "two", "three"}));
}

TEST(PageChannel, ScriptsFromAnotherThreadArriveOnTheMainThreadInOrder) {
  testing::PageFixture fixture;
  constexpr int kScripts = 3000;
  std::thread sender([&] {
    for (int i = 0; i < kScripts; ++i) ASSERT_TRUE(fixture.page->send(std::to_string(i)));
  });
  // The commit is posted onto the main-thread queue, so it happens inside run_until while the
  // sender may already be running. Scripts held before the commit and those sent after it must
  // still keep one order.
  fixture.shell->poster()->post([&] { fixture.shell->commit_page(fixture.window); });
  fixture.run_until([&] { return fixture.scripts().size() == kScripts; });
  sender.join();
  for (int i = 0; i < kScripts; ++i) ASSERT_EQ(fixture.scripts()[i], std::to_string(i));
}

TEST(PageChannel, DropsScriptsForAClosedWindowAndFailsOnceTheLoopHasEnded) {
  testing::PageFixture fixture;
  fixture.page->send("held");
  fixture.page->closed();
  fixture.shell->commit_page(fixture.window);
  fixture.page->send("after close");
  EXPECT_TRUE(fixture.scripts().empty());

  // An always-true predicate ends the loop at once; a send from another thread afterwards has no
  // loop to reach and returns false.
  fixture.run_until([] { return true; });
  bool sent = true;
  std::thread([&] { sent = fixture.page->send("too late"); }).join();
  EXPECT_FALSE(sent);
}

}  // namespace
}  // namespace tolvane::bridge
