// World labels kept legible: each stands centred on its own object, no wider than its limit,
// fades out as it comes near the camera, and is left out where a nearer label or the game's
// screen text already stands.
#include "frontend/core/label_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>

namespace crowdhop::frontend {
namespace {

using engine::TextLabel;
using engine::Vec3;

// A 540 x 960 frame seen from the origin along +z, and labels whose text is 100 x 50 texture
// pixels with capitals 30 tall starting 10 from the top (so a label of size 1 is 3.33 wide).
struct LabelFrame {
  FrameScene frame;
  std::deque<TextLabel> labels;

  LabelFrame() {
    frame.width = 540;
    frame.height = 960;
    CameraView& c = frame.camera;
    c.found = true;
    c.labelFadeStart = 14.0f;
    c.labelFadeEnd = 11.0f;
    c.view = viewMatrix(c.position, c.rotation);
    c.projection = perspective(c.fieldOfViewDegrees, 540.0f / 960.0f, c.nearPlane, c.farPlane);
    c.viewProjection = c.projection * c.view;
  }
  TextLabel& add(Vec3 at, float size = 1.0f) {
    TextLabel& l = labels.emplace_back();
    l.size = size;
    l.text = "X 3";
    frame.worldLabels.push_back({&l, at, 1.0f, at.z});
    return l;
  }
  std::vector<PlacedLabel> place(const std::vector<LabelBox>& reserved = {}) {
    std::sort(frame.worldLabels.begin(), frame.worldLabels.end(),
              [](const WorldLabelDraw& a, const WorldLabelDraw& b) { return a.depth > b.depth; });
    std::vector<PlacedLabel> out;
    placeWorldLabels(
        frame,
        [](size_t, LabelMetrics& m) {
          m = {100, 50, 10, 30};
          return true;
        },
        reserved, out);
    return out;
  }
  const TextLabel* of(const PlacedLabel& p) const { return frame.worldLabels[p.index].label; }
};

float width(const PlacedLabel& p) {
  return engine::length(p.right);
}

TEST(LabelLayout, ALabelStandsCentredOnItsObjectAndNoWiderThanItsLimit) {
  struct Case {
    const char* what;
    Vec3 at;
    float maxWidth;
    float drawnWidth;
  };
  const Case cases[] = {
      {"in the middle", {0, 0, 30}, 0, 100.0f / 30.0f},
      {"cut at the screen's edge, not moved in", {8.5f, 0, 30}, 0, 100.0f / 30.0f},
      {"narrowed to its limit", {0, 0, 30}, 2.0f, 2.0f},
      {"a limit it keeps within anyway", {0, 0, 30}, 5.0f, 100.0f / 30.0f},
  };
  for (const Case& c : cases) {
    LabelFrame f;
    f.add(c.at).maxWidth = c.maxWidth;
    const auto placed = f.place();
    ASSERT_EQ(placed.size(), 1u) << c.what;
    EXPECT_NEAR(width(placed[0]), c.drawnWidth, 1e-4f) << c.what;
    // The middle of the quad's bottom edge lies under the label's position.
    const Vec3 middle = placed[0].origin + placed[0].right * 0.5f;
    EXPECT_NEAR(middle.x, c.at.x, 1e-4f) << c.what;
    EXPECT_NEAR(middle.z, c.at.z, 1e-4f) << c.what;
  }
}

TEST(LabelLayout, LabelsFadeOutAsTheyComeNearTheCamera) {
  struct Case {
    const char* what;
    float depth;
    bool fadesNear;
    float alpha;  // < 0: not drawn
  };
  const Case cases[] = {
      {"ahead", 30, true, 1.0f},      {"at the fade's start", 14, true, 1.0f},
      {"halfway", 12.5f, true, 0.5f}, {"at the fade's end", 11, true, -1.0f},
      {"passed", 6, true, -1.0f},     {"one that stays with the leader", 6, false, 1.0f},
  };
  for (const Case& c : cases) {
    LabelFrame f;
    f.add({0, 0, c.depth}, 0.2f).fadesNear = c.fadesNear;
    const auto placed = f.place();
    if (c.alpha < 0) {
      EXPECT_TRUE(placed.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(placed.size(), 1u) << c.what;
    EXPECT_NEAR(placed[0].alpha, c.alpha, 1e-5f) << c.what;
  }
  // A camera with no fade distances fades nothing.
  LabelFrame f;
  f.frame.camera.labelFadeStart = f.frame.camera.labelFadeEnd = 0.0f;
  f.add({0, 0, 2}, 0.2f);
  EXPECT_EQ(f.place().size(), 1u);
}

TEST(LabelLayout, ANearerLabelOrTheScreenTextWinsTheSpotAndAFadingOneGivesWay) {
  LabelFrame f;
  TextLabel& near = f.add({0, 0, 20});
  TextLabel& behind = f.add({0.5f, 0, 40});         // covered by the nearer one: left out
  TextLabel& beside = f.add({6.0f, 0, 20});         // a pair's partner, clear of it: shown
  TextLabel& fading = f.add({-0.3f, 0.4f, 12.5f});  // passed, over a whole label: gives way
  TextLabel& underText = f.add({0, 8.0f, 30});      // under the reserved screen text: left out
  const auto free = f.place();
  LabelBox text;
  for (const PlacedLabel& p : free)
    if (f.of(p) == &underText)
      text = {p.box.minX + 1, p.box.minY + 1, p.box.maxX - 1, p.box.maxY - 1};
  ASSERT_LT(text.minX, text.maxX) << "the label under the text was drawn with nothing reserved";

  const auto placed = f.place({text});
  std::set<const TextLabel*> drawn;
  for (const PlacedLabel& p : placed) drawn.insert(f.of(p));
  EXPECT_EQ(drawn, (std::set<const TextLabel*>{&beside, &near}));
  EXPECT_EQ(drawn.count(&behind) + drawn.count(&fading) + drawn.count(&underText), 0u);
  for (size_t i = 1; i < placed.size(); ++i)
    EXPECT_GE(f.frame.worldLabels[placed[i - 1].index].depth,
              f.frame.worldLabels[placed[i].index].depth)
        << "drawn far to near";
  EXPECT_FALSE(placed[0].box.overlaps(placed[1].box));

  // A label that moves with the leader lies over the others and pushes none of them out.
  TextLabel& count = f.add({0.2f, 0.2f, 15});
  count.overlay = true;
  count.fadesNear = false;
  const auto withCount = f.place({text});
  ASSERT_EQ(withCount.size(), 3u);
  EXPECT_EQ(f.of(withCount.back()), &count) << "drawn last, over the rest";
  EXPECT_TRUE(withCount.back().box.overlaps(withCount[1].box) ||
              withCount.back().box.overlaps(withCount[0].box));
}

TEST(LabelLayout, LayoutShowsBoxesInPriorityOrderUnlessCovered) {
  std::vector<LabelBox> boxes{
      {100, 100, 200, 150},  // first
      {150, 120, 260, 170},  // overlaps the first: left out
      {210, 100, 300, 150},  // touches only the one left out: shown
      {300, 400, 400, 450},  // under the reserved score text: left out
      {200, 100, 210, 150},  // between two shown ones, touching both edges: shown
  };
  const std::vector<LabelBox> reserved{{320, 420, 380, 440}};
  layoutLabels(boxes, reserved);
  EXPECT_TRUE(boxes[0].shown);
  EXPECT_FALSE(boxes[1].shown);
  EXPECT_TRUE(boxes[2].shown);
  EXPECT_FALSE(boxes[3].shown);
  EXPECT_TRUE(boxes[4].shown);
}

}  // namespace
}  // namespace crowdhop::frontend
