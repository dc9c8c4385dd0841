/*
 * Sends SIGTERM, SIGHUP and SIGINT to the test process in turn. Each one must call TSessionEnd's
 * callback exactly once, on the thread that pumps events, even when the same signal arrives a
 * second time.
 */
#include <csignal>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "console/SessionEnd.h"
#include "tests/console/ConsoleTestSupport.h"

namespace ovisto::console {
namespace {

TEST(SessionEndTest, TheSessionsSignalsEndTheProgramOnceOnTheWindowThread) {
  for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(number);
    int ended = 0;
    std::thread::id thread;
    {
      TSessionEnd sessionEnd([&] {
        ++ended;
        thread = std::this_thread::get_id();
      });
      ASSERT_EQ(::kill(::getpid(), number), 0);
      EXPECT_TRUE(testing::ProcessEventsUntil([&] { return ended > 0; }));
      ASSERT_EQ(::kill(::getpid(), number), 0);
      testing::ProcessEventsUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    EXPECT_EQ(ended, 1) << "once";
    EXPECT_EQ(thread, std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace ovisto::console
