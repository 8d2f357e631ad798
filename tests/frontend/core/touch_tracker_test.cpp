// Pointer events to touches: phases frame by frame, ids reused after release, taps within one
// frame, lost releases, cancels, and the mouse's press flag.
#include "frontend/core/touch_tracker.hpp"

#include <gtest/gtest.h>

namespace crowdhop::frontend {
namespace {

using engine::TouchPhase;

// Feeds pointer events to a tracker and reads back the touches one takeFrame() at a time. Events
// change the tracker's state, and each takeFrame() both reports that state and moves it on, so the
// number and order of these calls are part of every scenario. Pointer keys such as 7 or 100 are
// separate from the small finger ids the frames carry.
TEST(TouchTracker, PhasesFollowTheFingerFrameByFrame) {
  TouchTracker t;
  t.press(7, {10, 20});
  engine::InputFrame f = t.takeFrame(100, 200);
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
  EXPECT_EQ(f.touches[0].fingerId, 0);
  EXPECT_EQ(f.clicks.size(), 1u);
  EXPECT_FALSE(f.mouseButtonPressed);
  EXPECT_EQ(f.screenWidth, 100);
  // Began is reported once; with no new event the next frame falls back to Stationary.
  EXPECT_EQ(t.takeFrame(100, 200).touches[0].phase, TouchPhase::Stationary);
  t.move(7, {10, 20});  // no change of place: still stationary
  EXPECT_EQ(t.takeFrame(100, 200).touches[0].phase, TouchPhase::Stationary);
  t.move(7, {30, 20});
  f = t.takeFrame(100, 200);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Moved);
  EXPECT_EQ(f.touches[0].position.x, 30.0f);
  t.release(7, {40, 20});
  f = t.takeFrame(100, 200);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
  EXPECT_EQ(f.touches[0].position.x, 40.0f);
  // An ended touch is delivered in one frame and then dropped.
  EXPECT_TRUE(t.takeFrame(100, 200).touches.empty());
}

TEST(TouchTracker, ATapWithinOneFrameBeginsThenEnds) {
  TouchTracker t;
  t.press(1, {5, 5});
  t.release(1, {5, 5});
  EXPECT_EQ(t.takeFrame(10, 10).touches.at(0).phase, TouchPhase::Began);
  // The release does not overwrite the unseen Began; Ended waits for the following frame, so
  // neither phase is lost.
  EXPECT_EQ(t.takeFrame(10, 10).touches.at(0).phase, TouchPhase::Ended);
  EXPECT_EQ(t.activeTouches(), 0u);
}

TEST(TouchTracker, SecondFingerGetsTheNextIdAndFreedIdsAreReused) {
  TouchTracker t;
  t.press(100, {1, 1});
  t.press(200, {2, 2});
  engine::InputFrame f = t.takeFrame(10, 10);
  ASSERT_EQ(f.touches.size(), 2u);
  EXPECT_EQ(f.touches[0].fingerId, 0);
  EXPECT_EQ(f.touches[1].fingerId, 1);
  t.release(100, {1, 1});
  t.takeFrame(10, 10);
  // The first call delivers Ended; after this second one the touch is gone and its id is free.
  t.takeFrame(10, 10);
  t.press(300, {3, 3});
  f = t.takeFrame(10, 10);
  ASSERT_EQ(f.touches.size(), 2u);
  // The list keeps press order, not id order: the new touch comes after finger 200 although its id
  // is lower.
  EXPECT_EQ(f.touches[1].fingerId, 0);  // the first free id
}

TEST(TouchTracker, LostReleaseCancelAndMouse) {
  TouchTracker t;
  t.press(1, {1, 1});
  t.takeFrame(10, 10);
  t.press(1, {2, 2});  // the release never came: the old touch ends, a new one begins
  engine::InputFrame f = t.takeFrame(10, 10);
  ASSERT_EQ(f.touches.size(), 2u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
  EXPECT_EQ(f.touches[1].phase, TouchPhase::Began);

  // Key 1 now belongs to the newer touch, as the older one was already reported as ended.
  t.cancel(1);
  f = t.takeFrame(10, 10);
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Canceled);
  EXPECT_TRUE(t.takeFrame(10, 10).touches.empty());

  t.press(TouchTracker::kMouse, {4, 4});
  t.press(9, {5, 5});
  t.takeFrame(10, 10);
  t.cancelAll();
  f = t.takeFrame(10, 10);
  ASSERT_EQ(f.touches.size(), 2u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Canceled);
  EXPECT_EQ(f.touches[1].phase, TouchPhase::Canceled);

  t.press(TouchTracker::kMouse, {4, 4});
  // Only the mouse key sets this flag; the finger press in the first test left it false.
  EXPECT_TRUE(t.takeFrame(10, 10).mouseButtonPressed);
  t.move(42, {1, 1});  // an unknown finger moves nothing
  // The one touch is the mouse, still held.
  EXPECT_EQ(t.takeFrame(10, 10).touches.size(), 1u);
}

}  // namespace
}  // namespace crowdhop::frontend
