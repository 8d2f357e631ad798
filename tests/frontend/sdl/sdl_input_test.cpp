// Touch and mouse events to engine touches: phases frame by frame, positions in drawable pixels
// from the bottom-left, the mouse as a touch of its own, and SDL's made-up duplicates ignored.
#include "frontend/sdl/sdl_input.hpp"

#include <gtest/gtest.h>

namespace crowdhop::sdl {
namespace {

using engine::TouchPhase;

// The position is normalised, 0 to 1 across the window with y growing downwards. The default
// device 7 stands for a real touch device; passing SDL_MOUSE_TOUCHID instead marks the event as
// one SDL made from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Unlike a finger's, these coordinates are window points, so TouchInput has to scale them to
// pixels. Mouse 0 counts as a real mouse, and SDL_TOUCH_MOUSEID marks an event made from a touch.
SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT, Uint32 mouse = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = which;
  e.button.which = mouse;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event motion(int x, int y, Uint32 mouse = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = mouse;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// gtest builds a new fixture for each test, so no touch or finger id carries over. The sizes make
// one point two pixels in both directions, which is the factor behind the mouse positions expected
// below.
class TouchInputTest : public ::testing::Test {
 protected:
  // A high-DPI window: 540 x 960 points, 1080 x 1920 pixels.
  void SetUp() override { in.setSizes(540, 960, 1080, 1920); }
  TouchInput in;
};

// Events given to handle() show up in the next takeFrame(), and taking a frame also moves each
// touch on: Began becomes Stationary with no further event, and an ended touch is dropped.
TEST_F(TouchInputTest, AFingerGoesThroughItsPhasesFrameByFrame) {
  in.handle(finger(SDL_FINGERDOWN, 11, 0.25f, 0.25f));
  engine::InputFrame f = in.takeFrame();
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
  EXPECT_EQ(f.touches[0].fingerId, 0);
  // Normalised (0.25, 0.25) from the top-left is (270, 1440) pixels from the bottom-left.
  EXPECT_FLOAT_EQ(f.touches[0].position.x, 270.0f);
  // The y axis is flipped: (1 - 0.25) * 1920 = 1440.
  EXPECT_FLOAT_EQ(f.touches[0].position.y, 1440.0f);
  ASSERT_EQ(f.clicks.size(), 1u);
  // A finger that lands adds a click but leaves this flag alone; a left mouse press sets both.
  EXPECT_FALSE(f.mouseButtonPressed);
  EXPECT_EQ(f.screenWidth, 1080);
  EXPECT_EQ(f.screenHeight, 1920);

  // With no event in between, the held finger is still reported, but its click belonged to the
  // first frame only.
  f = in.takeFrame();
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Stationary);
  EXPECT_TRUE(f.clicks.empty());

  in.handle(finger(SDL_FINGERMOTION, 11, 0.5f, 0.25f));
  f = in.takeFrame();
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(f.touches[0].position.x, 540.0f);

  // Motion to the same place is no move.
  in.handle(finger(SDL_FINGERMOTION, 11, 0.5f, 0.25f));
  EXPECT_EQ(in.takeFrame().touches[0].phase, TouchPhase::Stationary);

  // The release carries a position of its own. At y 0.5 it gives 960, where the last motion's 0.25
  // would have given 1440, so the test shows that the final position is taken from the up event.
  in.handle(finger(SDL_FINGERUP, 11, 0.5f, 0.5f));
  f = in.takeFrame();
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
  EXPECT_FLOAT_EQ(f.touches[0].position.y, 960.0f);
  EXPECT_TRUE(in.takeFrame().touches.empty());
}

// Both events arrive before a frame is taken. The release is held back for one frame, because a
// touch has one phase per frame and ending it at once would hide its Began.
TEST_F(TouchInputTest, ATapWithinOneFrameBeginsThenEndsInTheNext) {
  in.handle(finger(SDL_FINGERDOWN, 3, 0.1f, 0.9f));
  in.handle(finger(SDL_FINGERUP, 3, 0.1f, 0.9f));
  engine::InputFrame f = in.takeFrame();
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
  f = in.takeFrame();
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(in.takeFrame().touches.empty());
}

TEST_F(TouchInputTest, TheLeftMouseButtonDrivesATouchInDrawablePixels) {
  in.handle(button(SDL_MOUSEBUTTONDOWN, 100, 200));
  engine::InputFrame f = in.takeFrame();
  EXPECT_TRUE(f.mouseButtonPressed);
  ASSERT_EQ(f.touches.size(), 1u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(f.touches[0].position.x, 200.0f);
  // 200 points from the top are 400 pixels, which leaves 1520 from the bottom.
  EXPECT_FLOAT_EQ(f.touches[0].position.y, 1920.0f - 400.0f);
  ASSERT_EQ(f.clicks.size(), 1u);
  EXPECT_FLOAT_EQ(f.clicks[0].x, 200.0f);

  // The pressed flag lasts for the frame of the press, while the touch goes on as long as the
  // button is held. 150 points become 300 pixels.
  in.handle(motion(150, 200));
  f = in.takeFrame();
  EXPECT_FALSE(f.mouseButtonPressed);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(f.touches[0].position.x, 300.0f);

  in.handle(button(SDL_MOUSEBUTTONUP, 150, 200));
  EXPECT_EQ(in.takeFrame().touches[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(in.takeFrame().touches.empty());

  // Moving with the button up makes no touch.
  in.handle(motion(10, 10));
  EXPECT_TRUE(in.takeFrame().touches.empty());
}

// Taking the synthesised events as well would turn one physical press into two touches.
TEST_F(TouchInputTest, IgnoresMadeUpDuplicatesAndOtherButtons) {
  // Mouse events that SDL synthesises from touches, touches it synthesises from the mouse, and
  // the right button.
  in.handle(button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  in.handle(motion(20, 20, SDL_TOUCH_MOUSEID));
  in.handle(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
  in.handle(button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
  const engine::InputFrame f = in.takeFrame();
  EXPECT_TRUE(f.touches.empty());
  EXPECT_TRUE(f.clicks.empty());
  EXPECT_FALSE(f.mouseButtonPressed);
}

// SDL's ids can be any number, so touches get small ids instead, and a new finger takes the lowest
// free one.
TEST_F(TouchInputTest, FingersKeepTheirIdsAndAFreedIdIsReused) {
  in.handle(finger(SDL_FINGERDOWN, 100, 0.1f, 0.1f));
  in.handle(finger(SDL_FINGERDOWN, 200, 0.9f, 0.9f));
  engine::InputFrame f = in.takeFrame();
  ASSERT_EQ(f.touches.size(), 2u);
  EXPECT_EQ(f.touches[0].fingerId, 0);
  EXPECT_EQ(f.touches[1].fingerId, 1);

  in.handle(finger(SDL_FINGERUP, 100, 0.1f, 0.1f));
  in.handle(finger(SDL_FINGERMOTION, 200, 0.8f, 0.9f));
  f = in.takeFrame();
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
  EXPECT_EQ(f.touches[1].phase, TouchPhase::Moved);
  EXPECT_EQ(f.touches[1].fingerId, 1);

  // Finger 100 was dropped once its Ended frame was taken, which freed id 0. The new touch goes to
  // the end of the list, so a touch's index need not match its fingerId.
  in.handle(finger(SDL_FINGERDOWN, 300, 0.5f, 0.5f));
  f = in.takeFrame();
  ASSERT_EQ(f.touches.size(), 2u);
  EXPECT_EQ(f.touches[0].fingerId, 1);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Stationary);
  EXPECT_EQ(f.touches[1].fingerId, 0);
  EXPECT_EQ(f.touches[1].phase, TouchPhase::Began);
}

TEST_F(TouchInputTest, LosingFocusCancelsEveryTouch) {
  in.handle(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
  in.handle(button(SDL_MOUSEBUTTONDOWN, 10, 10));
  // This frame uses up the Began phases, so both touches are already held when the focus goes.
  in.takeFrame();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  in.handle(e);
  const engine::InputFrame f = in.takeFrame();
  ASSERT_EQ(f.touches.size(), 2u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Canceled);
  EXPECT_EQ(f.touches[1].phase, TouchPhase::Canceled);
  EXPECT_TRUE(in.takeFrame().touches.empty());
  // A release after the cancel belongs to no touch.
  in.handle(finger(SDL_FINGERUP, 5, 0.5f, 0.5f));
  EXPECT_TRUE(in.takeFrame().touches.empty());
}

}  // namespace
}  // namespace crowdhop::sdl
