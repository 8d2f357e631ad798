// GameProbe: a read-only view of the running game for tools (the headless runner, the autoplay
// bot, the trace, the web page's state hook). It answers from the game's own state: the leader,
// the crowd, the score and level, the time scale, the result and which result screen shows with
// its buttons, and the track entry the leader heads for. Tools that use it need to know nothing
// of the game's components, object names or class-wide fields, and can change nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/json_text.hpp"
#include "engine/math.hpp"

namespace crowdhop::engine {
class Engine;
class SceneObject;
class ScreenElement;
}  // namespace crowdhop::engine

namespace crowdhop::scenes {

enum class ResultScreen { None, Victory, GameOver };

// A button on the result screen that shows; the caller finds where it is with the engine's UI.
struct ResultButton {
  const char* name;
  const engine::ScreenElement* element;
};

// A button of the game's screens (a clickable screen element), shown or not.
struct ScreenButton {
  std::string name;
  const engine::ScreenElement* element;
  bool shown;
};

// A platform of the track and what its gate does to a crowd that lands on it.
struct ProbedPlatform {
  float x = 0.0f;
  std::optional<int32_t> multiplier;  // none: the platform has no gate
};

// The track entry the leader heads for (its index in the track list), and its pair partner when
// the row has two platforms.
struct ProbedTarget {
  ProbedPlatform listed;
  std::optional<ProbedPlatform> partner;
  int32_t index = 0;
};

// A platform of the track as it stands: where it is, its size seen from above, and its gate.
struct TrackPlatform {
  float x = 0.0f;
  float z = 0.0f;
  float width = 0.0f;                 // across the track (x)
  float length = 0.0f;                // along the track (z)
  std::optional<int32_t> multiplier;  // none: the platform has no gate
  bool finish = false;
};

// One entry of the track list (0 the start platform, the finish last) and its pair partner.
struct TrackEntry {
  int32_t number = 0;  // the entry's index, the gate's platformNumber
  TrackPlatform listed;
  std::optional<TrackPlatform> partner;
};

// The latest platform contact of the crowd's front ball: which ball, and where it stood.
struct FrontBallContact {
  const engine::SceneObject* ball = nullptr;
  engine::Vec3 at;
};

class GameProbe {
 public:
  explicit GameProbe(engine::Engine& engine) : engine_(engine) {}

  // The game scene (not the boot scene) is the active one.
  bool inGame() const;
  // The leader's position; the origin when the scene has no leader.
  engine::Vec3 leaderPosition() const;
  size_t crowdSize() const;
  int32_t score() const;
  int32_t level() const;
  // The level label at the top of the screen as it shows; empty while it is hidden.
  std::string levelLabel() const;
  float timeScale() const;
  // The level flow has decided the attempt (its screen may not show yet, or never, with the
  // interface off).
  bool victory() const;
  bool gameOver() const;
  bool hasResult() const { return victory() || gameOver(); }
  // The attempt's finish log ("log finish ...") has gone out.
  bool finishLogSent() const;
  // The level runs with the interface off (no screens; the attempt ends at its finish log).
  bool interfaceOff() const;
  // The result screen that shows (before a new scene's first-frame steps every screen still does:
  // the victory screen is named then).
  ResultScreen shownScreen() const;
  // The buttons of the screen that shows, its main button first; empty when none shows.
  std::vector<ResultButton> resultButtons() const;
  // The track entry the leader's next landing aims at; none before there is a track.
  std::optional<ProbedTarget> leaderTarget() const;
  // Every button of the scene's screens, in scene order: the settings buttons, the result
  // screens' buttons.
  std::vector<ScreenButton> buttons() const;
  // The player's sound and vibration switches.
  bool soundOn() const;
  bool vibrationOn() const;
  // The level stored for the next start; none while nothing is stored.
  std::optional<int32_t> storedLevel() const;

  // The game's state in one document, for the web page's state view: level, storedLevel (1
  // while none is stored), levelText, timeScale, leader, crowd, score, victory, gameOver,
  // sound, vibration.
  engine::Json state() const;

  // Every entry of the track list in order of travel; empty before there is a track.
  std::vector<TrackEntry> track() const;
  // The front ball's latest platform contact; none while the crowd is empty.
  std::optional<FrontBallContact> frontBallContact() const;
  // The leader has fallen into a fall zone in this attempt.
  bool leaderFell() const;
  // Whether the attempt's finish log (see finishLogSent) said the level was complete: the
  // attempt's result as the game itself reports it.
  bool levelComplete() const;
  // How far along the track the leader came while the attempt was undecided, 0 to 1 (1 once it
  // is won): the progress bar's fill.
  float trackProgress() const;

 private:
  // The scene's objects the probe reads, looked up once per scene load (finding an object by
  // name walks the whole scene).
  struct Found {
    long long load = -1;
    engine::SceneObject* leader = nullptr;
    engine::SceneObject* controller = nullptr;
    engine::SceneObject* levelText = nullptr;
    engine::SceneObject* victoryCanvas = nullptr;
    engine::SceneObject* gameOverCanvas = nullptr;
    engine::SceneObject* nextLevelButton = nullptr;
    engine::SceneObject* victoryRetryButton = nullptr;
    engine::SceneObject* retryButton = nullptr;
    std::vector<engine::SceneObject*> buttons;
    engine::SceneObject* progress = nullptr;
  };
  const Found& found() const;
  TrackPlatform trackPlatform(const engine::SceneObject& platform) const;

  engine::Engine& engine_;
  mutable Found found_;
};

}  // namespace crowdhop::scenes
