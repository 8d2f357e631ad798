// The engine's large blocks: aligned, apart from each other, reused by size, and counted back to
// where they started once freed; a chunk of elements builds and destroys each one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/chunk_alloc.hpp"

namespace crowdhop::engine {
namespace {

TEST(ChunkAlloc, BlocksAreAlignedApartAndReusedBySize) {
  const ChunkStats start = chunkStats();
  // Enough blocks of each size to fill more than one 2 MB region.
  const size_t sizes[] = {12 * 1024, 104 * 1024 + 8, 256 * 1024};
  std::vector<std::pair<char*, size_t>> held;
  for (size_t bytes : sizes)
    for (int i = 0; i < 24; ++i) {
      auto* p = static_cast<char*>(chunkAlloc(bytes));
      ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % kChunkAlign, 0u);
      std::memset(p, i, bytes);  // every byte is writable
      held.emplace_back(p, bytes);
    }
  std::vector<std::pair<char*, size_t>> sorted = held;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 1; i < sorted.size(); ++i)
    EXPECT_LE(sorted[i - 1].first + sorted[i - 1].second, sorted[i].first) << "blocks overlap";

  // A freed block is the next one of its size; where blocks come from operator new (no regions),
  // that is the heap's business.
  char* again = held[30].first;  // a block of the second size
  chunkFree(again, sizes[1]);
  held[30].first = static_cast<char*>(chunkAlloc(sizes[1]));
  if (chunkStats().regionBytes > 0) {
    EXPECT_EQ(held[30].first, again);
  }
  for (auto& [p, bytes] : held) chunkFree(p, bytes);
  EXPECT_EQ(chunkStats().inUseBytes, start.inUseBytes);
}

struct Counted {
  static inline int alive = 0;
  int value = 7;
  Counted() { ++alive; }
  ~Counted() { --alive; }
};

TEST(ChunkAlloc, AChunkBuildsAndDestroysItsElements) {
  {
    Chunk<Counted> a(100);
    EXPECT_EQ(Counted::alive, 100);
    EXPECT_EQ(a[99].value, 7);
    Chunk<Counted> b(std::move(a));
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(Counted::alive, 100);
    Chunk<Counted> c(3);
    c = std::move(b);  // c's own three go
    EXPECT_EQ(Counted::alive, 100);
  }
  EXPECT_EQ(Counted::alive, 0);
  Chunk<int> zeros(1000);
  EXPECT_EQ(std::count(zeros.get(), zeros.get() + 1000, 0), 1000);
}

}  // namespace
}  // namespace crowdhop::engine
