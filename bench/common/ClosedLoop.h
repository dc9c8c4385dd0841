#pragma once

// Closed-loop load for the benchmarks: every client thread sends its next call as soon as the
// previous one is answered.

#include <chrono>
#include <functional>
#include <vector>

namespace ovisto::bench {

// Latencies of one kind of call, gathered over one or several runs.
struct Sample {
  std::vector<double> ms;
  double seconds = 0;
  long errors = 0;

  double Percentile(int p);
  double Mean() const;
  double PerSecond() const { return seconds > 0 ? static_cast<double>(ms.size()) / seconds : 0; }
};

// Runs a call in a loop on `clients` threads for `length` and adds the latencies to `sample`.
// Each thread first runs `prepare` (its connection, its session...), which returns its call;
// the clock starts when every thread is ready. A call returns false when its answer was wrong;
// a call or a preparation that throws counts as an error.
void Measure(int clients, std::chrono::duration<double> length,
             const std::function<std::function<bool()>()>& prepare, Sample& sample);

}  // namespace ovisto::bench
