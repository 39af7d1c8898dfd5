#pragma once
// Timing helpers shared by the benchmarks.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace bench
{
// Results are written here so that the measured work is not optimised away.
inline volatile std::int64_t sink;

// Best of several runs, in seconds.
template <class F>
double best(int runs, F&& f)
{
  double fastest = 1e30;
  for (int r = 0; r < runs; ++r)
  {
    auto start = std::chrono::steady_clock::now();
    f();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    fastest = std::min(fastest, took.count());
  }
  return fastest;
}

// The middle value (the mean of the two middle ones for an even count); 0
// for none.
inline double median(std::vector<double> values)
{
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of several runs of f, in seconds; after each run, between()
// runs untimed.
template <class F, class G = void (*)()>
double medianOf(int runs, F&& f, G&& between = [] {})
{
  std::vector<double> times;
  for (int r = 0; r < runs; ++r)
  {
    auto start = std::chrono::steady_clock::now();
    f();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count());
    between();
  }
  return median(std::move(times));
}
} // namespace bench
