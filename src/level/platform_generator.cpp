// PlatformGenerator: track layout and gate values.
#include "level/platform_generator.hpp"

#include <algorithm>
#include <cstdlib>

#include "common/helpers.hpp"
#include "engine/engine.hpp"
#include "flow/state/game_state.hpp"

namespace crowdhop {
namespace {

using engine::SceneObject;

constexpr float kRowStep = 8.0f;
constexpr float kTrackEdge = 6.5f;     // |x| of every listed platform stays within this
constexpr float kSingleReach = 4.0f;   // a single platform is at most this far across from the last
constexpr float kPartnerReach = 1.5f;  // a pair's partner stands this close to the centre line
constexpr float kPairGap = 6.5f;       // and the listed platform at least this far from it
constexpr int32_t kFirstRows = 17;
constexpr int32_t kMostRows = 45;
constexpr int32_t kProductCap = 11;

SpawnBallOnCollisionData* gateOf(const SceneObject* o) {
  return o ? o->getComponent<SpawnBallOnCollisionData>() : nullptr;
}

SpawnBallOnCollisionData* partnerOf(const SpawnBallOnCollisionData& p) {
  return gateOf(p.pairedPlatform);
}

// The gate kinds the rules hand out.

void multiplyingGate(engine::Random& rnd, SpawnBallOnCollisionData& g, int32_t a, int32_t b) {
  g.substractOn = false;
  g.multiplierOn = true;
  g.minMultiplier = a;
  g.maxMultiplier = b;
  g.multiplier = drawInt(rnd, g.minMultiplier, g.maxMultiplier);
}

void multiplyingValue(SpawnBallOnCollisionData& g, int32_t v) {
  g.substractOn = false;
  g.multiplierOn = true;
  g.multiplier = v;
}

// The draw always takes the listed platform's range, also when the partner is the one that
// subtracts.
void subtractingFromTemplate(engine::Random& rnd, SpawnBallOnCollisionData& g,
                             const SpawnBallOnCollisionData& p) {
  g.multiplierOn = false;
  g.substractOn = true;
  g.multiplier = drawInt(rnd, p.minSubstract, p.maxSubstract);
}

void valueOne(SpawnBallOnCollisionData* g) {
  if (g) g->multiplier = 1;
}

}  // namespace

void PlatformGenerator::onCreate() {
  minMultiplierPlatform = 0;
  maxMnayMultiplierPlatform = 0;
  totalMultiplier = 1;
  lastSubstract = 1;
  GenerateLevel();
}

void PlatformGenerator::GenerateLevel() {
  engine::Random& rnd = engine().random();
  if (!BounceMovementState::platformStaticList)
    BounceMovementState::platformStaticList = newList<SceneObject*>();
  if (!KeepVariablesState::savedPlatformGameObjectList)
    KeepVariablesState::savedPlatformGameObjectList = newList<SceneObject*>();
  auto& track = *BounceMovementState::platformStaticList;
  auto& saved = *KeepVariablesState::savedPlatformGameObjectList;

  // Row count.
  howManyPlatform =
      KeepVariablesState::level == 1 ? kFirstRows : drawInt(rnd, kFirstRows, kMostRows + 1);
  const int32_t rows = howManyPlatform;

  // Clean-up of the previous attempt's track, which was kept across the load.
  const size_t stale = saved.size();
  for (size_t i = 0; i < stale; ++i) engine().scene().destroy(*saved[i]);
  saved.erase(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(stale));

  // Rows. The kind drawn after a row decides the next one; the finish row ignores it.
  int32_t kind = 1;
  const SceneObject* previous = nullptr;  // the track list entry of the row before
  for (int32_t r = 0; r < rows; ++r) {
    if (r == 0) {
      SceneObject& first = placePlatform(*platformPrefab, 0.0f);
      track.push_back(&first);
      previous = &first;
    } else if (r == rows - 1) {
      SceneObject& finish = placePlatform(*finishPlatformPrefab, 0.0f);
      finish.setTag(tags::finish());
      track.push_back(&finish);
    } else {
      const float x0 = drawFloat(rnd, -kTrackEdge, kTrackEdge);
      if (kind == 2) {
        previous = &placePair(x0);
      } else {
        placeSingle(x0, *previous);
        previous = track.back();
      }
    }
    kind = drawInt(rnd, 1, 3);
    zPos += kRowStep;
  }

  lastHalfPlatform = std::abs(static_cast<int32_t>(track.size()) / 2);

  // Numbering: partners are not in the track list and keep their template number.
  for (size_t i = 0; i < track.size(); ++i)
    if (SpawnBallOnCollisionData* g = gateOf(track[i])) g->platformNumber = static_cast<int32_t>(i);

  assignGateValues();

  KeepVariablesState::savedPlatformList = BounceMovementState::platformStaticList;
}

SceneObject& PlatformGenerator::placePlatform(const engine::ObjectTemplate& tmpl, float x) {
  SceneObject& o = engine().scene().instantiate(tmpl, {x, 0.0f, zPos}, platformPrefab->rotation);
  o.keepAcrossLoads();
  KeepVariablesState::savedPlatformGameObjectList->push_back(&o);
  return o;
}

void PlatformGenerator::placeSingle(float x0, const SceneObject& previous) {
  engine::Random& rnd = engine().random();
  SceneObject& p = placePlatform(*platformPrefab, x0);
  BounceMovementState::platformStaticList->push_back(&p);
  const float xPrev = previous.position().x;
  // Each draw lands within reach with a chance of at least 4 in 13, so this ends quickly.
  for (;;) {
    const float x = drawFloat(rnd, -kTrackEdge, kTrackEdge);
    p.setPosition({x, 0.0f, zPos});
    const float dx = x - xPrev;
    if (dx >= -kSingleReach && dx <= kSingleReach) break;
  }
}

SceneObject& PlatformGenerator::placePair(float x0) {
  engine::Random& rnd = engine().random();
  const float xB = drawFloat(rnd, -kPartnerReach, kPartnerReach);
  SceneObject& listed = placePlatform(*platformPrefab, x0);
  SpawnBallOnCollisionData* listedGate = gateOf(&listed);
  if (listedGate) listedGate->dualPlatform = true;
  BounceMovementState::platformStaticList->push_back(&listed);
  SceneObject& partner = placePlatform(*platformPrefab, xB);
  SpawnBallOnCollisionData* partnerGate = gateOf(&partner);
  if (partnerGate) partnerGate->dualPlatform = true;
  if (listedGate) listedGate->pairedPlatform = &partner;
  if (partnerGate) partnerGate->pairedPlatform = &listed;
  listed.setPosition({pairedX(xB), 0.0f, zPos});
  return listed;
}

// The listed platform's x, uniform over the part of the track at least kPairGap away from the
// partner: one draw instead of redrawing over the whole width, which needs ever more draws as the
// partner nears the centre line. Where xB + kPairGap rounds, x - xB still comes out at kPairGap
// or more in floats: the rounding error is at most half a unit in the last place at 6.5, so the
// difference rounds back to 6.5 itself.
float PlatformGenerator::pairedX(float xB) {
  engine::Random& rnd = engine().random();
  if (xB < 0.0f) return drawFloat(rnd, xB + kPairGap, kTrackEdge);
  if (xB > 0.0f) return drawFloat(rnd, -kTrackEdge, xB - kPairGap);
  // A partner on the centre line leaves only the two edges.
  return drawInt(rnd, 0, 2) == 0 ? -kTrackEdge : kTrackEdge;
}

void PlatformGenerator::assignGateValues() {
  const auto& track = *BounceMovementState::platformStaticList;
  for (SceneObject* entry : track) {
    SpawnBallOnCollisionData* p = gateOf(entry);
    if (!p) continue;
    applyPairPreset(*p);
    applyEveryFourth(*p);
    applyPlatformFour(*p);
    // Start platform.
    if (p->platformNumber == 0 && p->multiplier != -1) p->multiplier = 1;
    // Finish platform.
    if (p->platformNumber == howManyPlatform && p->multiplier != -1) {
      p->multiplier = 1;
      p->object().setTag(tags::finish());
    }
  }
}

void PlatformGenerator::applyPairPreset(SpawnBallOnCollisionData& p) {
  if (!p.dualPlatform || p.multiplier == -1 || p.platformNumber == 4) return;
  engine::Random& rnd = engine().random();
  SpawnBallOnCollisionData* q = partnerOf(p);
  switch (drawInt(rnd, 1, 5)) {
    case 1:
    case 4:
      subtractingFromTemplate(rnd, p, p);
      valueOne(q);
      break;
    case 2:
      subtractingFromTemplate(rnd, p, p);
      break;
    default:  // 3
      valueOne(&p);
      valueOne(q);
      break;
  }
}

void PlatformGenerator::applyEveryFourth(SpawnBallOnCollisionData& p) {
  if (p.platformNumber % 4 != 0 || p.multiplier == -1) return;
  engine::Random& rnd = engine().random();
  int32_t& c = minMultiplierPlatform;
  const int32_t n = howManyPlatform;
  const bool pair = p.dualPlatform;
  SpawnBallOnCollisionData* q = pair ? partnerOf(p) : nullptr;

  if (c >= 4 || (c == 3 && n >= 18)) {
    // Late table.
    switch (drawInt(rnd, 1, 8)) {
      case 1:
        if (pair) {
          multiplyingGate(rnd, p, 1, 4);
          valueOne(q);
        } else {
          multiplyingGate(rnd, p, 1, 3);
        }
        break;
      case 2:
      case 6:
        if (pair) {
          subtractingFromTemplate(rnd, p, p);
          valueOne(q);
        } else {
          valueOne(&p);
        }
        break;
      case 3:
        if (pair) {
          multiplyingGate(rnd, p, 1, 3);
          if (q) multiplyingGate(rnd, *q, 3, 4);
        } else {
          valueOne(&p);
        }
        break;
      case 4:
        if (pair) {
          multiplyingGate(rnd, p, 2, 3);
          if (q) subtractingFromTemplate(rnd, *q, p);
        } else {
          valueOne(&p);
        }
        break;
      case 5:
        if (pair) {
          pairSubtraction(p, q);
        } else {
          singleSubtraction(p);
          engine().log().line("single substract");
        }
        break;
      default:  // 7
        valueOne(&p);
        if (pair) valueOne(q);
        break;
    }
  } else if (n <= 17) {
    // Short-track table (c is 3 or less here).
    const int32_t d = drawInt(rnd, 1, 3);
    if (pair) {
      if (d == 1) {
        multiplyingGate(rnd, p, 2, 4);
        valueOne(q);
      } else {
        multiplyingGate(rnd, p, 2, 3);
        if (q) multiplyingGate(rnd, *q, 3, 4);
      }
    } else {
      multiplyingGate(rnd, p, 2, 3);
      ++c;
    }
  } else {
    // Early table (c is 2 or less and the track has 18 rows or more).
    switch (drawInt(rnd, 1, 9)) {
      case 1:
      case 5:
      case 6:
      case 8:
        multiplyingGate(rnd, p, 2, 3);
        if (pair)
          valueOne(q);
        else
          ++c;
        break;
      case 2:
        if (pair)
          subtractingFromTemplate(rnd, p, p);
        else
          valueOne(&p);
        break;
      case 3:
        if (pair) {
          multiplyingGate(rnd, p, 2, 3);
          if (q) multiplyingGate(rnd, *q, 3, 4);
          ++c;
        } else {
          valueOne(&p);
        }
        break;
      case 4:
        if (pair) {
          multiplyingGate(rnd, p, 2, 3);
          if (q) subtractingFromTemplate(rnd, *q, p);
          ++c;
        } else {
          valueOne(&p);
        }
        break;
      default:  // 7
        if (pair)
          pairSubtraction(p, q);
        else
          singleSubtraction(p);
        break;
    }
  }
}

void PlatformGenerator::applyPlatformFour(SpawnBallOnCollisionData& p) {
  if (p.platformNumber != 4 || p.multiplier == -1) return;
  engine::Random& rnd = engine().random();
  if (howManyPlatform <= 25 || drawInt(rnd, 1, 3) == 1)
    multiplyingGate(rnd, p, 4, 6);
  else
    multiplyingValue(p, 2);
}

int32_t PlatformGenerator::runningProduct(int32_t platformNumber) {
  const auto& track = *BounceMovementState::platformStaticList;
  totalMultiplier = 1;
  const int32_t end = std::min(platformNumber, static_cast<int32_t>(track.size()));
  for (int32_t k = std::max(lastSubstract, 0); k < end; ++k) {
    const SpawnBallOnCollisionData* g = gateOf(track[static_cast<size_t>(k)]);
    if (!g || g->multiplier < 2) continue;
    // Capping inside the loop gives the same result as capping at the end (a factor of 2 or more
    // keeps a product of 11 or more there) and keeps a long run of gates from overflowing.
    totalMultiplier = static_cast<int32_t>(
        std::min<int64_t>(int64_t{totalMultiplier} * g->multiplier, kProductCap));
  }
  if (totalMultiplier >= kProductCap) totalMultiplier = kProductCap;
  return totalMultiplier;
}

void PlatformGenerator::singleSubtraction(SpawnBallOnCollisionData& p) {
  const int32_t t = runningProduct(p.platformNumber);
  p.multiplierOn = false;
  p.substractOn = true;
  p.minSubstract = -2;
  p.maxSubstract = -t;
  p.multiplier = drawInt(engine().random(), p.minSubstract, p.maxSubstract);
  lastSubstract = p.platformNumber;
}

void PlatformGenerator::pairSubtraction(SpawnBallOnCollisionData& p, SpawnBallOnCollisionData* q) {
  engine::Random& rnd = engine().random();
  const int32_t t = runningProduct(p.platformNumber);
  const int32_t h = t / 2;
  p.multiplierOn = false;
  p.substractOn = true;
  p.minSubstract = -2;
  p.maxSubstract = -h;
  p.multiplier = drawInt(rnd, p.minSubstract, p.maxSubstract);
  if (q) {
    q->multiplierOn = false;
    q->substractOn = true;
    q->minSubstract = -h - 1;
    q->maxSubstract = 1 - t;
    q->multiplier = drawInt(rnd, q->minSubstract, q->maxSubstract);
  }
  lastSubstract = p.platformNumber;
}

}  // namespace crowdhop
