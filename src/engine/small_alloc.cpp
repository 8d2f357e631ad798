// Small-object allocator: per size class, a bump region in the current chunk and a free list.
#include "engine/small_alloc.hpp"

#include <cstdint>
#include <new>

#include "engine/asan.hpp"
#include "engine/chunk_alloc.hpp"

#ifdef CROWDHOP_ASAN
#include <sanitizer/asan_interface.h>
// Free and not yet handed out slots are poisoned, so a use after free inside a chunk is still
// reported; the link of a free slot is unpoisoned only while the allocator reads or writes it.
#define CROWDHOP_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define CROWDHOP_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define CROWDHOP_POISON(p, n) static_cast<void>(0)
#define CROWDHOP_UNPOISON(p, n) static_cast<void>(0)
#endif

namespace crowdhop::engine {
namespace {

constexpr size_t kGranule = 16;  // the default new alignment on the platforms the game runs on
constexpr size_t kClasses = kSmallAllocMax / kGranule;
constexpr size_t kChunkBytes = 256 * 1024;
static_assert(kGranule >= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

struct FreeSlot {
  FreeSlot* next;
};

// The first granule of every chunk links it to the one before, so all chunks stay reachable.
struct ChunkHeader {
  ChunkHeader* previous;
};
static_assert(sizeof(ChunkHeader) <= kGranule);

struct SizeClass {
  FreeSlot* free = nullptr;
  std::byte* bump = nullptr;  // next never-used slot in this class's current chunk
  std::byte* end = nullptr;
};

class SlabAllocator {
 public:
  void* allocate(size_t size) {
    const size_t c = (size - 1) / kGranule;
    const size_t slotBytes = (c + 1) * kGranule;
    SizeClass& sc = classes_[c];
    stats_.inUseBytes += slotBytes;
    if (FreeSlot* s = sc.free) {
      CROWDHOP_UNPOISON(s, slotBytes);
      sc.free = s->next;
      return s;
    }
    if (static_cast<size_t>(sc.end - sc.bump) < slotBytes) refill(sc);
    std::byte* p = sc.bump;
    sc.bump += slotBytes;
    CROWDHOP_UNPOISON(p, slotBytes);
    return p;
  }

  void release(void* p, size_t size) noexcept {
    const size_t c = (size - 1) / kGranule;
    SizeClass& sc = classes_[c];
    auto* s = static_cast<FreeSlot*>(p);
    s->next = sc.free;
    sc.free = s;
    stats_.inUseBytes -= (c + 1) * kGranule;
    CROWDHOP_POISON(s, (c + 1) * kGranule);
  }

  SmallAllocStats stats() const { return stats_; }

 private:
  void refill(SizeClass& sc) {
    // The tail of the old chunk too small for a slot stays unused.
    void* raw = chunkAlloc(kChunkBytes);
    chunks_ = new (raw) ChunkHeader{chunks_};
    stats_.reservedBytes += kChunkBytes;
    auto* chunk = static_cast<std::byte*>(raw);
    sc.bump = chunk + kGranule;
    sc.end = chunk + kChunkBytes;
    CROWDHOP_POISON(sc.bump, static_cast<size_t>(sc.end - sc.bump));
  }

  SizeClass classes_[kClasses];
  ChunkHeader* chunks_ = nullptr;
  SmallAllocStats stats_;
};

SlabAllocator& allocator() {
  static SlabAllocator instance;  // trivially destructible: still usable while the process exits
  return instance;
}

}  // namespace

void* smallAlloc(size_t size) {
  if (size == 0) size = 1;
  if (size > kSmallAllocMax) return ::operator new(size);
  return allocator().allocate(size);
}

void smallFree(void* p, size_t size) noexcept {
  if (!p) return;
  if (size == 0) size = 1;
  if (size > kSmallAllocMax) {
    ::operator delete(p, size);
    return;
  }
  allocator().release(p, size);
}

SmallAllocStats smallAllocStats() {
  return allocator().stats();
}

}  // namespace crowdhop::engine
