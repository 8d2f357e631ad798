// The track JSON: it reads back as JSON, holds exactly the generated track (floats read back to
// the same bits), and stays the same text for the same track.
#include "level/track_dump.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <string_view>

#include "level/track_fixture.hpp"

namespace crowdhop::level_test {
namespace {

// Just enough of a JSON reader for these tests; numbers keep their text so floats can be read
// back exactly.
struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  bool has(std::string_view key) const {
    for (const auto& m : members)
      if (m.first == key) return true;
    return false;
  }
  const Json& operator[](std::string_view key) const {
    for (const auto& m : members)
      if (m.first == key) return m.second;
    ADD_FAILURE() << "no key " << key;
    static const Json none;
    return none;
  }
  int64_t integer() const {
    int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_TRUE(kind == Kind::Number && r.ec == std::errc() && r.ptr == text.data() + text.size())
        << "not an integer: " << text;
    return v;
  }
  float number() const {
    float v = 0.0f;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_TRUE(kind == Kind::Number && r.ec == std::errc() && r.ptr == text.data() + text.size())
        << "not a number: " << text;
    return v;
  }
  std::vector<std::string> keys() const {
    std::vector<std::string> k;
    for (const auto& m : members) k.push_back(m.first);
    return k;
  }
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view s) : s_(s) {}

  bool read(Json& out) {
    if (!value(out)) return false;
    space();
    return i_ == s_.size();
  }

 private:
  void space() {
    while (i_ < s_.size() && std::strchr(" \t\r\n", s_[i_])) ++i_;
  }
  bool eat(char c) {
    space();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  bool string(std::string& out) {
    if (!eat('"')) return false;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c == '\\') {
        if (i_ >= s_.size()) return false;
        const char e = s_[i_++];
        if (e == 'u') {
          if (i_ + 4 > s_.size()) return false;
          c = static_cast<char>(std::stoi(std::string(s_.substr(i_, 4)), nullptr, 16));
          i_ += 4;
        } else if (e == 'n') {
          c = '\n';
        } else if (e == '"' || e == '\\' || e == '/') {
          c = e;
        } else {
          return false;
        }
      }
      out += c;
    }
    return eat('"');
  }
  bool value(Json& out) {
    space();
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == '{') {
      out.kind = Json::Kind::Object;
      ++i_;
      if (eat('}')) return true;
      do {
        std::pair<std::string, Json> m;
        if (!string(m.first) || !eat(':') || !value(m.second)) return false;
        out.members.push_back(std::move(m));
      } while (eat(','));
      return eat('}');
    }
    if (c == '[') {
      out.kind = Json::Kind::Array;
      ++i_;
      if (eat(']')) return true;
      do {
        out.items.emplace_back();
        if (!value(out.items.back())) return false;
      } while (eat(','));
      return eat(']');
    }
    if (c == '"') {
      out.kind = Json::Kind::String;
      return string(out.text);
    }
    if (word("null")) return true;
    if (word("true") || word("false")) {
      out.kind = Json::Kind::Bool;
      out.boolean = s_[i_ - 1] == 'e' && s_[i_ - 2] == 'u';
      return true;
    }
    // A number as JSON writes it: -?digits[.digits][e[+-]digits]
    const size_t start = i_;
    if (s_[i_] == '-') ++i_;
    auto digits = [&] {
      const size_t d = i_;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
      return i_ > d;
    };
    if (!digits()) return false;
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      if (!digits()) return false;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!digits()) return false;
    }
    out.kind = Json::Kind::Number;
    out.text = std::string(s_.substr(start, i_ - start));
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
};

Json parse(const std::string& text) {
  Json j;
  EXPECT_TRUE(JsonReader(text).read(j)) << "not JSON:\n" << text.substr(0, 400);
  return j;
}

const std::vector<std::string> kGateKeys = {
    "multiplier",    "multiplierOn", "substractOn",  "minMultiplier",
    "maxMultiplier", "minSubstract", "maxSubstract", "fixedMultiplierOrSubstract",
    "dualPlatform"};

void expectGate(const Json& j, const SpawnBallOnCollision& g) {
  EXPECT_EQ(j["platformNumber"].integer(), g.platformNumber);
  EXPECT_EQ(j["multiplier"].integer(), g.multiplier);
  EXPECT_EQ(j["multiplierOn"].boolean, g.multiplierOn);
  EXPECT_EQ(j["substractOn"].boolean, g.substractOn);
  EXPECT_EQ(j["minMultiplier"].integer(), g.minMultiplier);
  EXPECT_EQ(j["maxMultiplier"].integer(), g.maxMultiplier);
  EXPECT_EQ(j["minSubstract"].integer(), g.minSubstract);
  EXPECT_EQ(j["maxSubstract"].integer(), g.maxSubstract);
  EXPECT_EQ(j["fixedMultiplierOrSubstract"].boolean, g.fixedMultiplierOrSubstract);
  EXPECT_EQ(j["dualPlatform"].boolean, g.dualPlatform);
}

