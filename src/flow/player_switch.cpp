// PlayerSwitch: a switch of the player's and its stored value.
#include "flow/player_switch.hpp"

#include "engine/engine.hpp"

namespace crowdhop {

void PlayerSwitch::onCreate() {
  apply(engine().settings().getInt(key(), 1) != 0);
}

void PlayerSwitch::Toggle() {
  const bool on = !isOn();
  engine().settings().setInt(key(), on ? 1 : 0);
  apply(on);
}

}  // namespace crowdhop
