/*
 * Runs closed-loop load and summarises its latencies. Measure starts one thread per client; each
 * builds its call through prepare, reports ready and spins until go, then calls in a loop until
 * the shared end time, recording latencies in its own vector so no locking is needed. The main
 * thread writes end before go, so no client reads end before it is set. After joining, Measure
 * adds the elapsed time, the errors and all latencies to the Sample, which can gather several
 * runs.
 */
#include "bench/common/ClosedLoop.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <numeric>
#include <thread>

namespace ovisto::bench {

using Clock = std::chrono::steady_clock;

double Sample::Percentile(int p) {
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  // Sorts ms in place, then takes index size*p/100, capped at the last index: with 200 values, p
  // 99 gives index 198 and p 100 gives 199.
  return ms[std::min(ms.size() - 1, ms.size() * static_cast<std::size_t>(p) / 100)];
}

double Sample::Mean() const {
  return ms.empty() ? 0
                    : std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
}

void Measure(int clients, std::chrono::duration<double> length,
             const std::function<std::function<bool()>()>& prepare, Sample& sample) {
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
  std::atomic<long> errors{0};
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  Clock::time_point end;
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      std::function<bool()> call;
      try {
        call = prepare();
      } catch (const std::exception& error) {
        std::fprintf(stderr, "client set-up failed: %s\n", error.what());
        ++errors;
      }
      // A thread counts as ready even when prepare threw, so the wait for all clients still ends;
      // such a thread then returns with an empty call.
      ++ready;
      while (!go) std::this_thread::yield();
      if (!call) return;
      auto& mine = latencies[static_cast<std::size_t>(c)];
      while (Clock::now() < end) {
        const auto start = Clock::now();
        bool right = false;
        try {
          right = call();
        } catch (const std::exception& error) {
          if (errors == 0) std::fprintf(stderr, "call failed: %s\n", error.what());
        }
        // Failed and throwing calls are timed too, so they count toward PerSecond and the
        // percentiles.
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!right) ++errors;
      }
    });
  }
  while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto start = Clock::now();
  end = start + std::chrono::duration_cast<Clock::duration>(length);
  go = true;
  for (auto& thread : threads) thread.join();
  sample.seconds += std::chrono::duration<double>(Clock::now() - start).count();
  sample.errors += errors;
  for (const auto& mine : latencies) sample.ms.insert(sample.ms.end(), mine.begin(), mine.end());
}

}  // namespace ovisto::bench