void expectPlatform(const Json& j, const SceneObject& o) {
  const auto* g = o.getComponent<SpawnBallOnCollision>();
  ASSERT_NE(g, nullptr);
  expectGate(j, *g);
  const Json& p = j["position"];
  ASSERT_EQ(p.items.size(), 3u);
  // Exactly the same floats, bit for bit.
  EXPECT_EQ(p.items[0].number(), o.position().x) << p.items[0].text;
  EXPECT_EQ(p.items[1].number(), o.position().y) << p.items[1].text;
  EXPECT_EQ(p.items[2].number(), o.position().z) << p.items[2].text;
  EXPECT_EQ(j["tag"].text, o.tag().name());
}

std::vector<std::string> entryKeys(bool withPartner) {
  std::vector<std::string> k = {"platformNumber", "position", "tag"};
  k.insert(k.end(), kGateKeys.begin(), kGateKeys.end());
  if (withPartner) k.push_back("partner");
  return k;
}

TEST(TrackDump, HoldsTheTrackAsGenerated) {
  GateValues v;
  v.fixedMultiplierOrSubstract = true;
  v.platformNumber = 99;
  for (const uint64_t seed : {3u, 9u, 21u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TrackFixture f(v, seed);
    const PlatformGenerator& gen = f.generate(4);
    const std::string text = dumpTrackJson(4, seed, gen, f.platformTemplate());
    const Json j = parse(text);
    EXPECT_EQ(j.keys(),
              (std::vector<std::string>{"level", "seed", "howManyPlatform", "lastHalfPlatform",
                                        "platforms", "template", "track"}));
    EXPECT_EQ(j["level"].integer(), 4);
    EXPECT_EQ(j["seed"].integer(), static_cast<int64_t>(seed));
    EXPECT_EQ(j["howManyPlatform"].integer(), gen.howManyPlatform);
    EXPECT_EQ(j["lastHalfPlatform"].integer(), PlatformGenerator::lastHalfPlatform);
    EXPECT_EQ(j["platforms"].integer(), static_cast<int64_t>(f.created().size()));

    // The template's gate as built: the values the generator started every platform from.
    const Json& t = j["template"];
    std::vector<std::string> templateKeys = {"platformNumber"};
    templateKeys.insert(templateKeys.end(), kGateKeys.begin(), kGateKeys.end());
    templateKeys.push_back("partner");
    EXPECT_EQ(t.keys(), templateKeys);
    EXPECT_EQ(t["platformNumber"].integer(), 99);
    EXPECT_EQ(t["multiplier"].integer(), 1);
    EXPECT_EQ(t["minSubstract"].integer(), -2);
    EXPECT_EQ(t["maxSubstract"].integer(), -6);
    EXPECT_TRUE(t["fixedMultiplierOrSubstract"].boolean);
    EXPECT_FALSE(t["dualPlatform"].boolean);
    EXPECT_EQ(t["partner"].kind, Json::Kind::Null);

    const Json& track = j["track"];
    ASSERT_EQ(track.items.size(), f.track().size());
    int pairs = 0;
    for (size_t i = 0; i < track.items.size(); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      const Json& e = track.items[i];
      const SceneObject& o = *f.track()[i];
      EXPECT_EQ(e.keys(), entryKeys(true));
      expectPlatform(e, o);
      const auto* partner = o.getComponent<SpawnBallOnCollision>()->pairedPlatform;
      if (!partner) {
        EXPECT_EQ(e["partner"].kind, Json::Kind::Null);
        continue;
      }
      ++pairs;
      EXPECT_EQ(e["partner"].keys(), entryKeys(false));
      expectPlatform(e["partner"], *partner);
    }
    EXPECT_GT(pairs, 0);
    EXPECT_EQ(track.items.back()["tag"].text, "Finish");
    EXPECT_EQ(track.items.front()["tag"].text, "Platform");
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
    f.engine().scene().forEachObject([&](SceneObject& o) {
      if (!o.parent() && o.name() == "Platform") ++*platformRoots;
    });
    EXPECT_EQ(*platformRoots, static_cast<int>(f.created().size()) - 1);  // all but the finish
    return a;
  };
  int roots = 0;
  const std::string first = dumpOf(12, &roots);
  EXPECT_EQ(first, dumpOf(12, &roots));
  EXPECT_NE(first, dumpOf(13, &roots));
  // The layout of the text is fixed: one key per line, one track entry per line.
  EXPECT_EQ(first.rfind("{\n  \"level\": 6,\n  \"seed\": 12,\n  \"howManyPlatform\": ", 0), 0u)
      << first.substr(0, 120);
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
  f.start().setTag(engine::Tag("odd \"tag\"\\"));
  const Json j = parse(dumpTrackJson(1, 1, gen, f.platformTemplate()));
  EXPECT_EQ(j["track"].items.at(0)["tag"].text, "odd \"tag\"\\");
}

}  // namespace
}  // namespace crowdhop::level_test
