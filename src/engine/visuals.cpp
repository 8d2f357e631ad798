// Particle effect timing.
#include "engine/visuals.hpp"

#include "engine/engine.hpp"

namespace crowdhop::engine {

void ParticleEffect::onCreate() {
  if (playOnCreate) play();
}

void ParticleEffect::onFrame() {
  if (!playing_) return;
  // Scaled time: at time scale 0 the effect freezes and stays playing.
  elapsed_ += engine().time().deltaTime();
  if (elapsed_ >= duration) {
    playing_ = false;
    if (destroyWhenDone) object().scene().destroy(object());
  }
}

void ParticleEffect::play() {
  playing_ = true;
  elapsed_ = 0.0f;
  ++plays_;
}

void ParticleEffect::stop() {
  // Keeps elapsed_, and skips destroyWhenDone, which only a run to full duration triggers.
  playing_ = false;
}

}  // namespace crowdhop::engine
