#pragma once
// Every benchmark is reported against a floor measured in the same run: a
// simpler operation on the same input that the measured one cannot beat.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tolvane::bench {

// Seconds per call of `op`: the median of five rounds of at least 50 ms.
inline double seconds_per_call(const std::function<void()>& op) {
  using Clock = std::chrono::steady_clock;
  auto round = [&](std::size_t calls) {
    const auto start = Clock::now();
    for (std::size_t i = 0; i < calls; ++i) op();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  std::size_t calls = 1;
  for (double took = round(calls); took < 0.05; took = round(calls))
    calls = took <= 0 ? calls * 10 : std::max(calls + 1, static_cast<std::size_t>(calls * 0.06 / took));
  std::vector<double> rounds;
  for (int i = 0; i < 5; ++i) rounds.push_back(round(calls) / static_cast<double>(calls));
  std::nth_element(rounds.begin(), rounds.begin() + 2, rounds.end());
  return rounds[2];
}

// The floor of `key`, measured once per process: the library calls a
// benchmark several times while it settles on an iteration count.
inline double floor_seconds(const std::string& key, const std::function<void()>& op) {
  static std::map<std::string, double> floors;
  auto found = floors.find(key);
  if (found == floors.end()) found = floors.emplace(key, seconds_per_call(op)).first;
  return found->second;
}

// Times the benchmark's loop itself, so that its time per iteration can be
// set against the floor: `x_floor` is how many floors one iteration costs.
class LoopClock {
 public:
  LoopClock() : start_(std::chrono::steady_clock::now()) {}
  void report(benchmark::State& state, double floor) const {
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (state.iterations() == 0 || floor <= 0) return;
    state.counters["floor_ns"] = floor * 1e9;
    state.counters["x_floor"] = took / static_cast<double>(state.iterations()) / floor;
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace tolvane::bench
