// The game as a phone plays it, for the benchmarks of its frame work and of its drawing, natively
// (bench/game_frame_bench.cpp) and in the browser (bench/web): level 6 with seed 38, whose crowd
// grows to 960 balls on the track and to 2,880 at the finish, played by the bot in fixed 1/60 s
// frames on a 540x960 screen. One frame is the engine's frame and the frame building (with the
// snapshot the frontends take before every physics step), as both frontends run it.
//
// The bot's input is not the game's work: a play can take its input from a script recorded by an
// earlier play of the same level and seed (the same input gives the same frames), so a timed play
// runs nothing but the game.
#pragma once

#include <memory>
#include <vector>

#include "engine/engine.hpp"
#include "engine/input.hpp"
#include "frontend/core/frame_builder.hpp"
#include "run/headless/autoplay_bot.hpp"
#include "scenes/game_scene.hpp"

namespace crowdhop::bench {

inline constexpr int kPlayLevel = 6;
inline constexpr unsigned kPlaySeed = 38;
inline constexpr int kPlayWidth = 540, kPlayHeight = 960;

// A run of frames of the play whose crowd holds one size throughout, timed in samples of
// `perSample` frames each (the browser's clock counts in steps of 0.1 ms).
struct FrameWindow {
  const char* name;
  size_t crowd;
  long long first, count, perSample;
};
// The 960 balls hopping along the track behind the leader.
inline constexpr FrameWindow kHopping960{"960 balls on the track", 960, 1260, 240, 30};
// The 2,880 balls reaching the finish and walking onto it, counted one by one.
inline constexpr FrameWindow kFinish2880{"2,880 balls at the finish", 2880, 1530, 1200, 60};
inline constexpr FrameWindow kWindows[] = {kHopping960, kFinish2880};
// Frames whose drawing is measured: the level's start (a crowd of one, the tutorial gone) and
// the largest crowd, at the finish.
inline constexpr long long kStartFrame = 120;
inline constexpr long long kLargestCrowdFrame = 1600;

class GamePlay {
 public:
  // `script`, when given, holds the input of the frames already recorded and takes the bot's
  // input of every frame beyond them; it must outlive the play.
  explicit GamePlay(const scenes::Game& game, std::vector<engine::InputFrame>* script = nullptr);

  // The input of the next frame (the script's, else the bot's): not the game's work.
  void prepareFrame();
  // The game's work of one frame: the engine's frame and the frame building.
  void runFrame();
  // Both, until `frame` frames have run.
  void playTo(long long frame);
  // The last frame's building again (the engine's state has not moved): the frame building's
  // part of the work, alone.
  void rebuild();

  long long frames() const { return frames_; }
  size_t crowd() const;
  engine::Engine& engine() { return *engine_; }
  const frontend::FrameScene& scene() const { return scene_; }
  bool built() const { return built_; }

 private:
  std::unique_ptr<engine::Engine> engine_;
  headless::AutoplayBot bot_;
  frontend::FrameBuilder builder_;
  frontend::FrameScene scene_;
  std::vector<engine::InputFrame>* script_;
  engine::InputFrame input_;
  long long frames_ = 0;
  float alpha_ = 1.0f;
  bool built_ = false;
};

// A window's samples, milliseconds per frame: the whole frame's work, and after the window the
// building of its last frame alone, as often as a sample has frames.
struct WindowTimes {
  std::vector<double> frame, building;
};

// Times the windows' frames of one play, whose input comes from `script` (recorded by an untimed
// play first when it is empty). `now` reads a clock in milliseconds. Returns each window's
// samples in the order of kWindows; empty when a window's crowd is not the one it names (the game
// changed: the windows need moving).
std::vector<WindowTimes> timeWindows(const scenes::Game& game,
                                     std::vector<engine::InputFrame>& script, double (*now)());

}  // namespace crowdhop::bench
