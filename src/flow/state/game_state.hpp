// The game's shared state: what one component knows of another. The components talk through
// class-wide fields (static members) and through a few records that one component reads or
// writes on another's object. Each lives here, in a base of its component class, so that
// `BounceMovement::platformStaticList` reads as the game names it while the component folders
// (flow, motion, crowd, level) include this header and never one another's: they meet here and
// nowhere else. Only the engine and common are below it.
//
// A `...State` base holds a class's class-wide fields and their start values (class construction,
// run once per engine). A `...Data` base is a component's whole record of fields, for the two
// components whose fields others use: the gate (the generator writes its values, a crowd ball
// reads `substractOn`) and the crowd ball's `SavePos` (the follower chain follows its trail).
// Behaviour stays in the component classes, in their folders.
//
// Names, misspellings included (`toogleGameOverCanvas`, `substractOn`, `savePostToFollow`), are
// the game's own: level designers and the analytics team know them by these names.
#pragma once

#include <cstdint>
#include <vector>

#include "common/lists.hpp"
#include "engine/audio.hpp"
#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/templates.hpp"
#include "engine/visuals.hpp"

namespace crowdhop {

class KeepVariables;
class SpawnBallOnCollision;

// KeepVariables (flow), the progress object. `level` is read by the generator (the track's
// length) and the level flow (labels, events; Next Level raises it); the generator keeps the
// track's lists here across loads.
class KeepVariablesState : public engine::Component {
 public:
  static inline KeepVariables* instance = nullptr;
  static inline bool justOnce = true;  // cleared by the level flow's result routines
  static inline bool justOnceObstacle = true;
  static inline int32_t level = 1;
  static inline bool keepPlatform = false;  // cleared by Retry and Next Level; never set
  static inline ObjectList savedPlatformList;
  static inline ObjectList savedPlatformGameObjectList;

  static void constructClass();
};

// SceneManagement (flow), the level flow. The result flags are raised by the leader's fall and
// by the flow itself, read by the leader, the music and the chain; the finish platform's gate
// counts the score.
class SceneManagementState : public engine::Component {
 public:
  static inline bool toogleVictoryCanvas = false;
  static inline bool toogleGameOverCanvas = false;
  static inline int32_t totalScore = 0;

  static void constructClass();
};

// BGM (flow), the music. The level flow asks for the music at the first press.
class BGMState : public engine::Component {
 public:
  static inline bool playAudio = false;

  static void constructClass();
};

// BounceMovement (motion), the leader. The generator fills the track list the leader installs;
// the level flow raises `canMove`; the gate's subtraction stops the leader when it takes the
// whole crowd.
class BounceMovementState : public engine::Component {
 public:
  static inline ObjectList platformStaticList;
  static inline bool stopFollow = false;
  static inline bool canMove = false;

  static void constructClass();
};

// CameraMove (motion), the camera. The leader's fall, the level flow and the gate's subtraction
// stop it.
class CameraMoveState : public engine::Component {
 public:
  static inline bool stopFollow = false;

  static void constructClass();
};

// PlatformGenerator (level), the track generator. Nothing reads these.
class PlatformGeneratorState : public engine::Component {
 public:
  static inline int32_t lastHalfPlatform = 0;
  static inline int32_t totalPlatform = 0;

  static void constructClass();
};

// BallList (crowd), the crowd holder. The gates add and remove balls, the chain moves them, the
// level flow ends the attempt when the list is empty.
class BallListState : public engine::Component {
 public:
  static inline ObjectList staticBallList;  // no list before the first game scene

  static void constructClass();
};

// OnCollidePosList (crowd). Nothing adds to the list.
class OnCollidePosListState : public engine::Component {
 public:
  static inline PositionList pathStaticList;

