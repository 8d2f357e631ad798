// The track JSON dump.
#include "level/track_dump.hpp"

#include "engine/engine.hpp"
#include "engine/json_text.hpp"
#include "flow/state/game_state.hpp"
#include "level/platform_generator.hpp"

namespace crowdhop {
namespace {

using engine::Json;
using engine::SceneObject;

void gateFields(Json& j, const SpawnBallOnCollisionData& g) {
  j["multiplier"] = g.multiplier;
  j["multiplierOn"] = g.multiplierOn;
  j["substractOn"] = g.substractOn;
  j["minMultiplier"] = g.minMultiplier;
  j["maxMultiplier"] = g.maxMultiplier;
  j["minSubstract"] = g.minSubstract;
  j["maxSubstract"] = g.maxSubstract;
  j["fixedMultiplierOrSubstract"] = g.fixedMultiplierOrSubstract;
  j["dualPlatform"] = g.dualPlatform;
}

// One platform. The partner of a listed platform is written inside it, without a partner of its
// own (that would lead back to the listed platform).
Json platform(const SceneObject& o, int64_t index, bool withPartner) {
  const auto* g = o.getComponent<SpawnBallOnCollisionData>();
  Json j;
  j["platformNumber"] = g ? int64_t{g->platformNumber} : index;
  const engine::Vec3 p = o.position();
  j["position"] = {p.x, p.y, p.z};
  j["tag"] = o.tag().name();
  if (g) gateFields(j, *g);
  if (withPartner)
    j["partner"] = g && g->pairedPlatform ? platform(*g->pairedPlatform, -1, false) : Json();
  return j;
}

}  // namespace

std::string dumpTrackJson(int32_t level, uint64_t seed, const PlatformGenerator& gen,
                          const engine::ObjectTemplate& platformTemplate) {
  Json doc;
  doc["level"] = level;
  doc["seed"] = seed;
  doc["howManyPlatform"] = gen.howManyPlatform;
  doc["lastHalfPlatform"] = PlatformGenerator::lastHalfPlatform;
  const auto& created = KeepVariablesState::savedPlatformGameObjectList;
  doc["platforms"] = created ? created->size() : 0;

  // The template's gate as a copy built from it shows it: the values every platform starts from.
  Json& tmpl = doc["template"];
  if (platformTemplate) {
    SceneObject& copy = platformTemplate.build(gen.engine().scene());
    if (const auto* g = copy.getComponent<SpawnBallOnCollisionData>()) {
      tmpl["platformNumber"] = g->platformNumber;
      gateFields(tmpl, *g);
      tmpl["partner"] = nullptr;
    }
    gen.engine().scene().destroy(copy);
  }

  Json& track = doc["track"] = Json::array();
  if (const auto& list = BounceMovementState::platformStaticList)
    for (size_t i = 0; i < list->size(); ++i)
      track.push_back(platform(*(*list)[i], static_cast<int64_t>(i), true));

  // One key per line, one track entry per line; the entries themselves on one line.
  engine::JsonLayout layout;
  layout.spaced = true;
  layout.wrapDepth = 2;
  return engine::jsonText(doc, layout) + "\n";
}

}  // namespace crowdhop
