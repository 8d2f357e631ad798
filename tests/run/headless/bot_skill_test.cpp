// The bot that plays like a person: its finger waits for the reaction delay and then aims off the
// chosen platform by a normal offset of the skill's spread; the offsets come from a stream of the
// bot's own, the same for the same seed, and the game's draws are never touched.
#include "run/headless/bot_skill.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/random.hpp"
#include "run/headless/attempt_log.hpp"
#include "run/headless/autoplay_bot.hpp"
#include "run/headless/played_game.hpp"

namespace crowdhop::headless {
namespace {

using testing::PlayedGame;

TEST(BotSkill, TheNamedSkillsGrowSlowerAndLessExact) {
  ASSERT_NE(findBotSkill("perfect"), nullptr);
  EXPECT_TRUE(findBotSkill("perfect")->skill.perfect());
  EXPECT_EQ(findBotSkill("Casual"), nullptr);
  EXPECT_EQ(findBotSkill(""), nullptr);
  EXPECT_EQ(botSkillNames(), "perfect, expert, casual, novice");
  const auto skills = botSkills();
  for (size_t i = 1; i < skills.size(); ++i) {
    EXPECT_GT(skills[i].skill.reactionSeconds, skills[i - 1].skill.reactionSeconds)
        << skills[i].name;
    EXPECT_GT(skills[i].skill.aimError, skills[i - 1].skill.aimError) << skills[i].name;
  }
}

TEST(PersonAim, HoldsItsAimForTheReactionDelayThenAimsAtTheChoice) {
  PersonAim aim(BotSkill{0.25, 0.0f}, 1);
  EXPECT_EQ(aim.aim(10.0, 1, 3.0f), 0.0f);  // the finger starts on the centre line
  EXPECT_EQ(aim.aim(10.2, 1, 3.0f), 0.0f);
  EXPECT_EQ(aim.aim(10.25, 1, 3.0f), 3.0f);
  EXPECT_EQ(aim.aim(10.3, 1, -2.0f), 3.0f);  // decided: a later choice for the same target waits
  EXPECT_EQ(aim.aim(11.0, 2, -2.0f), 3.0f);  // a new target: the old aim for the delay
  EXPECT_EQ(aim.aim(11.3, 2, -2.0f), -2.0f);
  aim.reset();
  EXPECT_EQ(aim.aim(12.0, 2, 5.0f), 0.0f);
}

std::vector<float> offsets(uint64_t seed, float spread, int n) {
  PersonAim aim(BotSkill{0.0, spread}, seed);
  std::vector<float> out;
  for (int i = 0; i < n; ++i) out.push_back(aim.aim(0.0, i, 0.0f));
  return out;
}

TEST(PersonAim, OffsetsAreNormalWithTheSkillsSpreadAndTheSameForTheSameSeed) {
  const std::vector<float> a = offsets(7, 0.5f, 20000);
  double sum = 0, squares = 0;
  int inOneSpread = 0;
  for (float f : a) {
    const auto v = static_cast<double>(f);
    sum += v;
    squares += v * v;
    inOneSpread += std::fabs(v) <= 0.5;
  }
  const double mean = sum / static_cast<double>(a.size());
  const double sd = std::sqrt(squares / static_cast<double>(a.size()) - mean * mean);
  EXPECT_LT(std::fabs(mean), 0.015);
  EXPECT_NEAR(sd, 0.5, 0.015);
  // A normal distribution holds 68.3 % within one standard deviation.
  EXPECT_NEAR(inOneSpread / static_cast<double>(a.size()), 0.683, 0.015);
  EXPECT_EQ(offsets(7, 0.5f, 50), std::vector<float>(a.begin(), a.begin() + 50));
  EXPECT_NE(offsets(8, 0.5f, 50), std::vector<float>(a.begin(), a.begin() + 50));
}

// Counts the game's draws, so a test sees whether anyone else takes from its stream.
class CountingRandom final : public engine::Random {
 public:
  explicit CountingRandom(uint64_t seed) : inner_(seed) {}
  int32_t range(int32_t a, int32_t b) override {
    ++draws;
    return inner_.range(a, b);
  }
  float range(float a, float b) override {
    ++draws;
    return inner_.range(a, b);
  }
  void seed(uint64_t s) override { inner_.seed(s); }
  long long draws = 0;

