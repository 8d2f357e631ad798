// The gates' labels as a frame of the real game places them: none is drawn once its platform is
// behind the leader, none covers another, and both labels of a pair are drawn side by side.
#include <gtest/gtest.h>

#include "frontend/core/frame_builder.hpp"
#include "frontend/core/label_layout.hpp"
#include "scenes/game_fixture.hpp"

namespace crowdhop::scenes {
namespace {

TEST(GateLabels, PassedGatesLabelsAreNotDrawnAndAPairsLabelsReadApart) {
  GameFixture g(7);  // level 1 of seed 7 has a pair that multiplies on both sides (X 2, X 3)
  headless::AutoplayBot bot;
  frontend::FrameBuilder builder;
  frontend::FrameScene frame;
  // Text the size of "X 3" at the renderer's raster size; blank text draws nothing.
  auto measure = [&frame](size_t i, frontend::LabelMetrics& m) {
    m = {250, 150, 30, 80};
    return frame.worldLabels[i].label->text.find_first_not_of(' ') != std::string::npos;
  };
  // A gate's value as its label shows it.
  auto gateValue = [](const engine::TextLabel& l) {
    return l.fadesNear && (l.text.rfind("X ", 0) == 0 || l.text.rfind("-", 0) == 0);
  };
  std::vector<frontend::PlacedLabel> drawn;
  int pairsSideBySide = 0, passedSeen = 0, framesLooked = 0;
  for (int f = 0; f < 60 * 30 && !SceneManagement::toogleVictoryCanvas; ++f) {
    g.frame(bot.next(*g.engine, 540, 960));
    if (f % 5 != 0 || !g.find("Player")) continue;
    if (!builder.build(*g.engine, 1.0f, 540, 960, frame)) continue;  // a frame that loads
    frontend::placeWorldLabels(frame, measure, {}, drawn);
    ++framesLooked;
    const float leaderZ = g.leader().position().z;
    std::vector<const frontend::PlacedLabel*> gates;
    for (const frontend::PlacedLabel& p : drawn) {
      const frontend::WorldLabelDraw& d = frame.worldLabels[p.index];
      if (!gateValue(*d.label)) continue;
      gates.push_back(&p);
      EXPECT_GT(d.position.z, leaderZ - 3.0f) << "frame " << f << ": a passed gate's label";
    }
    for (const frontend::WorldLabelDraw& d : frame.worldLabels)
      if (gateValue(*d.label) && d.position.z < leaderZ - 3.0f) ++passedSeen;
    for (size_t i = 0; i < drawn.size(); ++i)
      for (size_t j = i + 1; j < drawn.size(); ++j)
        if (!frame.worldLabels[drawn[i].index].label->overlay &&
            !frame.worldLabels[drawn[j].index].label->overlay) {
          EXPECT_FALSE(drawn[i].box.overlaps(drawn[j].box)) << "frame " << f;
        }
    for (size_t i = 0; i < gates.size(); ++i)
      for (size_t j = i + 1; j < gates.size(); ++j)
        if (frame.worldLabels[gates[i]->index].position.z ==
            frame.worldLabels[gates[j]->index].position.z)
          ++pairsSideBySide;
  }
  EXPECT_GT(framesLooked, 50);
  EXPECT_GT(passedSeen, 0) << "the run passed labelled gates that are still in the scene";
  EXPECT_GT(pairsSideBySide, 0) << "no frame drew both labels of a pair";
}

}  // namespace
}  // namespace crowdhop::scenes
