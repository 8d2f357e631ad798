// The audio model: clips, one sound emitter per object, and a command log that a frontend plays
// (or a test reads). The engine itself makes no sound.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/component.hpp"

namespace crowdhop::engine {

// A clip is named; the frontend owns the samples behind the name.
struct AudioClip {
  std::string name;
  float lengthSeconds = 1.0f;
};

struct AudioCommand {
  enum class Kind { Play, Stop, OneShot };
  Kind kind;
  const class SoundEmitter* emitter;
  const AudioClip* clip;
  float volume;
};

class Audio {
 public:
  void record(AudioCommand c) { commands_.push_back(c); }
  // Commands since the last take, in order; the frontend takes them once per frame.
  std::vector<AudioCommand> takeCommands() { return std::exchange(commands_, {}); }
  const std::vector<AudioCommand>& pending() const { return commands_; }
  void registerEmitter(SoundEmitter* e);
  void unregisterEmitter(SoundEmitter* e);
  const std::vector<SoundEmitter*>& emitters() const { return emitters_; }
  // The player's sound switch: while muted the frontend plays everything at volume 0. Commands
  // and emitter volumes go on as ever, so muting changes nothing in the game.
  bool muted() const { return muted_; }
  void setMuted(bool m) { muted_ = m; }

 private:
  std::vector<AudioCommand> commands_;
  std::vector<SoundEmitter*> emitters_;
  bool muted_ = false;
};

// The sound emitter of an object: a current clip that plays from the start, stops, loops if set,
// and one-shots of any clip at a volume. Volume is what the game set; the frontend clamps it to
// [0, 1] when it plays.
class SoundEmitter : public Component {
 public:
  SoundEmitter() = default;
  ~SoundEmitter() override;

  void onCreate() override;
  void onFrame() override;

  const AudioClip* clip = nullptr;
  bool loop = false;
  bool playOnLoad = false;

  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  float volume() const { return volume_; }
  void setVolume(float v) { volume_ = v; }
  void playOneShot(const AudioClip& oneShot, float volume);
  float playbackSeconds() const { return elapsed_; }

 private:
  Audio* audio_ = nullptr;
  float volume_ = 1.0f;
  float elapsed_ = 0.0f;
  bool playing_ = false;
};

}  // namespace crowdhop::engine