 private:
  engine::Pcg32 inner_;
};

struct Played {
  std::vector<engine::InputFrame> input;
  std::vector<AttemptRecord> attempts;
  long long botDraws = 0;  // game draws made while the bot chose its input
  std::vector<scenes::TrackEntry> firstTrack;
};

bool sameTrack(const std::vector<scenes::TrackEntry>& a, const std::vector<scenes::TrackEntry>& b) {
  auto same = [](const scenes::TrackPlatform& p, const scenes::TrackPlatform& q) {
    return p.x == q.x && p.z == q.z && p.multiplier == q.multiplier && p.finish == q.finish;
  };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!same(a[i].listed, b[i].listed) || a[i].partner.has_value() != b[i].partner.has_value())
      return false;
    if (a[i].partner && !same(*a[i].partner, *b[i].partner)) return false;
  }
  return true;
}

Played play(uint64_t seed, const char* skill) {
  PlayedGame g(seed, 2);
  auto counting = std::make_unique<CountingRandom>(seed);
  CountingRandom* random = counting.get();
  g.engine->setRandom(std::move(counting));
  AttemptLog log(*g.engine, seed);
  Played out;
  log.onAttempt = [&out](const AttemptRecord& a) { out.attempts.push_back(a); };
  log.onAttemptStart = [&out, &g](const AttemptRecord&) {
    if (out.firstTrack.empty()) out.firstTrack = g.probe->track();
  };
  log.start();
  AutoplayBot bot(findBotSkill(skill)->skill, seed);
  for (int f = 0; f < 60 * 60 && out.attempts.size() < 2; ++f) {
    const long long before = random->draws;
    const engine::InputFrame in = bot.next(*g.engine, 540, 960);
    out.botDraws += random->draws - before;
    out.input.push_back(in);
    g.engine->runFrame(in, 1.0 / 60.0);
  }
  log.finish(RunEnding::Finished);
  return out;
}

bool sameInput(const std::vector<engine::InputFrame>& a, const std::vector<engine::InputFrame>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].touches.size() != b[i].touches.size()) return false;
    for (size_t t = 0; t < a[i].touches.size(); ++t)
      if (a[i].touches[t].position.x != b[i].touches[t].position.x ||
          a[i].touches[t].phase != b[i].touches[t].phase)
        return false;
  }
  return true;
}

TEST(PersonLikeBot, PlaysTheSameAttemptsForTheSameSeedAndNeverDrawsFromTheGame) {
  const Played a = play(21, "casual");
  const Played again = play(21, "casual");
  ASSERT_GE(a.attempts.size(), 1u);
  EXPECT_TRUE(sameInput(a.input, again.input));
  ASSERT_EQ(a.attempts.size(), again.attempts.size());
  EXPECT_EQ(a.attempts[0].gates.size(), again.attempts[0].gates.size());
  EXPECT_EQ(a.attempts[0].frames, again.attempts[0].frames);
  EXPECT_EQ(a.botDraws, 0);

  const Played perfect = play(21, "perfect");
  const Played otherSeed = play(22, "casual");
  EXPECT_FALSE(sameInput(a.input, perfect.input));
  EXPECT_FALSE(sameInput(a.input, otherSeed.input));
  EXPECT_EQ(perfect.botDraws, 0);
  // Whoever plays, the first attempt's track is the seed's, platform for platform.
  ASSERT_FALSE(a.firstTrack.empty());
  EXPECT_TRUE(sameTrack(a.firstTrack, perfect.firstTrack));
  EXPECT_TRUE(sameTrack(a.firstTrack, play(21, "novice").firstTrack));
  EXPECT_FALSE(sameTrack(a.firstTrack, otherSeed.firstTrack));
}

}  // namespace
}  // namespace crowdhop::headless
