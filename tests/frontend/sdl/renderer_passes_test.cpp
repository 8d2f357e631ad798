// What the renderer's passes cost the rasteriser, from its fragment counter on an offscreen
// context: the sky is shaded only where nothing covers it, a box only on the faces that look at
// the camera, a ball hidden behind one drawn before it not at all, and the crowd, however large,
// takes the same draw calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ui.hpp"
#include "frontend/core/frame_builder.hpp"
#include "frontend/core/view_math.hpp"
#include "frontend/sdl/gl_window.hpp"
#include "frontend/sdl/renderer.hpp"
#include "frontend/sdl/text_raster.hpp"

namespace crowdhop::sdl {
namespace {

using frontend::BoxInstance;
using frontend::FrameScene;
using frontend::SphereInstance;

constexpr int kWidth = 160, kHeight = 240;

class RendererPassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GlWindow::Config c;
    c.width = kWidth;
    c.height = kHeight;
    c.hidden = true;
    c.vsync = false;
    std::string error;
    if (!window.open(c, error)) GTEST_SKIP() << error;
    ASSERT_TRUE(text.open(findBoldSansFont(error), error)) << error;
    ASSERT_TRUE(renderer.init(window.gl(), text, error)) << error;
  }
  void TearDown() override { renderer.shutdown(); }

  // A camera at the origin looking along +z, nothing in view yet.
  FrameScene empty() const {
    FrameScene s;
    int w = 0, h = 0;
    window.drawableSize(w, h);
    s.width = w;
    s.height = h;
    frontend::CameraView& v = s.camera;
    v.found = true;
    v.view = frontend::viewMatrix(v.position, v.rotation);
    v.projection =
        frontend::perspective(v.fieldOfViewDegrees, static_cast<float>(w) / static_cast<float>(h),
                              v.nearPlane, v.farPlane);
    v.viewProjection = v.projection * v.view;
    return s;
  }

  Renderer::FragmentCounts count(const FrameScene& s) {
    const Renderer::FragmentCounts c = renderer.countFragments(s, ui, 0.0);
    EXPECT_EQ(window.gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(c.saturatedPixels, 0.0);
    return c;
  }

  GlWindow window;
  TextRasterizer text;
  Renderer renderer;
  engine::Ui ui;
};

BoxInstance box(float z, float halfWidth) {
  return {{0, 0, z}, {2 * halfWidth, 0, 0}, {0, 2 * halfWidth, 0}, {0, 0, 1}, {}};
}

TEST_F(RendererPassesTest, TheSkyIsShadedOnlyWhereNothingCoversIt) {
  FrameScene s = empty();
  const Renderer::FragmentCounts open = count(s);
  EXPECT_GT(open.pixels, 0.0);
  EXPECT_EQ(open.sky, open.pixels);
  EXPECT_EQ(open.total(), open.pixels);

  s.boxes.push_back(box(5.0f, 100.0f));  // a wall across the whole view
  const Renderer::FragmentCounts walled = count(s);
  EXPECT_EQ(walled.sky, 0.0);
  // Its near face once: the far one, facing away, is culled.
  EXPECT_EQ(walled.boxes, walled.pixels);
}

TEST_F(RendererPassesTest, ABallBehindOneDrawnBeforeItIsNotShaded) {
  const SphereInstance nearBall{0, 0, 4, 0.5f, {}}, farBall{0, 0, 6, 0.5f, {}};
  FrameScene s = empty();
  s.spheres = {nearBall};
  const double nearAlone = count(s).spheres;
  s.spheres = {farBall};
  const double farAlone = count(s).spheres;
  ASSERT_GT(farAlone, 100.0);
  ASSERT_GT(nearAlone, farAlone);

  s.spheres = {nearBall, farBall};
  const double nearFirst = count(s).spheres;
  s.spheres = {farBall, nearBall};
  const double farFirst = count(s).spheres;
  // Near to far, the far ball's fragments inside the near one's disc fail the depth test; only
  // its quad's corners, where the near ball's own quad was discarded, are shaded.
  EXPECT_LT(nearFirst, nearAlone + 0.5 * farAlone);
  EXPECT_EQ(farFirst, nearAlone + farAlone);
}

TEST_F(RendererPassesTest, TheCrowdTakesTheSameDrawCallsAtAnySize) {
  auto drawCalls = [&](int balls) {
    FrameScene s = empty();
    s.boxes.push_back(box(30.0f, 4.0f));
    for (int i = 0; i < balls; ++i) {
      const float x = static_cast<float>(i % 50) * 0.1f - 2.5f;
      const float y = static_cast<float>(i / 50 % 50) * 0.1f - 2.5f;
      s.spheres.push_back({x, y, 10.0f + static_cast<float>(i / 2500), 0.05f, {}});
      s.shadows.push_back({x, -3.0f, 10.0f, 0.05f, 0.5f, -5.0f, 5.0f, 0.0f, 40.0f});
    }
    s.highlighted = {s.spheres.front()};
    renderer.draw(s, ui, 0.0);
    EXPECT_EQ(window.gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(renderer.stats().spheres, static_cast<size_t>(balls));
    return renderer.stats().drawCalls;
  };
  const int one = drawCalls(1);
  EXPECT_EQ(drawCalls(100), one);
  EXPECT_EQ(drawCalls(10000), one);
}

}  // namespace
}  // namespace crowdhop::sdl
