// Bytes the program really holds on the heap: malloc's in-use count, plus the engine's blocks
// from its own regions, less the slab slots that are reserved but free (slab chunks are never
// given back, so a later run reuses them without malloc seeing).
#pragma once

#include <malloc.h>

#include <cstddef>

#include "engine/chunk_alloc.hpp"
#include "engine/small_alloc.hpp"

namespace crowdhop::bench {

inline size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  const engine::SmallAllocStats s = engine::smallAllocStats();
  return m.uordblks + m.hblkhd + engine::chunkStats().inUseBytes - (s.reservedBytes - s.inUseBytes);
}

}  // namespace crowdhop::bench
