/*
 * Runs jobs on a fixed set of threads, queued by named lane. Each lane caps how many of its jobs
 * run at once: by its own limit, by the family limit of the longest matching prefix when the lane
 * is made, or else by the worker count. Delayed jobs wait in a heap by due time until workers move
 * them into their lanes. Among lanes below their cap, a worker takes the front job submitted
 * earliest. Start comes before Submit, and Stop drops every job not yet running.
 */
#include "platform/dsrest/WorkerPool.h"

#include <algorithm>

namespace ovisto::dsrest {

namespace {

// std::push_heap keeps the greatest element first: the greatest here is the earliest due.
constexpr auto kDueLater = [](const auto& a, const auto& b) {
  // Equal due times fall back to submission order, so two jobs due at once run in the order they
  // were submitted.
  return a.due != b.due ? a.due > b.due : a.order > b.order;
};

}  // namespace

WorkerPool::WorkerPool(std::size_t workers, std::size_t queueLimit)
    : workers_(std::max<std::size_t>(workers, 1)),
      queueLimit_(std::max<std::size_t>(queueLimit, 1)) {}

WorkerPool::~WorkerPool() {
  Stop();
}

void WorkerPool::SetLaneLimit(const std::string& lane, std::size_t running) {
  const std::lock_guard lock(mutex_);
  Lane& entry = lanes_[lane];
  // Marked configured, so the lane is never erased when idle. Every worker is woken, since a
  // raised limit may free queued jobs.
  entry.limit = std::max<std::size_t>(running, 1);
  entry.configured = true;
  wake_.notify_all();
}

void WorkerPool::SetLaneFamilyLimit(const std::string& prefix, std::size_t running) {
  const std::lock_guard lock(mutex_);
  // Read only when Enqueue makes a lane, so lanes already present keep their limit.
  families_[prefix] = std::max<std::size_t>(running, 1);
}

void WorkerPool::Start() {
  const std::lock_guard lock(mutex_);
  if (started_) return;
  started_ = true;
  stopping_ = false;
  for (std::size_t i = 0; i < workers_; ++i) threads_.emplace_back([this] { Work(); });
}

void WorkerPool::Stop() {
  std::vector<Job> dropped;  // destroyed without the lock: a job may own a connection
  std::vector<std::thread> threads;
  {
    std::unique_lock lock(mutex_);
    if (!started_) return;
    stopping_ = true;
    for (auto& [name, lane] : lanes_) {
      for (auto& queued : lane.queue) dropped.push_back(std::move(queued.job));
      lane.queue.clear();
    }
    for (auto& delayed : delayed_) dropped.push_back(std::move(delayed.job));
    delayed_.clear();
    wake_.notify_all();
    threads.swap(threads_);
  }
  // Queued jobs are destroyed here, after the unlock. Running jobs finish, and each worker returns
  // at its next check of stopping_.
  dropped.clear();
  for (auto& thread : threads) thread.join();
  // started_ is reset only after every thread has joined, so Start can run again.
  const std::lock_guard lock(mutex_);
  started_ = false;
}

bool WorkerPool::Submit(const std::string& lane, Job job, Clock::duration delay) {
  {
    const std::lock_guard lock(mutex_);
    if (!started_ || stopping_) return false;
    // The queue limit counts only jobs queued for immediate running; delayed jobs skip that check,
    // both now and when released.
    if (delay > Clock::duration::zero()) {
      delayed_.push_back({Clock::now() + delay, nextOrder_++, lane, std::move(job)});
      std::push_heap(delayed_.begin(), delayed_.end(), kDueLater);
    } else {
      auto found = lanes_.find(lane);
      if (found != lanes_.end() && found->second.queue.size() >= queueLimit_) return false;
      Enqueue(lane, std::move(job));
    }
  }
  wake_.notify_one();
  return true;
}

std::size_t WorkerPool::Waiting(const std::string& lane) const {
  const std::lock_guard lock(mutex_);
  const auto found = lanes_.find(lane);
  return found == lanes_.end() ? 0 : found->second.queue.size();
}

void WorkerPool::Enqueue(const std::string& lane, Job job) {
  auto [entry, made] = lanes_.try_emplace(lane);
  if (made) {
    std::size_t matched = 0;
    for (const auto& [prefix, limit] : families_) {
      // The longest matching prefix wins: with "db" at 4 and "db.slow" at 1, lane "db.slow.x" gets
      // 1. Without a match the limit stays 0, which NextLane reads as workers_.
      if (lane.starts_with(prefix) && prefix.size() >= matched) {
        matched = prefix.size();
        entry->second.limit = limit;
      }
    }
  }
  entry->second.queue.push_back({nextOrder_++, std::move(job)});
}

WorkerPool::Clock::time_point WorkerPool::ReleaseDue(Clock::time_point now) {
  while (!delayed_.empty() && delayed_.front().due <= now) {
    std::pop_heap(delayed_.begin(), delayed_.end(), kDueLater);
    Delayed due = std::move(delayed_.back());
    delayed_.pop_back();
    Enqueue(due.lane, std::move(due.job));
  }
  return delayed_.empty() ? Clock::time_point::max() : delayed_.front().due;
}

WorkerPool::Lane* WorkerPool::NextLane(std::string* name) {
  Lane* best = nullptr;
  for (auto& [laneName, lane] : lanes_) {
    const std::size_t limit = lane.limit == 0 ? workers_ : lane.limit;
    if (lane.queue.empty() || lane.running >= limit) continue;
    if (best == nullptr || lane.queue.front().order < best->queue.front().order) {
      best = &lane;
      *name = laneName;
    }
  }
  return best;
}

void WorkerPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) return;
    const Clock::time_point nextDue = ReleaseDue(Clock::now());
    std::string name;
    Lane* lane = NextLane(&name);
    if (lane == nullptr) {
      if (nextDue == Clock::time_point::max())
        wake_.wait(lock);
      else
        wake_.wait_until(lock, nextDue);
      continue;
    }
    Job job = std::move(lane->queue.front().job);
    lane->queue.pop_front();
    ++lane->running;
    lock.unlock();
    try {
      job();
    } catch (...) {
      // A job reports its own failures; nothing may escape into the worker.
    }
    // Destroys what the job holds before the lock is taken again.
    job = nullptr;
    lock.lock();
    auto found = lanes_.find(name);
    --found->second.running;
    // Lanes made for one call go again once idle; configured ones keep their limit.
    if (!found->second.configured && found->second.running == 0 && found->second.queue.empty())
      lanes_.erase(found);
    // A lane at its limit may run again: another worker may be waiting for it.
    wake_.notify_one();
  }
}

}  // namespace ovisto::dsrest
