/*
 * Checks that ControlSignals turns SIGUSR1, SIGUSR2, SIGINT and SIGTERM into Pause, Continue, Stop
 * and Stop, one request per signal in order. The test does not assume the handler has run when
 * kill returns. It waits up to five seconds per signal for the handler to append under the mutex,
 * and after the watcher's scope ends it checks that nothing more arrived.
 */
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/svcmgr/ControlSignals.h"

namespace ovisto::svcmgr {
namespace {

TEST(ControlSignals, MapsEachSignalToItsRequestInOrder) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<ControlRequest> seen;
  {
    ControlSignals signals([&](ControlRequest request) {
      const std::lock_guard lock(mutex);
      seen.push_back(request);
      changed.notify_all();
    });
    const std::vector<std::pair<int, ControlRequest>> cases = {
        {SIGUSR1, ControlRequest::Pause},
        {SIGUSR2, ControlRequest::Continue},
        {SIGINT, ControlRequest::Stop},
        {SIGTERM, ControlRequest::Stop},
    };
    for (const auto& [signalNumber, expected] : cases) {
      const size_t before = seen.size();
      ::kill(::getpid(), signalNumber);
      std::unique_lock lock(mutex);
      // With a predicate and a timeout, a lost signal fails this case with its number instead of
      // hanging the test.
      ASSERT_TRUE(
          changed.wait_for(lock, std::chrono::seconds(5), [&] { return seen.size() > before; }))
          << "signal " << signalNumber;
      EXPECT_EQ(seen.back(), expected) << "signal " << signalNumber;
    }
  }
  EXPECT_EQ(seen.size(), 4u);  // ending the watcher delivers nothing to the handler
}

}  // namespace
}  // namespace ovisto::svcmgr
