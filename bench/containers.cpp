// Containers against their standard peers, measured in the same run:
// - prim::Array append of 10^6 elements against std::vector (goal: within 1.5x);
// - prim::List indexed walk over n and 10n nodes (linear: the ratio is about 10);
// - 10^4 prim::StringMap inserts and lookups against std::map (for the record:
//   the map sorts lazily after appends and is not meant to match).
#include "bench/Timing.h"
#include "primitives/Array.h"
#include "primitives/List.h"
#include "primitives/StringMap.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

namespace
{
using bench::best;
using bench::sink;

void arrayAppend()
{
  const std::int64_t n = 1000000;
  double prim = best(15, [&] {
    prim::Array<std::int64_t> a;
    for (std::int64_t i = 0; i < n; ++i)
      a.Add() = i;
    sink = a[n / 2];
  });
  double stdv = best(15, [&] {
    std::vector<std::int64_t> v;
    for (std::int64_t i = 0; i < n; ++i)
      v.push_back(i);
    sink = v[n / 2];
  });
  std::printf("Array append 10^6 int64:   prim %.3f ms  std::vector %.3f ms  ratio %.2f (goal <= 1.5)\n", prim * 1e3,
              stdv * 1e3, prim / stdv);
}

double listWalk(std::int64_t n)
{
  prim::List<std::int64_t> list;
  for (std::int64_t i = 0; i < n; ++i)
    list.append(i);
  return best(5, [&] {
    std::int64_t sum = 0;
    for (std::int64_t i = 0; i < list.size(); ++i)
      sum += list[i];
    sink = sum;
  });
}

void listIndexedWalk()
{
  const std::int64_t n = 10000;
  double small = listWalk(n), large = listWalk(10 * n);
  std::printf("List indexed walk:         n=%lld %.3f ms  10n %.3f ms  ratio %.2f (linear: about 10)\n",
              static_cast<long long>(n), small * 1e3, large * 1e3, large / small);
}
void stringMapInsertAndLookup()
{
  const int n = 10000;
  std::vector<prim::String> keys;
  for (int i = 0; i < n; ++i)
    keys.push_back(prim::String("property") << i);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
  const prim::String value("value");

  double prim = best(3, [&] {
    prim::StringMap map;
    for (const auto& k : keys)
      map[k] = value;
    std::int64_t found = 0;
    const prim::StringMap& reader = map;
    for (const auto& k : keys)
      found += reader[k].length();
    sink = found;
  });
  double stdm = best(3, [&] {
    std::map<juce::String, juce::String> map;
    for (const auto& k : keys)
      map[k.juceString()] = value.juceString();
    std::int64_t found = 0;
    for (const auto& k : keys)
      found += map[k.juceString()].length();
    sink = found;
  });
  std::printf("StringMap 10^4 inserts + lookups: prim %.3f ms  std::map %.3f ms  ratio %.2f (for the record)\n",
              prim * 1e3, stdm * 1e3, prim / stdm);
}
} // namespace

int main()
{
  arrayAppend();
  listIndexedWalk();
  stringMapInsertAndLookup();
  return 0;
}
