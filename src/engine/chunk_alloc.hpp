// Memory for the engine's large blocks: the chunks of its pools (scene objects, colliders, the
// physics' flat sphere arrays) and of the small-object slab. A crowd of a million balls reads
// them all over in every step; on Linux they come from 2 MB regions that, past the first region
// of each block size, the kernel may back with huge pages, so that those reads are not slowed by
// a page-table walk per ball. Elsewhere (and under the address sanitizer) they come from the
// global operator new. Freed blocks are kept for the next block of the same size.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace crowdhop::engine {

inline constexpr size_t kChunkAlign = 64;  // a cache line

// `bytes` of a free must match its alloc. The engine is single-threaded; so is this.
void* chunkAlloc(size_t bytes);
void chunkFree(void* p, size_t bytes) noexcept;

// What the regions hold; both 0 where blocks come from operator new (which counts them itself).
struct ChunkStats {
  size_t regionBytes = 0;  // mapped
  size_t inUseBytes = 0;   // handed out
};
ChunkStats chunkStats();

// n value-initialised elements of T in one block, destroyed and freed with it.
template <class T>
class Chunk {
  static_assert(alignof(T) <= kChunkAlign);

 public:
  explicit Chunk(size_t n) : n_(n), p_(static_cast<T*>(chunkAlloc(n * sizeof(T)))) {
    try {
      std::uninitialized_value_construct_n(p_, n_);
    } catch (...) {
      chunkFree(p_, n_ * sizeof(T));
      throw;
    }
  }
  Chunk(Chunk&& o) noexcept : n_(o.n_), p_(std::exchange(o.p_, nullptr)) {}
  Chunk& operator=(Chunk&& o) noexcept {
    if (this != &o) {
      release();
      n_ = o.n_;
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;
  ~Chunk() { release(); }

  T* get() const { return p_; }
  T& operator[](size_t i) const { return p_[i]; }

 private:
  void release() noexcept {
    if (!p_) return;
    std::destroy_n(p_, n_);
    chunkFree(p_, n_ * sizeof(T));
    p_ = nullptr;
  }
  size_t n_;
  T* p_;
};

}  // namespace crowdhop::engine
