// The scene's object pool: slots are numbered, reused and visited as in one pool, whatever arena
// holds each element, and the elements of one arena lie side by side.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/pool.hpp"

namespace crowdhop::engine {
namespace {

struct Item {
  explicit Item(int v, int* destroyed = nullptr) : value(v), destroyed_(destroyed) {}
  ~Item() {
    if (destroyed_) ++*destroyed_;
  }
  int value;
  int* destroyed_;
};

std::vector<int> visit(ArenaPool<Item, 4>& pool) {
  std::vector<int> seen;
  pool.forEach([&](uint32_t slot, Item& item) {
    seen.push_back(static_cast<int>(slot));
    seen.push_back(item.value);
  });
  return seen;
}

TEST(ArenaPool, SlotsAndOrderDoNotDependOnTheArena) {
  // Roots and children made in turn, then one of each freed and two made again: the freed slots
  // come back last freed first, as in a single pool, each into the arena asked for.
  ArenaPool<Item, 4> pool;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pool.emplace(i % 2, i).first, static_cast<uint32_t>(i));
  pool.erase(1);
  pool.erase(4);
  EXPECT_EQ(pool.size(), 4u);
  EXPECT_EQ(pool.emplace(1, 10).first, 4u);
  EXPECT_EQ(pool.emplace(0, 11).first, 1u);
  EXPECT_EQ(visit(pool), (std::vector<int>{0, 0, 1, 11, 2, 2, 3, 3, 4, 10, 5, 5}));
  pool.erase(99);  // no such slot: nothing happens
  EXPECT_EQ(pool.size(), 6u);
}

TEST(ArenaPool, AnArenasElementsLieSideBySide) {
  ArenaPool<Item, 4> pool;
  std::vector<Item*> roots;
  for (int i = 0; i < 8; ++i) {
    auto [slot, item] = pool.emplace(i % 2, i);
    if (i % 2 == 0) roots.push_back(item);
  }
  // Four roots fill one chunk of four, between which no child was placed.
  for (size_t i = 1; i < roots.size(); ++i) EXPECT_EQ(roots[i], roots[i - 1] + 1);
  // A freed place is taken again by the next element of its own arena only.
  Item* freed = roots[2];
  pool.erase(4);
  EXPECT_NE(pool.emplace(1, 20).second, freed);
  EXPECT_EQ(pool.emplace(0, 21).second, freed);
}

TEST(ArenaPool, ClearDestroysEveryElementOnce) {
  int destroyed = 0;
  {
    ArenaPool<Item, 4> pool;
    for (int i = 0; i < 9; ++i) pool.emplace(i % 2, i, &destroyed);
    pool.erase(3);
    EXPECT_EQ(destroyed, 1);
    pool.clear();
    EXPECT_EQ(destroyed, 9);
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_EQ(pool.emplace(0, 1, &destroyed).first, 0u);  // numbering starts again
  }
  EXPECT_EQ(destroyed, 10);
}

}  // namespace
}  // namespace crowdhop::engine
