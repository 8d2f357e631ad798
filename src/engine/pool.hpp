// A slot pool with stable addresses: elements live in fixed-size chunks, so a pointer to one stays
// valid for its whole life while iteration still streams through contiguous memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "engine/chunk_alloc.hpp"

namespace crowdhop::engine {

template <class T, size_t kChunk = 1024>
class StablePool {
 public:
  StablePool() = default;
  StablePool(const StablePool&) = delete;
  StablePool& operator=(const StablePool&) = delete;
  ~StablePool() { clear(); }

  template <class... A>
  std::pair<uint32_t, T*> emplace(A&&... args) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(live_.size());
      if (index % kChunk == 0) chunks_.emplace_back(kChunk);
      live_.push_back(0);
    }
    T* p = new (slot(index)) T(std::forward<A>(args)...);
    live_[index] = 1;
    ++count_;
    return {index, p};
  }

  void erase(uint32_t index) {
    if (index >= live_.size() || !live_[index]) return;
    std::launder(reinterpret_cast<T*>(slot(index)))->~T();
    live_[index] = 0;
    free_.push_back(index);
    --count_;
  }

  void clear() {
    for (uint32_t i = 0; i < live_.size(); ++i) erase(i);
    free_.clear();
    live_.clear();
    chunks_.clear();
  }

  bool live(uint32_t index) const { return index < live_.size() && live_[index]; }
  T* get(uint32_t index) { return live(index) ? at(index) : nullptr; }
  const T* get(uint32_t index) const { return live(index) ? at(index) : nullptr; }
  // Unchecked access for hot loops that test live() themselves.
  T* at(uint32_t index) { return std::launder(reinterpret_cast<T*>(slot(index))); }
  const T* at(uint32_t index) const {
    return std::launder(reinterpret_cast<const T*>(slot(index)));
  }
  // Asks the cache for an element and its live flag ahead of use; any index is harmless.
  void prefetch(uint32_t index) const {
    if (index >= live_.size()) return;
    __builtin_prefetch(&live_[index]);
    __builtin_prefetch(slot(index));
  }
  // One past the highest slot ever used; iterate [0, capacity) and test live().
  uint32_t capacity() const { return static_cast<uint32_t>(live_.size()); }
  size_t size() const { return count_; }

  // Visits every live element in slot order, a chunk at a time (the hot loops of the engine run
  // through here). Elements added meanwhile are visited too; chunks never move.
  template <class F>
  void forEach(F&& f) {
    for (uint32_t base = 0; base < live_.size(); base += static_cast<uint32_t>(kChunk)) {
      Storage* chunk = chunks_[base / kChunk].get();
      for (uint32_t j = 0; j < kChunk && base + j < live_.size(); ++j)
        if (live_[base + j]) f(base + j, *std::launder(reinterpret_cast<T*>(chunk[j].bytes)));
    }
  }

 private:
  struct Storage {
    alignas(T) unsigned char bytes[sizeof(T)];
  };
  void* slot(uint32_t index) const { return chunks_[index / kChunk][index % kChunk].bytes; }

  std::vector<Chunk<Storage>> chunks_;
  std::vector<uint8_t> live_;
  std::vector<uint32_t> free_;
  size_t count_ = 0;
};

// A slot pool like StablePool whose elements are stored in one of two arenas, chosen when each is
// made: slot numbers, their reuse and the visiting order are those of a single pool, but elements
// of one arena lie side by side, apart from the other's. A pass over the elements of one arena
// (a crowd's root objects, say, without their children) then streams through only their memory.
template <class T, size_t kChunk = 1024>
class ArenaPool {
 public:
  static constexpr int kArenas = 2;

  ArenaPool() = default;
  ArenaPool(const ArenaPool&) = delete;
  ArenaPool& operator=(const ArenaPool&) = delete;
  ~ArenaPool() { clear(); }

  template <class... A>
  std::pair<uint32_t, T*> emplace(int arena, A&&... args) {
    uint32_t index;
    if (!freeSlots_.empty()) {
      index = freeSlots_.back();
      freeSlots_.pop_back();
    } else {
      index = static_cast<uint32_t>(place_.size());
      place_.push_back(kFree);
    }
    Arena& a = arenas_[arena];
    uint32_t at;
    if (!a.free.empty()) {
      at = a.free.back();
      a.free.pop_back();
    } else {
      at = a.used++;
      if (at % kChunk == 0) a.chunks.emplace_back(kChunk);
    }
    T* p = new (a.bytes(at)) T(std::forward<A>(args)...);
    place_[index] = static_cast<uint32_t>(arena) << kArenaShift | at;
    ++count_;
    return {index, p};
  }

  void erase(uint32_t index) {
    if (index >= place_.size() || place_[index] == kFree) return;
    const uint32_t place = place_[index];
    element(place)->~T();
    arenas_[place >> kArenaShift].free.push_back(place & kAtMask);
    place_[index] = kFree;
    freeSlots_.push_back(index);
    --count_;
  }

  void clear() {
    for (uint32_t i = 0; i < place_.size(); ++i) erase(i);
    freeSlots_.clear();
    place_.clear();
    for (Arena& a : arenas_) a = Arena{};
  }

  size_t size() const { return count_; }

  // Visits every live element in slot order; elements added meanwhile are visited too.
  template <class F>
  void forEach(F&& f) {
    for (uint32_t i = 0; i < place_.size(); ++i)
      if (place_[i] != kFree) f(i, *element(place_[i]));
  }

 private:
  struct Storage {
    alignas(T) unsigned char bytes[sizeof(T)];
  };
  struct Arena {
    std::vector<Chunk<Storage>> chunks;
    uint32_t used = 0;  // places ever handed out
    std::vector<uint32_t> free;
    void* bytes(uint32_t at) const { return chunks[at / kChunk][at % kChunk].bytes; }
  };
  // A slot's place: its arena in the top bit, its index in that arena below.
  static constexpr uint32_t kFree = 0xFFFFFFFFu;
  static constexpr int kArenaShift = 31;
  static constexpr uint32_t kAtMask = (1u << kArenaShift) - 1;
  static_assert(kArenas <= 2);

  T* element(uint32_t place) const {
    return std::launder(reinterpret_cast<T*>(arenas_[place >> kArenaShift].bytes(place & kAtMask)));
  }

  Arena arenas_[kArenas];
  std::vector<uint32_t> place_;  // by slot; kFree when the slot is free
  std::vector<uint32_t> freeSlots_;
  size_t count_ = 0;
};

// Elements by index in fixed-size chunks: addresses never move as it grows, and a loop over the
// indices streams through contiguous memory a chunk at a time.
template <class T, size_t kChunk = 1024>
class ChunkedArray {
 public:
  static constexpr size_t kChunkSize = kChunk;
  // Room for at least n elements; new ones are value-initialised.
  void grow(size_t n) {
    while (chunks_.size() * kChunk < n) chunks_.emplace_back(kChunk);
  }
  T& operator[](size_t i) { return chunks_[i / kChunk][i % kChunk]; }
  const T& operator[](size_t i) const { return chunks_[i / kChunk][i % kChunk]; }
  T* chunk(size_t k) { return chunks_[k].get(); }

 private:
  std::vector<Chunk<T>> chunks_;
};

}  // namespace crowdhop::engine
