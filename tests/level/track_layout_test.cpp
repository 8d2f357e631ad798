// Track layout: row count, rows of singles and pairs along z, numbering, the record kept for the
// progress object, clean-up of the previous track, and where a pair's listed platform lands.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "level/track_fixture.hpp"

namespace crowdhop::level_test {
namespace {

// Partners are never numbered, so they keep this template number.
constexpr int32_t kUnnumbered = 99;

GateValues layoutTemplate() {
  GateValues v;
  v.platformNumber = kUnnumbered;
  return v;
}

struct LayoutStats {
  int pairs = 0;
  int singles = 0;
};

// Every guarantee of a generated track, checked on the fixture's current track.
LayoutStats checkLayout(TrackFixture& f, int32_t level) {
  LayoutStats stats;
  const PlatformGenerator& gen = f.generator();
  const int32_t n = gen.howManyPlatform;
  if (level == 1) {
    EXPECT_EQ(n, 17);
  } else {
    EXPECT_GE(n, 17);
    EXPECT_LE(n, 45);
  }
  auto& track = f.track();
  if (track.size() != static_cast<size_t>(n) + 1) {
    ADD_FAILURE() << "track list holds " << track.size() << " entries for " << n << " rows";
    return stats;
  }
  EXPECT_EQ(track[0], &f.start());
  EXPECT_EQ(PlatformGenerator::lastHalfPlatform, (n + 1) / 2);
  EXPECT_EQ(KeepVariables::savedPlatformList, BounceMovement::platformStaticList);
  EXPECT_FALSE(f.start().keptAcrossLoads());

  // The order in which the platforms were created: each row, a listed platform before its partner.
  std::vector<SceneObject*> expectedCreated;
  float z = 1.45f;
  for (int32_t i = 0; i <= n; ++i) {
    SceneObject& o = *track[static_cast<size_t>(i)];
    SpawnBallOnCollision& g = f.gate(static_cast<size_t>(i));
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(g.platformNumber, i);
    EXPECT_EQ(o.position().y, 0.0f);
    EXPECT_LE(std::fabs(o.position().x), 6.5f);
    if (i == 0) continue;
    expectedCreated.push_back(&o);
    // Row i - 1 stands where adding 8 per row puts it.
    EXPECT_EQ(o.position().z, z);
    EXPECT_NEAR(o.position().z, 1.45f + 8.0f * static_cast<float>(i - 1), 1e-3f);
    z += 8.0f;
    EXPECT_TRUE(o.keptAcrossLoads());
    if (i == 1 || i == n) {
      EXPECT_EQ(o.position().x, 0.0f);
      EXPECT_FALSE(g.dualPlatform);
      EXPECT_EQ(o.tag(), i == n ? tags::finish() : tags::platform());
      continue;
    }
    EXPECT_EQ(o.tag(), tags::platform());
    const float x = o.position().x;
    if (!g.dualPlatform) {
      ++stats.singles;
      EXPECT_EQ(g.pairedPlatform, nullptr);
      const float dx = x - track[static_cast<size_t>(i) - 1]->position().x;
      EXPECT_TRUE(dx >= -4.0f && dx <= 4.0f) << "single " << dx << " across from the last";
      continue;
    }
    ++stats.pairs;
    SceneObject* partner = g.pairedPlatform;
    if (!partner) {
      ADD_FAILURE() << "a pair without its partner";
      continue;
    }
    expectedCreated.push_back(partner);
    auto& q = *partner->getComponent<SpawnBallOnCollision>();
    EXPECT_TRUE(q.dualPlatform);
    EXPECT_EQ(q.pairedPlatform, &o);
    EXPECT_EQ(q.platformNumber, kUnnumbered);
    EXPECT_TRUE(partner->keptAcrossLoads());
    EXPECT_EQ(std::count(track.begin(), track.end(), partner), 0);
    const Vec3 pb = partner->position();
    EXPECT_EQ(pb.z, o.position().z);
    EXPECT_EQ(pb.y, 0.0f);
    EXPECT_LE(std::fabs(pb.x), 1.5f);
    const float gap = x - pb.x;
    EXPECT_TRUE(gap >= 6.5f || gap <= -6.5f) << "listed " << x << ", partner " << pb.x;
  }
  EXPECT_EQ(f.created(), expectedCreated);
  EXPECT_EQ(f.created().size(), static_cast<size_t>(n + stats.pairs));
  return stats;
}

TEST(TrackLayout, HoldsItsGuaranteesOverLevelsAndSeeds) {
  LayoutStats total;
  std::set<int32_t> rowCounts;
  for (const int32_t level : {1, 2, 4, 30}) {
    for (uint64_t seed = 1; seed <= 25; ++seed) {
      SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
      TrackFixture f(layoutTemplate(), seed);
      f.generate(level);
      const LayoutStats s = checkLayout(f, level);
      total.pairs += s.pairs;
      total.singles += s.singles;
      rowCounts.insert(f.generator().howManyPlatform);
    }
  }
  // The sweep covered both kinds of middle row and many track lengths.
  EXPECT_GT(total.pairs, 300);
  EXPECT_GT(total.singles, 300);
  EXPECT_GT(rowCounts.size(), 15u);
}

TEST(TrackLayout, RowCountIsDrawnFrom17To45AfterLevel1) {
  struct Case {
    int32_t level;
    std::vector<int32_t> script;
    int32_t rows;
    int32_t lastHalf;
  };
  const std::vector<Case> cases = {
      {1, {}, 17, 9},
      {2, {45}, 45, 23},
      {3, {17}, 17, 9},
      {9, {18}, 18, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    TrackFixture f(layoutTemplate());
    ScriptedRandom& r = f.script(c.script, /*pcgWhenEmpty=*/true);
    PlatformGenerator& gen = f.generate(c.level);
    EXPECT_EQ(gen.howManyPlatform, c.rows);
    EXPECT_EQ(PlatformGenerator::lastHalfPlatform, c.lastHalf);
    ASSERT_FALSE(r.calls().empty());
    const std::pair<int32_t, int32_t> rowDraw{17, 46};
    EXPECT_EQ(r.calls().front() == rowDraw, c.level != 1);
    // The finish stands at 1.45 + 8 (N - 1) and carries number N.
    SceneObject& finish = *f.track().back();
    EXPECT_NEAR(finish.position().z, 1.45f + 8.0f * static_cast<float>(c.rows - 1), 1e-3f);
    EXPECT_EQ(f.gate(f.track().size() - 1).platformNumber, c.rows);
    EXPECT_EQ(finish.tag(), tags::finish());
    checkLayout(f, c.level);
  }
}

TEST(TrackLayout, KindDrawnAfterEachRowDecidesTheNextMiddleRow) {
  // Level 1: 17 kind draws, one after every row. The kind after row r shapes row r + 1 (entry
  // r + 2); the last two (for the finish row and past it) say "pair" and must not matter.
  std::vector<int32_t> kinds = {2, 1, 2, 2, 1, 1, 2, 1, 2, 1, 1, 2, 2, 1, 2, 2, 2};
  ASSERT_EQ(kinds.size(), 17u);
  TrackFixture f(layoutTemplate());
  ScriptedRandom& r = f.script(kinds, /*pcgWhenEmpty=*/true);
  f.generate(1);
  checkLayout(f, 1);
  for (size_t entry = 2; entry <= 16; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    EXPECT_EQ(f.gate(entry).dualPlatform, kinds[entry - 2] == 2);
  }
  EXPECT_FALSE(f.gate(17).dualPlatform);
  for (size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ(r.calls()[i], (std::pair<int32_t, int32_t>{1, 3})) << "draw " << i;
}

// Scripted float draws for a level-1 track whose row 1 is a pair: x0 and xB of the pair, then the
// listed platform's x; the rest comes from the seeded generator.
float listedXFor(float xB, std::vector<float> pairDraws) {
  TrackFixture f(layoutTemplate());
  ScriptedRandom& r = f.script({2}, /*pcgWhenEmpty=*/true);  // row 1 is a pair
  std::vector<float> floats = {3.0f, xB};
  floats.insert(floats.end(), pairDraws.begin(), pairDraws.end());
  r.queueFloats(floats);
  f.generate(1);
  checkLayout(f, 1);
  EXPECT_TRUE(f.gate(2).dualPlatform);
  EXPECT_EQ(f.gate(2).pairedPlatform->position().x, xB);
  return f.track()[2]->position().x;
}

TEST(TrackLayout, PairTakesTheListedXFromTheAcceptedIntervalInOneDraw) {
  // A drawn x inside the interval is used as it is.
  EXPECT_EQ(listedXFor(-0.5f, {6.25f}), 6.25f);
  EXPECT_EQ(listedXFor(1.25f, {-5.5f}), -5.5f);
  // The ends of the interval.
  EXPECT_EQ(listedXFor(-1.5f, {5.0f}), 5.0f);
  EXPECT_EQ(listedXFor(1.5f, {-5.0f}), -5.0f);
}

TEST(TrackLayout, PairAtTheIntervalEdgeKeepsTheFullGap) {
  // A draw right at the near end of the interval, where xB + 6.5 (or xB - 6.5) rounds in floats,
  // still passes the gap check as the redrawing loop would make it.
  std::vector<float> partners = {-1e-7f, 1e-7f, 1e-30f, -1.5f, 1.5f};
  for (int k = 1; k < 40; ++k) {
    partners.push_back(-1.5f + 0.0371f * static_cast<float>(k));
    partners.push_back(1.5f - 0.0377f * static_cast<float>(k));
  }
  int roundedDown = 0;
  for (const float xB : partners) {
    SCOPED_TRACE("xB " + std::to_string(xB));
    const float edge = xB < 0.0f ? xB + 6.5f : xB - 6.5f;
    if (std::fabs(static_cast<double>(edge) - static_cast<double>(xB)) < 6.5) ++roundedDown;
    const float x = listedXFor(xB, {edge});
    EXPECT_EQ(x, edge);
    const float gap = x - xB;
    EXPECT_TRUE(gap >= 6.5f || gap <= -6.5f) << gap;
  }
  EXPECT_GT(roundedDown, 10);
}

TEST(TrackLayout, PartnerOnTheCentreLinePicksAnEdgeWithAFairDraw) {
  // After the kind draw of row 0 comes the draw of the edge, then the kind draw of row 1.
  for (const int32_t pick : {0, 1}) {
    TrackFixture f(layoutTemplate());
    ScriptedRandom& r = f.script({2, pick}, /*pcgWhenEmpty=*/true);
    r.queueFloats({3.0f, 0.0f});
    f.generate(1);
    checkLayout(f, 1);
    EXPECT_EQ(f.track()[2]->position().x, pick == 0 ? -6.5f : 6.5f);
    ASSERT_GE(r.calls().size(), 3u);
    EXPECT_EQ(r.calls()[1], (std::pair<int32_t, int32_t>{0, 2}));
    EXPECT_EQ(r.calls()[2], (std::pair<int32_t, int32_t>{1, 3}));
  }
}

TEST(TrackLayout, PairXIsUniformOverItsAcceptedInterval) {
  // The listed platform's place within its interval, in ten bins, over many seeded tracks.
  constexpr int kBins = 10;
  std::array<int, kBins> bins{};
  int samples = 0;
  for (uint64_t seed = 1000; seed < 1300; ++seed) {
    TrackFixture f(layoutTemplate(), seed);
    f.generate(5);
    for (SceneObject* o : f.track()) {
      const auto* g = o->getComponent<SpawnBallOnCollision>();
      if (!g->dualPlatform) continue;
      const float xB = g->pairedPlatform->position().x;
      if (std::fabs(xB) < 0.05f) continue;  // too narrow to place within
      const float lo = xB < 0.0f ? xB + 6.5f : -6.5f;
      const float hi = xB < 0.0f ? 6.5f : xB - 6.5f;
      const double u = static_cast<double>(o->position().x - lo) / static_cast<double>(hi - lo);
      ASSERT_GE(u, -1e-4);
      ASSERT_LE(u, 1.0 + 1e-4);
      ++bins[std::min(kBins - 1, static_cast<int>(u * kBins))];
      ++samples;
    }
  }
  ASSERT_GT(samples, 3000);
  const double expected = samples / static_cast<double>(kBins);
  double chi2 = 0.0;
  for (const int b : bins) chi2 += (b - expected) * (b - expected) / expected;
  // 9 degrees of freedom: 27.9 has a chance of 1 in 1000; the seeds are fixed.
  EXPECT_LT(chi2, 30.0);
}

TEST(GenerateLevel, SecondGenerationDestroysTheOldTrack) {
  TrackFixture f(layoutTemplate(), 77);
  f.generate(3);
  const size_t oldCount = f.created().size();
  ASSERT_GT(oldCount, 17u);
  for (SceneObject* o : f.created()) o->setName("OldTrack");

  // A retry: the old platforms survive the load (kept across loads) until the clean-up.
  f.generate(3);
  EXPECT_EQ(f.engine().scene().find("OldTrack"), nullptr);
  checkLayout(f, 3);
  // The only kept objects left are the new track's platforms.
  std::set<SceneObject*> kept;
  int starts = 0;
  f.engine().scene().forEachObject([&](SceneObject& o) {
    if (!o.parent() && o.keptAcrossLoads()) kept.insert(&o);
    if (o.name() == "StartPlatform") ++starts;
  });
  EXPECT_EQ(kept, std::set<SceneObject*>(f.created().begin(), f.created().end()));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(f.track()[0], &f.start());
}

}  // namespace
}  // namespace crowdhop::level_test
