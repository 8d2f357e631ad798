// The small-object slab behind components and routine frames: sizes reach the right class, freed
// slots come back, and nothing handed out overlaps anything else still alive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/component.hpp"
#include "engine/small_alloc.hpp"

namespace crowdhop::engine {
namespace {

template <size_t kPayload>
class Sized : public Component {
 public:
  unsigned char payload[kPayload] = {};
};

// Deleted through the base, as a SceneObject frees its components: the slot must go back to the
// class of the dynamic size, so the next object of that size gets it again.
template <class T>
void expectReusedThroughBase() {
  Component* first = new T;
  void* at = first;
  delete first;
  auto* second = new T;
  EXPECT_EQ(static_cast<void*>(second), at) << "size " << sizeof(T);
  delete static_cast<Component*>(second);
}

TEST(SmallAlloc, BaseDeleteReturnsTheDynamicSize) {
  expectReusedThroughBase<Sized<1>>();
  expectReusedThroughBase<Sized<30>>();
  expectReusedThroughBase<Sized<100>>();
  expectReusedThroughBase<Sized<kSmallAllocMax - sizeof(Component)>>();  // the largest class
}

TEST(SmallAlloc, ObjectsOfAllSizesStayApartAndAligned) {
  struct Block {
    unsigned char* p;
    size_t size;
  };
  std::vector<Block> live;
  for (int round = 0; round < 3; ++round)
    for (size_t size : {size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{72}, size_t{112},
                        size_t{255}, size_t{256}, size_t{257}, size_t{4096}}) {
      auto* p = static_cast<unsigned char*>(smallAlloc(size));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
      std::memset(p, static_cast<int>(live.size() & 0xff), size);
      live.push_back({p, size});
    }
  // Free every other block and refill: reused slots must not land on a live neighbour.
  for (size_t i = 0; i < live.size(); i += 2) smallFree(live[i].p, live[i].size);
  for (size_t i = 0; i < live.size(); i += 2) {
    live[i].p = static_cast<unsigned char*>(smallAlloc(live[i].size));
    std::memset(live[i].p, static_cast<int>(i & 0xff), live[i].size);
  }
  std::vector<Block> sorted = live;
  std::sort(sorted.begin(), sorted.end(), [](const Block& a, const Block& b) { return a.p < b.p; });
  for (size_t i = 1; i < sorted.size(); ++i)
    EXPECT_GE(sorted[i].p, sorted[i - 1].p + sorted[i - 1].size);
  for (size_t i = 0; i < live.size(); ++i) {
    const auto want = static_cast<unsigned char>(i & 0xff);
    EXPECT_TRUE(std::all_of(live[i].p, live[i].p + live[i].size,
                            [want](unsigned char b) { return b == want; }))
        << "block " << i << " of size " << live[i].size;
  }
  for (const Block& b : live) smallFree(b.p, b.size);
}

TEST(SmallAlloc, OneClassFillsSeveralChunks) {
  // More 48-byte slots than one chunk holds: every one distinct, and all of them reusable.
  constexpr size_t kCount = 20000;
  std::vector<std::unique_ptr<Component>> parts;
  for (size_t i = 0; i < kCount; ++i) parts.emplace_back(new Sized<8>);
  std::vector<const void*> at;
  for (const auto& c : parts) at.push_back(c.get());
  std::sort(at.begin(), at.end());
  EXPECT_EQ(std::adjacent_find(at.begin(), at.end()), at.end());
  parts.clear();
  for (size_t i = 0; i < kCount; ++i) parts.emplace_back(new Sized<8>);
  std::vector<const void*> again;
  for (const auto& c : parts) again.push_back(c.get());
  std::sort(again.begin(), again.end());
  EXPECT_EQ(again, at);
}

TEST(SmallAlloc, StatsCountWholeSlotsAndLargeBlocksNot) {
  const SmallAllocStats start = smallAllocStats();
  std::vector<void*> small;
  for (int i = 0; i < 10; ++i) small.push_back(smallAlloc(100));  // 112-byte slots
  void* large = smallAlloc(kSmallAllocMax + 1);
  const SmallAllocStats held = smallAllocStats();
  EXPECT_EQ(held.inUseBytes - start.inUseBytes, 10u * 112u);
  EXPECT_GE(held.reservedBytes, held.inUseBytes);
  smallFree(large, kSmallAllocMax + 1);
  for (void* p : small) smallFree(p, 100);
  EXPECT_EQ(smallAllocStats().inUseBytes, start.inUseBytes);
}

}  // namespace
}  // namespace crowdhop::engine
