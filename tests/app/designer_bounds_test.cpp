// Every designer value the schema accepts gives attempts that end: for each key at each of its
// two bounds (the others as shipped), the bot plays two attempts to their results, and a replay
// that presses once and then leaves the game alone reaches a result too. Reaching the attempt
// limit is no end. The cases come from the schema itself, so a new key is covered as it lands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/float_text.hpp"
#include "engine/scene_data.hpp"
#include "scenes/designer_values.hpp"
#include "support/cases.hpp"
#include "support/run_binary.hpp"

namespace crowdhop::scenes {
namespace {

using crowdhop::testing::CaseName;
using crowdhop::testing::PrintTo;

struct BoundCase {
  std::string name;  // e.g. LeaderFollowSpeedMin
  std::string text;  // the designer data file
};

std::string tomlNumber(double v, bool integer) {
  if (integer) return std::to_string(static_cast<long long>(v));
  std::string s = engine::shortestText(v);
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

// The key's value at its lower (or upper) bound, as TOML.
std::string boundText(const engine::KeyInfo& info, bool upper) {
  const engine::SceneValue& v = info.defaultValue;
  if (std::holds_alternative<bool>(v)) return upper ? "true" : "false";
  const size_t n = std::holds_alternative<engine::Vec2>(v)   ? 2
                   : std::holds_alternative<engine::Vec3>(v) ? 3
                                                             : 1;
  auto bound = [&](size_t i) {
    if (i < info.componentRanges.size())
      return upper ? info.componentRanges[i].second : info.componentRanges[i].first;
    return upper ? info.max.value() : info.min.value();
  };
  if (n == 1) return tomlNumber(bound(0), std::holds_alternative<int32_t>(v));
  std::string s = "[";
  for (size_t i = 0; i < n; ++i) s += (i ? ", " : "") + tomlNumber(bound(i), false);
  return s + "]";
}

std::string caseName(const std::string& key, bool upper) {
  std::string name;
  bool capital = true;
  for (char c : key) {
    if (c == '.' || c == '_' || c == '-') {
      capital = true;
      continue;
    }
    name += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    capital = false;
  }
  return name + (upper ? "Max" : "Min");
}

std::vector<BoundCase> boundCases() {
  std::vector<BoundCase> cases;
  for (const engine::KeyInfo& info : designerSchema().keys()) {
    const bool numeric = !std::holds_alternative<bool>(info.defaultValue);
    if (numeric && !(info.min && info.max)) continue;  // see EveryNumberHasTwoBounds
    const size_t dot = info.key.rfind('.');
    for (const bool upper : {false, true}) {
      const std::string text = "[" + info.key.substr(0, dot) + "]\n" + info.key.substr(dot + 1) +
                               " = " + boundText(info, upper) + "\n";
      cases.push_back({caseName(info.key, upper), text});
    }
  }
  return cases;
}

size_t finishes(const std::string& out) {
  size_t n = 0;
  for (size_t at = out.find("log finish "); at != std::string::npos;
       at = out.find("log finish ", at + 1))
    ++n;
  return n;
}

TEST(DesignerBounds, EveryNumberHasTwoBounds) {
  for (const engine::KeyInfo& info : designerSchema().keys()) {
    if (std::holds_alternative<bool>(info.defaultValue)) continue;
    EXPECT_TRUE(info.min && info.max) << info.key << " has no two bounds to play at";
  }
}

class DesignerBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(DesignerBounds, EveryAttemptEndsWithAResult) {
  const auto dir = testing::freshTempDir("bounds");
  const std::string data = (dir / "scene.toml").string();
  std::ofstream(data) << GetParam().text;
  const std::string program = CROWDHOP_HEADLESS_BINARY;

  // The bot: two attempts (the second on the next level after a win). With the interface off a
  // victory is the last attempt there is.
  const auto bot = testing::runCrowdhop(
      {"--headless", "--autoplay", "--attempts", "2", "--seed", "3", "--scene-data", data}, "",
      program);
  EXPECT_EQ(bot.exitCode, 0) << bot.err;
  const bool lastAfterVictory = bot.err.find("a victory is the last attempt") != std::string::npos;
  EXPECT_EQ(finishes(bot.out), lastAfterVictory ? 1u : 2u) << bot.out.substr(0, 400);

  // One press, then five minutes of nothing: the leader goes straight on and the attempt still
  // reaches its result. The header comes from a recording of a run with no input.
  const auto header = dir / "header.replay";
  const auto rec = testing::runCrowdhop({"--headless", "--seed", "3", "--attempt-limit", "1",
                                         "--scene-data", data, "--record", header.string()},
                                        "", program);
  ASSERT_EQ(rec.exitCode, 1) << rec.err;
  const std::string recorded = testing::readFile(header);
  const auto press = dir / "press.replay";
  std::ofstream(press) << recorded.substr(0, recorded.find("f "))
                       << "f 0.016666666666666666 540 960 0 0 0\nx 9\n"  // the scene loads
                          "f 0.016666666666666666 540 960 0 1 0 0 270 288 0\n"
                          "f 0.016666666666666666 540 960 0 0 0\nx 17989\nend\n";
  const auto replayed = testing::runCrowdhop(
      {"--headless", "--replay", press.string(), "--scene-data", data}, "", program);
  EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
  EXPECT_GE(finishes(replayed.out), 1u) << replayed.out.substr(0, 400);
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Keys, DesignerBounds, ::testing::ValuesIn(boundCases()), CaseName());

}  // namespace
}  // namespace crowdhop::scenes
