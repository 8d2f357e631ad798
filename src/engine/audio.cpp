// Sound emitters record what they are told; the frontend turns the commands into sound.
#include "engine/audio.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace crowdhop::engine {

void Audio::registerEmitter(SoundEmitter* e) {
  emitters_.push_back(e);
}
void Audio::unregisterEmitter(SoundEmitter* e) {
  std::erase(emitters_, e);
  // Commands of a gone emitter must not reach the frontend with a dangling pointer.
  std::erase_if(commands_, [e](const AudioCommand& c) { return c.emitter == e; });
}

SoundEmitter::~SoundEmitter() {
  if (audio_) audio_->unregisterEmitter(this);
}

void SoundEmitter::onCreate() {
  audio_ = &engine().audio();
  audio_->registerEmitter(this);
  if (playOnLoad) play();
}

void SoundEmitter::onFrame() {
  if (!playing_) return;
  elapsed_ += engine().time().unscaledDeltaTime();
  if (!loop && clip && elapsed_ >= clip->lengthSeconds) playing_ = false;
}

void SoundEmitter::play() {
  playing_ = clip != nullptr;
  elapsed_ = 0.0f;
  if (audio_ && clip) audio_->record({AudioCommand::Kind::Play, this, clip, volume_});
}

void SoundEmitter::stop() {
  const bool was = playing_;
  playing_ = false;
  if (audio_ && was) audio_->record({AudioCommand::Kind::Stop, this, clip, volume_});
}

void SoundEmitter::playOneShot(const AudioClip& oneShot, float volume) {
  if (audio_) audio_->record({AudioCommand::Kind::OneShot, this, &oneShot, volume});
}

}  // namespace crowdhop::engine
