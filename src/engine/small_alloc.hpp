// Small-object allocator for components and routine frames: 16-byte size classes up to 256 bytes,
// carved from large chunks, with a free list per class. Objects made one after another sit side
// by side without a malloc header between them, so a crowd's components pack densely and a
// routine frame per platform contact costs a pointer pop. Chunks are never returned: freed slots
// go back on their class's list. The engine is single-threaded; so is this allocator.
#pragma once

#include <cstddef>

namespace crowdhop::engine {

inline constexpr size_t kSmallAllocMax = 256;

// Larger sizes go to the global operator new / delete; `size` of a free must match its alloc.
void* smallAlloc(size_t size);
void smallFree(void* p, size_t size) noexcept;

// The slab's chunks hold memory the heap counts as used even when their slots are free, so a
// heap measurement alone misses reused slots: subtract reservedBytes - inUseBytes to see only
// what live objects hold. inUseBytes counts whole slots.
struct SmallAllocStats {
  size_t reservedBytes = 0;
  size_t inUseBytes = 0;
};
SmallAllocStats smallAllocStats();

}  // namespace crowdhop::engine
