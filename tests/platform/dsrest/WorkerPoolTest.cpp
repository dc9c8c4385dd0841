// The worker pool: lanes with their own limits and queues, delayed jobs that wait without a
// worker, stopping.

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dsrest/WorkerPool.h"

namespace ovisto::dsrest {
namespace {

using namespace std::chrono_literals;

// A job that holds its worker until the latch opens.
class Latch {
 public:
  // The flag is set under the lock, so no waiter can miss it between its check and its wait. Every
  // job blocked in Wait is woken.
  void Open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    // Counting itself as waiting and notifying before blocking is what lets WaitForWaiting see how
    // many jobs hold their workers.
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  bool WaitForWaiting(int count) {
    std::unique_lock lock(mutex_);
    // This returns false if fewer than count jobs arrive within 10 s, so a stuck pool fails the
    // test instead of hanging it.
    return changed_.wait_for(lock, 10s, [&] { return waiting_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int waiting_ = 0;
};

// Counts the jobs of one kind running at once.
struct Concurrency {
  std::atomic<int> now{0};
  std::atomic<int> most{0};
  // `most` is raised to the running count with a compare-exchange loop. A failed
  // compare_exchange_weak reloads `seen`, so the loop stops once `most` is at least `running`. For
  // example, a second job entering makes `now` 2 and moves `most` from 1 to 2.
  void Enter() {
    const int running = ++now;
    int seen = most;
    while (running > seen && !most.compare_exchange_weak(seen, running)) {
    }
  }
  void Leave() { --now; }
};

TEST(WorkerPool, ALaneRunsNoMoreThanItsLimitWhileOtherLanesGoOn) {
  // The pool has four workers. Per the full-lane test below, the second argument bounds how many
  // jobs one lane may hold waiting.
  WorkerPool pool(4, 100);
  pool.SetLaneLimit("login", 1);
  pool.Start();
  Latch latch;
  Concurrency login;
  std::atomic<int> done{0};
  // All six login jobs block on the latch. With a lane limit of 1, only one of them may run and
  // the rest queue.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(pool.Submit("login", [&] {
      login.Enter();
      latch.Wait();
      login.Leave();
      ++done;
    }));
  }
  // One login job holds its worker; the other three workers still serve the default lane.
  ASSERT_TRUE(latch.WaitForWaiting(1));
  std::promise<void> others;
  std::atomic<int> otherJobs{0};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pool.Submit("", [&] {
      if (++otherJobs == 3) others.set_value();
    }));
  }
  // The three default-lane jobs must all finish while the login job still holds its worker.
  EXPECT_EQ(others.get_future().wait_for(10s), std::future_status::ready);
  latch.Open();
  // The loop polls for up to 10 s so the queued login jobs can drain one by one before Stop.
  for (int i = 0; i < 1000 && done < 6; ++i) std::this_thread::sleep_for(10ms);
  pool.Stop();
  EXPECT_EQ(done, 6);
  EXPECT_EQ(login.most, 1);
}

TEST(WorkerPool, EachLaneOfAFamilyRunsNoMoreThanTheFamilyLimit) {
  WorkerPool pool(6, 100);
  pool.SetLaneFamilyLimit("db ", 2);
  pool.SetLaneLimit("db own", 1);  // a lane's own limit wins over its family's
  pool.Start();
  Latch latch;
  Concurrency first, second, own;
  std::atomic<int> done{0};
  auto hold = [&](Concurrency& lane) {
    return [&] {
      lane.Enter();
      latch.Wait();
      lane.Leave();
      ++done;
    };
  };
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(pool.Submit("db first", hold(first)));
    ASSERT_TRUE(pool.Submit("db second", hold(second)));
    ASSERT_TRUE(pool.Submit("db own", hold(own)));
  }
  // Two of each family lane and one of its own: the sixth worker is still free.
  ASSERT_TRUE(latch.WaitForWaiting(5));
  std::promise<void> other;
  ASSERT_TRUE(pool.Submit("", [&] { other.set_value(); }));
  EXPECT_EQ(other.get_future().wait_for(10s), std::future_status::ready);
  latch.Open();
  for (int i = 0; i < 1000 && done < 12; ++i) std::this_thread::sleep_for(10ms);
  pool.Stop();
  EXPECT_EQ(done, 12);
  // The peak counts show that each family lane got the family limit of 2, while "db own" kept its
  // own limit of 1.
  EXPECT_EQ(first.most, 2);
  EXPECT_EQ(second.most, 2);
  EXPECT_EQ(own.most, 1);
}

