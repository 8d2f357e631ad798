// The track JSON dump.
#include "level/track_dump.hpp"

#include <charconv>
#include <string_view>

#include "crowd/spawn_ball_on_collision.hpp"
#include "engine/engine.hpp"
#include "flow/keep_variables.hpp"
#include "level/platform_generator.hpp"
#include "motion/bounce_movement.hpp"
#include "engine/float_text.hpp"

namespace crowdhop {
namespace {

using engine::SceneObject;

class JsonWriter {
 public:
  std::string& out() { return out_; }

  void key(std::string_view k) {
    separate();
    quoted(k);
    out_ += ": ";
    fresh_ = true;  // the value follows without a comma
  }
  void open(char bracket) {
    separate();
    out_ += bracket;
    fresh_ = true;
  }
  void close(char bracket) {
    out_ += bracket;
    fresh_ = false;
  }
  // A new line for the next item of a list, after the comma that separates it from the last.
  void next(int indent) {
    if (!fresh_) out_ += ',';
    lineBreak(indent);
    fresh_ = true;
  }
  // A new line before a closing bracket.
  void lineBreak(int indent) {
    out_ += '\n';
    out_.append(static_cast<size_t>(indent), ' ');
  }
  void value(int64_t v) {
    separate();
    out_ += std::to_string(v);
  }
  void value(uint64_t v) {
    separate();
    out_ += std::to_string(v);
  }
  void value(bool b) {
    separate();
    out_ += b ? "true" : "false";
  }
  void value(float f) {
    separate();
    out_ += engine::shortestText(f);
  }
  void null() {
    separate();
    out_ += "null";
  }
  void string(std::string_view s) {
    separate();
    quoted(s);
  }

 private:
  void quoted(std::string_view s) {
    out_ += '"';
    for (const char ch : s) {
      const auto u = static_cast<unsigned char>(ch);
      if (ch == '"' || ch == '\\') {
        out_ += '\\';
        out_ += ch;
      } else if (u < 0x20) {
        static constexpr char kHex[] = "0123456789abcdef";
        out_ += "\\u00";
        out_ += kHex[u >> 4];
        out_ += kHex[u & 15];
      } else {
        out_ += ch;
      }
    }
    out_ += '"';
  }

  void separate() {
    if (!fresh_) out_ += ", ";
    fresh_ = false;
  }

  std::string out_;
  bool fresh_ = true;
};

void gateFields(JsonWriter& w, const SpawnBallOnCollision& g) {
  w.key("multiplier");
  w.value(int64_t{g.multiplier});
  w.key("multiplierOn");
  w.value(g.multiplierOn);
  w.key("substractOn");
  w.value(g.substractOn);
  w.key("minMultiplier");
  w.value(int64_t{g.minMultiplier});
  w.key("maxMultiplier");
  w.value(int64_t{g.maxMultiplier});
  w.key("minSubstract");
  w.value(int64_t{g.minSubstract});
  w.key("maxSubstract");
  w.value(int64_t{g.maxSubstract});
  w.key("fixedMultiplierOrSubstract");
  w.value(g.fixedMultiplierOrSubstract);
  w.key("dualPlatform");
  w.value(g.dualPlatform);
}

// One platform. The partner of a listed platform is written inside it, without a partner of its
// own (that would lead back to the listed platform).
void platform(JsonWriter& w, const SceneObject& o, int64_t index, bool withPartner) {
  const auto* g = o.getComponent<SpawnBallOnCollision>();
  w.open('{');
  w.key("platformNumber");
  w.value(g ? int64_t{g->platformNumber} : index);
  w.key("position");
  w.open('[');
  const engine::Vec3 p = o.position();
  w.value(p.x);
  w.value(p.y);
  w.value(p.z);
  w.close(']');
  w.key("tag");
  w.string(o.tag().name());
  if (g) gateFields(w, *g);
  if (withPartner) {
    w.key("partner");
    if (g && g->pairedPlatform)
      platform(w, *g->pairedPlatform, -1, false);
    else
      w.null();
  }
  w.close('}');
}

}  // namespace

std::string dumpTrackJson(int32_t level, uint64_t seed, const PlatformGenerator& gen,
                          const engine::ObjectTemplate& platformTemplate) {
  JsonWriter w;
  w.open('{');
  w.next(2);
  w.key("level");
  w.value(int64_t{level});
  w.next(2);
  w.key("seed");
  w.value(seed);
  w.next(2);
  w.key("howManyPlatform");
  w.value(int64_t{gen.howManyPlatform});
  w.next(2);
  w.key("lastHalfPlatform");
  w.value(int64_t{PlatformGenerator::lastHalfPlatform});
  w.next(2);
  w.key("platforms");
  const auto& created = KeepVariables::savedPlatformGameObjectList;
  w.value(static_cast<int64_t>(created ? created->size() : 0));
  w.next(2);

  w.key("template");
  const SpawnBallOnCollision* tmplGate = nullptr;
  SceneObject* copy = nullptr;
  if (platformTemplate) {
    copy = &platformTemplate.build(gen.engine().scene());
    tmplGate = copy->getComponent<SpawnBallOnCollision>();
  }
  if (tmplGate) {
    w.open('{');
    w.key("platformNumber");
    w.value(int64_t{tmplGate->platformNumber});
    gateFields(w, *tmplGate);
    w.key("partner");
    w.null();
    w.close('}');
  } else {
    w.null();
  }
  if (copy) gen.engine().scene().destroy(*copy);
  w.next(2);

  w.key("track");
  w.open('[');
  if (const auto& track = BounceMovement::platformStaticList) {
    for (size_t i = 0; i < track->size(); ++i) {
      w.next(4);
      platform(w, *(*track)[i], static_cast<int64_t>(i), true);
    }
    if (!track->empty()) w.lineBreak(2);
  }
  w.close(']');
  w.lineBreak(0);
  w.close('}');
  w.out() += '\n';
  return std::move(w.out());
}

}  // namespace crowdhop