  static void constructClass();
};

// SpawnBallOnCollision (crowd), the gate: its record, in declared order. The generator writes the
// placement fields and the values while it builds the track; a crowd ball reads `substractOn`;
// the chain reads `decreaseInProgress`. The template values (the gate's value, bounds and
// flags, its volume) are the level designers': the platform template gives them, and a gate
// made without it starts at zero.
class SpawnBallOnCollisionData : public engine::Component {
 public:
  static inline SpawnBallOnCollision* instance = nullptr;
  static inline bool decreaseInProgress = false;

  engine::TextLabel* multiplierText = nullptr;
  int32_t multiplier = 0;
  bool multiplierOn = false;
  int32_t minMultiplier = 0;
  int32_t maxMultiplier = 0;
  const engine::FontAsset* outlineGreenText = nullptr;
  bool substractOn = false;
  int32_t minSubstract = 0;
  int32_t maxSubstract = 0;
  const engine::FontAsset* outlineRedText = nullptr;
  bool fixedMultiplierOrSubstract = false;
  bool dualPlatform = false;
  engine::SceneObject* pairedPlatform = nullptr;
  int32_t platformNumber = 0;
  const engine::ObjectTemplate* ballPrefab = nullptr;
  const engine::ObjectTemplate* splatParticlePrefab = nullptr;
  engine::SceneObject* uiCount = nullptr;
  engine::TextLabel* uiCountText = nullptr;
  int32_t currentSceneIndex = 0;
  std::vector<const engine::AudioClip*> audioClips;  // 0 neutral and finish, 1 multiply, 2 subtract
  engine::SoundEmitter* audioSource = nullptr;
  bool audioPlay = false;
  float audioClipsVolume = 0.0f;
  const engine::ObjectTemplate* splatPrefab = nullptr;

  static void constructClass();
};

// A crowd ball's trail head: the part of its SavePos that the ball behind follows. Each lives in a
// 32-byte slot of its own, apart from the component, and a crowd's balls, made one after another,
// take slots side by side: the follower chain streams these instead of the components.
struct TrailHead {
  engine::Vec3 savePos;
  engine::Vec3 savePosCollide;
  bool collideBounce = false;
};

// SavePos (crowd), carried by every crowd ball: its record. The chain in the leader's physics
// step follows `savePos`, or `savePosCollide` while `collideBounce` is set, and clears
// `collideBounce` when the ball behind arrives; the gates start a new ball's size pulse. Those
// three fields are the ball's trail head, which the component keeps apart (they are references
// to it, and read and write as the fields they are).
class SavePosData : public engine::Component {
 public:
  SavePosData() = default;
  ~SavePosData() override;
  // Each SavePos owns its trail head: a copy would share it and free it twice.
  SavePosData(const SavePosData&) = delete;
  SavePosData& operator=(const SavePosData&) = delete;

  // The flag and the integer first: they fill the component's last bytes.
  bool increaseSize = false;
  int32_t savePostToFollow = 0;
  engine::Vec3& savePos = newTrailHead().savePos;
  engine::Vec3& savePosCollide = trailHead().savePosCollide;
  bool& collideBounce = trailHead().collideBounce;
  LazyList<engine::Vec3> savePosList;  // nothing reads it; made on first use
  // What every SavePos is made with; the ball template gives the level designers' period.
  float savePosDuration = 0.07f;

  // Where the trail head is kept. Its first field is `savePos`, so the reference finds it.
  TrailHead& trailHead() const { return *reinterpret_cast<TrailHead*>(&savePos); }

 private:
  static TrailHead& newTrailHead();
};

// The SavePos of a crowd ball, or nullptr when it carries none. A crowd ball's SavePos is its
// only component, so this is one type test in the common case (defined with SavePos).
SavePosData* savePosOf(const engine::SceneObject& ball);

// Class construction of every class above, in one list: the start values of all class-wide
// fields. The engine runs it once at start, so every engine (and every test) begins from them.
std::vector<void (*)()> gameStateConstructors();

}  // namespace crowdhop
