// The track JSON: it reads back as JSON, holds exactly the generated track (floats read back to
// the same bits), and stays the same text for the same track.
#include "level/track_dump.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "level/track_fixture.hpp"

namespace crowdhop::level_test {
namespace {

// The dump read with nlohmann's parser. Floating-point numbers are read as floats (strtof),
// straight from their text, so a position reads back to the float the dump was given or not at
// all; members keep the order of the text.
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                  std::int64_t, std::uint64_t, float>;

// With exceptions off, malformed text comes back as a discarded value instead of throwing. It is
// still returned after the failure is recorded; it is not an object, so later lookups through
// member() fail with "no key" and the test runs on.
Json parse(const std::string& text) {
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  EXPECT_FALSE(j.is_discarded()) << "not JSON:\n" << text.substr(0, 400);
  return j;
}

// Keys come in the order of the text, so comparing this list with an expected one checks order as
// well as presence. A null value gives an empty list.
std::vector<std::string> keysOf(const Json& j) {
  std::vector<std::string> k;
  for (auto it = j.begin(); it != j.end(); ++it) k.push_back(it.key());
  return k;
}

// A member that must be there, of the kind the dump writes.
const Json& member(const Json& j, const std::string& key) {
  // Static because the function returns a reference that must outlive the call. Being null, it
  // also fails the type checks in the helpers below, which then return their fallback values.
  static const Json none;
  if (!j.is_object() || !j.contains(key)) {
    ADD_FAILURE() << "no key " << key;
    return none;
  }
  return j.at(key);
}
// A number written with a fraction or exponent, such as 4.0, parses as a float and fails here even
// when its value is whole.
int64_t integer(const Json& j, const std::string& key) {
  const Json& v = member(j, key);
  EXPECT_TRUE(v.is_number_integer()) << key << " is not an integer: " << v.dump();
  return v.is_number_integer() ? v.get<int64_t>() : 0;
}
bool boolean(const Json& j, const std::string& key) {
  const Json& v = member(j, key);
  EXPECT_TRUE(v.is_boolean()) << key << " is not a boolean: " << v.dump();
  return v.is_boolean() && v.get<bool>();
}
std::string stringOf(const Json& j, const std::string& key) {
  const Json& v = member(j, key);
  EXPECT_TRUE(v.is_string()) << key << " is not a string: " << v.dump();
  return v.is_string() ? v.get<std::string>() : "";
}
// Takes the value itself, since coordinates are array elements without keys. Integers are accepted
// too: a zero coordinate is written as 0, which the parser stores as an integer.
float number(const Json& v) {
  EXPECT_TRUE(v.is_number()) << "not a number: " << v.dump();
  return v.is_number() ? v.get<float>() : 0.0f;
}

// The order matters: both the template's and the entries' expected key lists splice this one in,
// and they are compared in order. platformNumber is left out because entries put position and tag
// between it and these keys.
const std::vector<std::string> kGateKeys = {
    "multiplier",    "multiplierOn", "substractOn",  "minMultiplier",
    "maxMultiplier", "minSubstract", "maxSubstract", "fixedMultiplierOrSubstract",
    "dualPlatform"};

void expectGate(const Json& j, const SpawnBallOnCollision& g) {
  EXPECT_EQ(integer(j, "platformNumber"), g.platformNumber);
  EXPECT_EQ(integer(j, "multiplier"), g.multiplier);
  EXPECT_EQ(boolean(j, "multiplierOn"), g.multiplierOn);
  EXPECT_EQ(boolean(j, "substractOn"), g.substractOn);
  EXPECT_EQ(integer(j, "minMultiplier"), g.minMultiplier);
  EXPECT_EQ(integer(j, "maxMultiplier"), g.maxMultiplier);
  EXPECT_EQ(integer(j, "minSubstract"), g.minSubstract);
  EXPECT_EQ(integer(j, "maxSubstract"), g.maxSubstract);
  EXPECT_EQ(boolean(j, "fixedMultiplierOrSubstract"), g.fixedMultiplierOrSubstract);
  EXPECT_EQ(boolean(j, "dualPlatform"), g.dualPlatform);
}

// A failed ASSERT leaves only this function, so the caller goes on to its next check. The size
// check must come before p[0] to p[2] are read.
void expectPlatform(const Json& j, const SceneObject& o) {
  const auto* g = o.getComponent<SpawnBallOnCollision>();
  ASSERT_NE(g, nullptr);
  expectGate(j, *g);
  const Json& p = member(j, "position");
  ASSERT_TRUE(p.is_array() && p.size() == 3u) << p.dump();
  // Exactly the same floats, bit for bit.
  EXPECT_EQ(number(p[0]), o.position().x) << p[0].dump();
  EXPECT_EQ(number(p[1]), o.position().y) << p[1].dump();
  EXPECT_EQ(number(p[2]), o.position().z) << p[2].dump();
  EXPECT_EQ(stringOf(j, "tag"), o.tag().name());
}

// A partner's pairedPlatform points back at the listed platform, so the nested object is expected
// without a "partner" key; following the link again would never end.
std::vector<std::string> entryKeys(bool withPartner) {
  std::vector<std::string> k = {"platformNumber", "position", "tag"};
  k.insert(k.end(), kGateKeys.begin(), kGateKeys.end());
  if (withPartner) k.push_back("partner");
  return k;
}

TEST(TrackDump, HoldsTheTrackAsGenerated) {
  // These two values differ from the GateValues defaults, so a dump that ignored the template's
  // own settings would show false and 0 instead of true and 99.
  GateValues v;
  v.fixedMultiplierOrSubstract = true;
  v.platformNumber = 99;
  for (const uint64_t seed : {3u, 9u, 21u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TrackFixture f(v, seed);
    const PlatformGenerator& gen = f.generate(4);
    const std::string text = dumpTrackJson(4, seed, gen, f.platformTemplate());
    const Json j = parse(text);
    EXPECT_EQ(keysOf(j),
              (std::vector<std::string>{"level", "seed", "howManyPlatform", "lastHalfPlatform",
                                        "platforms", "template", "track"}));
    EXPECT_EQ(integer(j, "level"), 4);
    EXPECT_EQ(integer(j, "seed"), static_cast<int64_t>(seed));
    EXPECT_EQ(integer(j, "howManyPlatform"), gen.howManyPlatform);
    EXPECT_EQ(integer(j, "lastHalfPlatform"), PlatformGenerator::lastHalfPlatform);
    // Counts created objects, not rows: partners are included and the start platform is not. With
    // 17 rows and 5 pairs this is 22, while the track array has 18 entries.
    EXPECT_EQ(integer(j, "platforms"), static_cast<int64_t>(f.created().size()));

    // The template's gate as built: the values the generator started every platform from.
    const Json& t = member(j, "template");
    std::vector<std::string> templateKeys = {"platformNumber"};
    templateKeys.insert(templateKeys.end(), kGateKeys.begin(), kGateKeys.end());
    templateKeys.push_back("partner");
    EXPECT_EQ(keysOf(t), templateKeys);
    // The fixture sets 99 inside the build function of platformTemplate(), so the number shows up
    // only if the dump builds from the template it was handed.
    EXPECT_EQ(integer(t, "platformNumber"), 99);
    EXPECT_EQ(integer(t, "multiplier"), 1);
    EXPECT_EQ(integer(t, "minSubstract"), -2);
    EXPECT_EQ(integer(t, "maxSubstract"), -6);
    EXPECT_TRUE(boolean(t, "fixedMultiplierOrSubstract"));
    EXPECT_FALSE(boolean(t, "dualPlatform"));
    EXPECT_TRUE(member(t, "partner").is_null());

    const Json& track = member(j, "track");
    ASSERT_TRUE(track.is_array());
    // Has to stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(track.size(), f.track().size());
    int pairs = 0;
    for (size_t i = 0; i < track.size(); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      const Json& e = track[i];
      const SceneObject& o = *f.track()[i];
      EXPECT_EQ(keysOf(e), entryKeys(true));
      expectPlatform(e, o);
      const auto* partner = o.getComponent<SpawnBallOnCollision>()->pairedPlatform;
      if (!partner) {
        EXPECT_TRUE(member(e, "partner").is_null());
        continue;
      }
      ++pairs;
      EXPECT_EQ(keysOf(member(e, "partner")), entryKeys(false));
      expectPlatform(member(e, "partner"), *partner);
    }
    // Without at least one pair the partner checks above would never have run and the test would
    // pass without them.
    EXPECT_GT(pairs, 0);
    EXPECT_EQ(stringOf(track.back(), "tag"), "Finish");
    EXPECT_EQ(stringOf(track.front(), "tag"), "Platform");
  }
}

TEST(TrackDump, SameTrackSameTextAndTheTemplateCopyIsGone) {
  auto dumpOf = [](uint64_t seed, int* platformRoots) {
    TrackFixture f(GateValues{}, seed);
    const PlatformGenerator& gen = f.generate(6);
    const std::string a = dumpTrackJson(6, seed, gen, f.platformTemplate());
    const std::string b = dumpTrackJson(6, seed, gen, f.platformTemplate());
    EXPECT_EQ(a, b);
    // The copy of the template built for the dump does not stay in the scene.
    f.engine().scene().collectGarbage();
    *platformRoots = 0;
    // Counts root objects only, by name. The start platform was renamed "StartPlatform" and so
    // drops out; a leftover template copy would push the count above the expected number.
    f.engine().scene().forEachObject([&](SceneObject& o) {
      if (!o.parent() && o.name() == "Platform") ++*platformRoots;
    });
    EXPECT_EQ(*platformRoots, static_cast<int>(f.created().size()) - 1);  // all but the finish
    return a;
  };
  int roots = 0;
  const std::string first = dumpOf(12, &roots);
  // Each call builds a fresh engine and track from the seed, so this compares two separate runs,
  // whereas the check inside dumpOf compares two dumps of one track.
  EXPECT_EQ(first, dumpOf(12, &roots));
  EXPECT_NE(first, dumpOf(13, &roots));
  // The layout of the text is fixed: one key per line, one track entry per line.
  EXPECT_EQ(first.rfind("{\n  \"level\": 6,\n  \"seed\": 12,\n  \"howManyPlatform\": ", 0), 0u)
      << first.substr(0, 120);
  // The first entry is the start platform: number 0, x and y exactly zero and written without a
  // decimal point, then a negative z whose digits are left open.
  EXPECT_NE(first.find("\n  \"track\": [\n    {\"platformNumber\": 0, \"position\": [0, 0, -"),
            std::string::npos)
      << first.substr(0, 600);
  EXPECT_NE(first.find("], \"tag\": \"Platform\", \"multiplier\": 1, \"multiplierOn\": "),
            std::string::npos);
  EXPECT_TRUE(first.ends_with("}\n  ]\n}\n")) << first.substr(first.size() - 40);
}

TEST(TrackDump, TagsAreEscapedAsJsonStrings) {
  TrackFixture f;
  const PlatformGenerator& gen = f.generate(1);
  // Set after generation, so the dump has to read the tag as it stands now. The value ends in a
  // backslash, which would escape the closing quote if it were written raw.
  f.start().setTag(engine::Tag("odd \"tag\"\\"));
  const Json j = parse(dumpTrackJson(1, 1, gen, f.platformTemplate()));
  EXPECT_EQ(stringOf(member(j, "track").at(0), "tag"), "odd \"tag\"\\");
}

}  // namespace
}  // namespace crowdhop::level_test