TEST(WorkerPool, AFullLaneRefusesNewJobsAndOtherLanesStillTakeThem) {
  // There is one worker, and each lane may hold two waiting jobs.
  WorkerPool pool(1, 2);
  pool.Start();
  Latch latch;
  ASSERT_TRUE(pool.Submit("a", [&] { latch.Wait(); }));
  ASSERT_TRUE(latch.WaitForWaiting(1));
  std::atomic<int> ran{0};
  EXPECT_TRUE(pool.Submit("a", [&] { ++ran; }));
  EXPECT_TRUE(pool.Submit("a", [&] { ++ran; }));
  EXPECT_FALSE(pool.Submit("a", [&] { ++ran; })) << "lane a holds its limit of 2";
  EXPECT_TRUE(pool.Submit("b", [&] { ++ran; }));
  EXPECT_TRUE(pool.Submit(
      "a", [&] { ++ran; }, 1ms))
      << "a delayed job was admitted already";
  latch.Open();
  for (int i = 0; i < 500 && ran < 4; ++i) std::this_thread::sleep_for(10ms);
  // Four jobs must run: the two queued in lane a, the one in lane b, and the delayed one.
  EXPECT_EQ(ran, 4);
}

TEST(WorkerPool, ADelayedJobWaitsWithoutAWorkerAndRunsAfterItsTime) {
  // There is a single worker. The delayed job is submitted first, yet "now" must run before it, so
  // a delayed job cannot be holding the only worker while it waits.
  WorkerPool pool(1, 10);
  pool.Start();
  std::mutex mutex;
  std::vector<std::string> order;
  std::promise<void> finished;
  const auto submitted = WorkerPool::Clock::now();
  WorkerPool::Clock::time_point delayedRan;
  ASSERT_TRUE(pool.Submit(
      "",
      [&] {
        delayedRan = WorkerPool::Clock::now();
        const std::lock_guard lock(mutex);
        order.push_back("delayed");
        finished.set_value();
      },
      300ms));
  ASSERT_TRUE(pool.Submit("", [&] {
    const std::lock_guard lock(mutex);
    order.push_back("now");
  }));
  ASSERT_EQ(finished.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_EQ(order, (std::vector<std::string>{"now", "delayed"}));
  EXPECT_GE(delayedRan - submitted, 300ms);
}

TEST(WorkerPool, StopDropsWaitingJobsAndWaitsForRunningOnes) {
  WorkerPool pool(1, 10);
  pool.Start();
  Latch latch;
  std::atomic<bool> runningEnded{false};
  ASSERT_TRUE(pool.Submit("", [&] {
    latch.Wait();
    runningEnded = true;
  }));
  ASSERT_TRUE(latch.WaitForWaiting(1));
  // Both waiting jobs keep a copy of `dropped`. A use_count back at 1 shows both jobs were
  // destroyed without running.
  auto dropped = std::make_shared<int>(0);
  std::atomic<int> ran{0};
  ASSERT_TRUE(pool.Submit("", [&ran, dropped] { ++ran; }));
  ASSERT_TRUE(pool.Submit(
      "", [&ran, dropped] { ++ran; }, 50ms));
  // Stop runs on another thread. It must still be blocked after 200 ms, because the running job
  // holds the latch until it is opened.
  auto stopped = std::async(std::launch::async, [&] { pool.Stop(); });
  EXPECT_EQ(stopped.wait_for(200ms), std::future_status::timeout) << "a job still runs";
  latch.Open();
  ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(runningEnded);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(dropped.use_count(), 1) << "the dropped jobs were destroyed";
  EXPECT_FALSE(pool.Submit("", [] {})) << "a stopped pool takes no job";
}

}  // namespace
}  // namespace ovisto::dsrest
