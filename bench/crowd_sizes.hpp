// The crowd sizes the crowd-scale benchmarks run at, shared so that every goal's figures come
// from the same sizes.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace crowdhop::bench {

inline void crowdSizes(benchmark::internal::Benchmark* b) {
  for (int64_t n : {1000, 10000, 100000, 1000000}) b->Arg(n);
  b->Unit(benchmark::kMicrosecond);
}

}  // namespace crowdhop::bench
