#pragma once
// The threads that run method calls, apart from the network threads: calls that may wait for a
// database, the log or a slow computation never hold up handshakes, reads and writes.
//
//   WorkerPool pool(16, 256);               // 16 workers, at most 256 calls waiting per lane
//   pool.SetLaneLimit("login", 2);          // at most 2 calls of lane "login" at once
//   pool.SetLaneFamilyLimit("db ", 4);      // at most 4 at once in each lane "db <anything>"
//   pool.Start();
//   if (!pool.Submit("", job)) ...          // false: the lane's queue is full (answer 503)
//   pool.Submit("login", job, 500ms);       // runs no earlier than 500 ms from now
//   pool.Stop();                            // drops what waits, waits for running jobs
//
// Lanes: every job belongs to a lane (a name; "" is the default lane). A lane runs at most its
// limit of jobs at once (the number of workers unless SetLaneLimit, or SetLaneFamilyLimit for a
// lane whose name begins with the family's prefix, says less), so one kind of call cannot take
// every worker, and each lane has its own bounded queue. Among the lanes that
// may run, the job that waits longest goes first. A delayed job waits in the pool without a
// worker; when its time comes it joins its lane's queue whatever the queue's length (it was
// admitted when it was submitted).
//
// Threads: every member may be called from any thread, jobs included (a job may submit more
// jobs). A job must not throw; one that does is ended and the exception dropped. Jobs dropped at
// Stop() are destroyed without running.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ovisto::dsrest {

class WorkerPool {
 public:
  using Clock = std::chrono::steady_clock;
  using Job = std::function<void()>;

  WorkerPool(std::size_t workers, std::size_t queueLimit);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // At most `running` jobs of `lane` at once (at least 1).
  void SetLaneLimit(const std::string& lane, std::size_t running);
  // At most `running` jobs at once in each lane whose name begins with `prefix` and that has no
  // limit of its own (the longest matching prefix counts). Lanes made from now on get it.
  void SetLaneFamilyLimit(const std::string& prefix, std::size_t running);

  // Starts the workers; no change when started.
  void Start();
  // Drops the jobs that wait (delayed ones too), waits for the running ones; no change when
  // stopped. Must not be called from a job.
  void Stop();

  // Queues `job` on `lane`, to run no earlier than `delay` from now. False, and `job` is not
  // kept, when the pool is stopped or (without delay) the lane's queue already holds its limit.
  bool Submit(const std::string& lane, Job job, Clock::duration delay = Clock::duration::zero());

  std::size_t Workers() const noexcept { return workers_; }
  // Jobs of `lane` waiting for a worker now (delayed ones not counted).
  std::size_t Waiting(const std::string& lane) const;
  std::size_t QueueLimit() const noexcept { return queueLimit_; }

 private:
  struct Queued {
    std::uint64_t order = 0;
    Job job;
  };
  struct Lane {
    std::deque<Queued> queue;
    std::size_t running = 0;
    std::size_t limit = 0;  // 0: the number of workers
    bool configured = false;
  };
  struct Delayed {
    Clock::time_point due;
    std::uint64_t order = 0;
    std::string lane;
    Job job;
  };

  void Work();
  // Moves due delayed jobs into their lanes; the earliest time a delayed job is still due.
  Clock::time_point ReleaseDue(Clock::time_point now);
  // The lane whose next job should run now, or null.
  Lane* NextLane(std::string* name);
  void Enqueue(const std::string& lane, Job job);

  const std::size_t workers_;
  const std::size_t queueLimit_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::string, Lane> lanes_;
  std::map<std::string, std::size_t> families_;  // prefix -> limit
  std::vector<Delayed> delayed_;                 // a heap on `due`
  std::uint64_t nextOrder_ = 0;
  bool started_ = false;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ovisto::dsrest
