// PlayerSwitch: an on/off button of the player's own on the game screen (the sound, the
// vibration). The choice is kept in the settings store under the switch's key (1 on, 0 off; on
// when never set), applied to the engine when the scene is built and at every press, and shown
// on the button's label. Nothing in the game itself changes with it.
#pragma once

#include "engine/component.hpp"
#include "engine/visuals.hpp"

namespace crowdhop {

class PlayerSwitch : public engine::Component {
 public:
  engine::TextLabel* label = nullptr;

  void onCreate() override;
  // The button's click handler: switches and stores the choice.
  void Toggle();

 protected:
  // The settings key, whether the engine has it on now, and how the engine and the label take a
  // choice.
  virtual const char* key() const = 0;
  virtual bool isOn() const = 0;
  virtual void apply(bool on) = 0;
};

}  // namespace crowdhop
