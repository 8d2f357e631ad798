// Large blocks from 2 MB regions, one run of regions per block size.
#include "engine/chunk_alloc.hpp"

#include <cstdint>
#include <vector>

#include "engine/asan.hpp"

// Under the sanitizer every block is its own allocation, which it watches.
#if defined(CROWDHOP_ASAN) || !defined(__linux__) || defined(__EMSCRIPTEN__)
#define CROWDHOP_CHUNKS_PLAIN 1
#endif

#ifndef CROWDHOP_CHUNKS_PLAIN
#include <sys/mman.h>
#endif

namespace crowdhop::engine {
namespace {

size_t rounded(size_t bytes) {
  return (bytes + kChunkAlign - 1) / kChunkAlign * kChunkAlign;
}

#ifdef CROWDHOP_CHUNKS_PLAIN

void* allocate(size_t bytes) {
  return ::operator new (bytes, std::align_val_t{kChunkAlign});
}
void release(void* p, size_t bytes) noexcept {
  ::operator delete (p, bytes, std::align_val_t{kChunkAlign});
}
ChunkStats stats() {
  return {};
}

#else

constexpr size_t kRegion = size_t{2} << 20;  // a huge page

// Blocks of one size: the current region's unused rest and the freed blocks. A small game never
// fills a size's first region, which stays on small pages, so its resident memory is what it
// touches; only a large crowd's further regions ask for huge pages.
struct SizeRuns {
  size_t bytes = 0;
  std::byte* next = nullptr;
  std::byte* end = nullptr;
  size_t regions = 0;
  std::vector<void*> freed;
};

class Regions {
 public:
  void* allocate(size_t bytes) {
    if (bytes > kRegion / 4) return big(bytes);  // none of the engine's blocks is this large
    SizeRuns& runs = runsOf(bytes);
    stats_.inUseBytes += bytes;
    if (!runs.freed.empty()) {
      void* p = runs.freed.back();
      runs.freed.pop_back();
      return p;
    }
    if (static_cast<size_t>(runs.end - runs.next) < bytes) newRegion(runs);
    void* p = runs.next;
    runs.next += bytes;
    return p;
  }

  void release(void* p, size_t bytes) noexcept {
    if (bytes > kRegion / 4) {
      ::operator delete (p, bytes, std::align_val_t{kChunkAlign});
      return;
    }
    SizeRuns& runs = runsOf(bytes);
    stats_.inUseBytes -= bytes;
    try {
      runs.freed.push_back(p);
    } catch (...) {
      // Out of memory for the list: the block is lost, which is all that can happen here.
    }
  }

  ChunkStats stats() const { return stats_; }

 private:
  static void* big(size_t bytes) { return ::operator new (bytes, std::align_val_t{kChunkAlign}); }

  SizeRuns& runsOf(size_t bytes) {
    for (SizeRuns& r : sizes_)
      if (r.bytes == bytes) return r;
    SizeRuns& added = sizes_.emplace_back();
    added.bytes = bytes;
    return added;
  }

  void newRegion(SizeRuns& runs) {
    // Twice the size, trimmed to a region on a 2 MB boundary, which is what a huge page needs.
    void* raw =
        mmap(nullptr, 2 * kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto at = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t start = (at + kRegion - 1) / kRegion * kRegion;
    if (start > at) munmap(raw, start - at);
    if (start + kRegion < at + 2 * kRegion)
      munmap(reinterpret_cast<void*>(start + kRegion), at + 2 * kRegion - (start + kRegion));
    auto* region = reinterpret_cast<std::byte*>(start);
    // Advice only: where huge pages are off, the region works the same on small ones.
    if (runs.regions > 0) madvise(region, kRegion, MADV_HUGEPAGE);
    ++runs.regions;
    stats_.regionBytes += kRegion;
    runs.next = region;
    runs.end = region + kRegion;
  }

  std::vector<SizeRuns> sizes_;
  ChunkStats stats_;
};

Regions& regions() {
  static Regions* instance = new Regions;  // never destroyed: pools may free blocks at exit
  return *instance;
}

void* allocate(size_t bytes) {
  return regions().allocate(bytes);
}
void release(void* p, size_t bytes) noexcept {
  regions().release(p, bytes);
}
ChunkStats stats() {
  return regions().stats();
}

#endif

}  // namespace

void* chunkAlloc(size_t bytes) {
  return allocate(rounded(bytes == 0 ? 1 : bytes));
}

void chunkFree(void* p, size_t bytes) noexcept {
  if (p) release(p, rounded(bytes == 0 ? 1 : bytes));
}

ChunkStats chunkStats() {
  return stats();
}

}  // namespace crowdhop::engine
