// The per-frame trace: one JSON line per frame, in a fixed order of keys, holding what the game
// probe says after that frame's frame steps; nothing after finish; an unwritable path is one
// line and no trace.
#include "run/headless/trace_writer.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "run/headless/autoplay_bot.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_scene.hpp"
#include "support/files.hpp"
#include "support/quiet_engine.hpp"

namespace crowdhop::headless {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(TraceWriter, WritesOneLineOfTheProbesStatePerFrameUntilFinished) {
  const testing::TempDir dir;
  const std::string path = (dir.path() / "trace.jsonl").string();
  const scenes::Game game;
  engine::EngineConfig cfg;
  cfg.seed = 3;
  cfg.quietLog = true;
  cfg.classConstructors = scenes::gameClassConstructors();
  engine::Engine e(std::move(cfg));
  game.install(e);
  e.start(scenes::kBootScene);
  std::ostringstream err;
  TraceWriter trace;
  ASSERT_TRUE(trace.start(e, path, err)) << err.str();
  AutoplayBot bot;
  const scenes::GameProbe probe(e);
  std::vector<size_t> crowds;
  for (int f = 0; f < 200; ++f) {
    e.runFrame(bot.next(e, 540, 960), 1.0 / 60.0);
    crowds.push_back(probe.crowdSize());
  }
  ASSERT_TRUE(trace.finish(err)) << err.str();
  e.runFrame({}, 1.0 / 60.0);  // unhooked: no line for this one

  const std::vector<std::string> lines = linesOf(testing::readFile(path));
  ASSERT_EQ(lines.size(), 200u);
  const std::vector<std::string> keys = {"frame", "time",  "timeScale", "leader",
                                         "crowd", "score", "victory",   "gameOver"};
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto j = nlohmann::ordered_json::parse(lines[i]);
    std::vector<std::string> got;
    for (const auto& [k, v] : j.items()) got.push_back(k);
    ASSERT_EQ(got, keys) << lines[i];
    EXPECT_EQ(j["frame"].get<size_t>(), i);
    EXPECT_EQ(j["crowd"].get<size_t>(), crowds[i]) << "frame " << i;
  }
  // The bot pressed, so the level ran: the leader moved along the track and time went by.
  const auto last = nlohmann::ordered_json::parse(lines.back());
  EXPECT_GT(last["leader"][2].get<double>(), -6.0);
  EXPECT_GT(last["time"].get<double>(), 1.0);
  EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST(TraceWriter, APathThatIsNoFileIsOneLineAndNoTrace) {
  const testing::TempDir dir;
  engine::Engine e(testing::quietConfig());
  std::ostringstream err;
  TraceWriter trace;
  EXPECT_FALSE(trace.start(e, dir.str(), err));  // a folder
  const std::string said = err.str();
  EXPECT_NE(said.find("cannot write the trace file"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  e.runFrame({}, 1.0 / 60.0);  // nothing hooked: nothing happens
  EXPECT_TRUE(trace.finish(err));
}

}  // namespace
}  // namespace crowdhop::headless
