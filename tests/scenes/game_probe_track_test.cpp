// What the game probe tells the designer's tools: the track as it stands, the crowd's front ball's
// last platform contact, whether the leader fell, the attempt's finish line and the progress bar.
#include <gtest/gtest.h>

#include "crowd/ball_list.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "flow/level_progress.hpp"
#include "flow/state/game_state.hpp"
#include "motion/bounce_movement.hpp"
#include "scenes/game_fixture.hpp"
#include "scenes/game_probe.hpp"
#include "scenes/templates.hpp"

namespace crowdhop::scenes {
namespace {

// Runs the probe and the game's own platform list side by side, entry by entry, so a wrong order,
// size, gate value or pairing in the probe's answer shows up with its index.
TEST(GameProbeTrack, IsTheTrackListWithItsGatesAndSizes) {
  GameFixture g(3);
  const GameProbe probe(*g.engine);
  EXPECT_TRUE(probe.track().empty());  // the boot scene has no track
  // The boot's first frame only requests the game scene, so the list is read after a few more
  // frames have built it.
  for (int f = 0; f < 5; ++f) g.frame();
  const std::vector<TrackEntry> track = probe.track();
  const ObjectList& list = BounceMovement::platformStaticList;
  ASSERT_EQ(track.size(), list->size());
  int pairs = 0;
  for (size_t i = 0; i < track.size(); ++i) {
    SCOPED_TRACE(i);
    const engine::SceneObject& o = *(*list)[i];
    const auto& gate = *o.getComponent<SpawnBallOnCollision>();
    const TrackEntry& e = track[i];
    EXPECT_EQ(e.number, static_cast<int32_t>(i));
    EXPECT_EQ(e.listed.x, o.position().x);
    EXPECT_EQ(e.listed.z, o.position().z);
    EXPECT_EQ(e.listed.multiplier, gate.multiplier);
    // The finish is the last entry of the list and has its own size: with 18 entries, index 17 is
    // checked against kFinishSize and 0 to 16 against kPlatformSize.
    const bool last = i + 1 == track.size();
    EXPECT_EQ(e.listed.finish, last);
    EXPECT_EQ(e.listed.width, last ? kFinishSize.x : kPlatformSize.x);
    EXPECT_EQ(e.listed.length, last ? kFinishSize.z : kPlatformSize.z);
    // Stops the test on a mismatch, because the block below dereferences both the partner and
    // pairedPlatform.
    ASSERT_EQ(e.partner.has_value(), gate.pairedPlatform != nullptr);
    if (e.partner) {
      ++pairs;
      EXPECT_EQ(e.partner->x, gate.pairedPlatform->position().x);
      // Both platforms of a pair stand in one row, so the partner must share this entry's z.
      EXPECT_EQ(e.partner->z, e.listed.z);
      EXPECT_EQ(e.partner->multiplier,
                gate.pairedPlatform->getComponent<SpawnBallOnCollision>()->multiplier);
    }
  }
  // Without a single pair the partner checks above would pass without ever running.
  EXPECT_GT(pairs, 0);
}

TEST(GameProbeTrack, FollowsTheFrontBallTheResultAndTheProgressThroughAnAttempt) {
  GameFixture g(5);
  const GameProbe probe(*g.engine);
  EXPECT_FALSE(probe.frontBallContact().has_value());
  for (int f = 0; f < 5; ++f) g.frame();
  headless::AutoplayBot bot;
  const auto* progress = g.find("LevelProgress")->getComponent<LevelProgress>();
  int contacts = 0;
  engine::Vec3 last{};
  // At most 3600 frames, 60 seconds of play at 1/60 s each; the attempt's finish line normally
  // ends the loop.
  for (int f = 0; f < 60 * 60 && !probe.finishLogSent(); ++f) {
    g.frame(bot.next(*g.engine, 540, 960));
    const auto contact = probe.frontBallContact();
    ASSERT_TRUE(contact.has_value());
    EXPECT_EQ(contact->ball, BallList::staticBallList->front());
    EXPECT_EQ(contact->at.z, savePosOf(*contact->ball)->savePosCollide.z);
    // A contact lasts over many frames, so only a change of z counts: z 10, 10, 20 adds two. The
    // first one counts only if its z is not 0, the value `last` starts with.
    if (contact->at.z != last.z) ++contacts;
    last = contact->at;
    EXPECT_EQ(probe.trackProgress(), progress->best());
  }
  EXPECT_GE(contacts, 17);  // the start platform and every row of level 1
  EXPECT_TRUE(probe.finishLogSent());
  EXPECT_TRUE(probe.levelComplete());
  EXPECT_FALSE(probe.leaderFell());
  EXPECT_EQ(probe.trackProgress(), 1.0f);
}

TEST(GameProbeTrack, SaysTheLeaderFellWhenItEntersAFallZone) {
  GameFixture g(5);
  const GameProbe probe(*g.engine);
  for (int f = 0; f < 5; ++f) g.frame();
  EXPECT_FALSE(probe.finishLogSent());
  // A press starts the level; the finger then drags the leader far off the track.
  engine::InputFrame press;
  press.touches.push_back({0, engine::TouchPhase::Began, {270, 300}});
  g.frame(press);
  for (int f = 0; f < 600 && !probe.finishLogSent(); ++f) {
    engine::InputFrame drag;
    // The touch keeps the press's id 0 and stays at x 1170, 900 to the right of where it began.
    drag.touches.push_back({0, engine::TouchPhase::Moved, {270 + 900, 300}});
    g.frame(drag);
  }
  EXPECT_TRUE(probe.leaderFell());
  EXPECT_TRUE(probe.finishLogSent());
  // The finish line is sent for a loss as well as a win, so these checks tell the two apart.
  EXPECT_FALSE(probe.levelComplete());
  EXPECT_LT(probe.trackProgress(), 1.0f);
}

}  // namespace
}  // namespace crowdhop::scenes
