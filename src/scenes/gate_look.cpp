// Surface colour from the gate's settled value.
#include "scenes/gate_look.hpp"

#include "common/helpers.hpp"
#include "crowd/spawn_ball_on_collision.hpp"
#include "engine/object.hpp"

namespace crowdhop::scenes {

// Recolours the surface from the gate on the same object: the finish tag wins over the multiplier,
// then 2 and up, then -1 and down, while 0 or 1 stays neutral.
void GateLook::onFirstFrame() {
  auto* gate = object().getComponent<SpawnBallOnCollision>();
  if (!surface || !palette || !gate) return;
  if (object().compareTag(tags::finish()))
    surface->color = palette->finish;
  else if (gate->multiplier >= 2)
    surface->color = palette->multiply;
  else if (gate->multiplier <= -1)
    surface->color = palette->subtract;
  else
    surface->color = palette->neutral;
}

}  // namespace crowdhop::scenes
