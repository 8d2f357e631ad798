// The visuals model: what a frontend draws. Mesh renderers, particle effects, text labels with
// font assets, and screen elements (panels, images and buttons laid out on a reference screen).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.hpp"
#include "engine/math.hpp"

namespace crowdhop::engine {

struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

enum class MeshKind : uint8_t { Sphere, Box };

class MeshRenderer : public Component {
 public:
  // The two one-byte fields first: they fill the component's last bytes, and a crowd ball's
  // renderer takes 64 bytes.
  MeshKind mesh = MeshKind::Box;
  bool enabled = true;
  Color color;
  // Unit size of the mesh before the object's scale: a box of 1 x 1 x 1, a sphere of this radius.
  float sphereRadius = 0.5f;
  // Drawn over other spheres close in front of it and ringed in white, so it stays in sight in
  // a crowd (a sphere only).
  bool highlight = false;
};

// A particle effect: a named look (the frontend knows how it is drawn) that plays for a duration
// of game time. Its timing is simulated here so the game can ask whether it is playing.
class ParticleEffect : public Component {
 public:
  std::string look;
  Color color;
  float duration = 1.0f;
  bool playOnCreate = false;
  bool destroyWhenDone = false;

  void onCreate() override;
  void onFrame() override;
  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  // Seconds since the last play; the frontend animates from it.
  float elapsed() const { return elapsed_; }
  long long playCount() const { return plays_; }

 private:
  float elapsed_ = 0.0f;
  long long plays_ = 0;
  bool playing_ = false;
};

struct FontAsset {
  std::string name;
  Color fill;
  Color outline;
  float outlineWidth = 0.0f;  // in label pixels
};

// A text label. World labels stand in the scene at their object; screen labels belong to a
// ScreenElement on the same object.
class TextLabel : public Component {
 public:
  std::string text;
  const FontAsset* font = nullptr;
  bool worldSpace = true;
  float size = 1.0f;  // world units of cap height for world labels, reference pixels on screen
  // World labels: the widest it is drawn, in world units before its object's scale (it is drawn
  // smaller to fit); 0 for no limit.
  float maxWidth = 0.0f;
  // World labels: fades out as it comes near the camera (see Camera::labelFadeStart), as the
  // label of a gate the leader has passed does. A label that stays with the leader does not.
  bool fadesNear = true;
  // World labels: drawn over the other labels, neither taking their place nor giving way to
  // them (a label that moves with the leader would otherwise hide each gate's label it passes).
  bool overlay = false;
  // Drawn on a rounded bubble of this colour that points down at what the label stands over;
  // none while it is transparent.
  Color backing{0.0f, 0.0f, 0.0f, 0.0f};
};

// A rectangle on the screen, laid out in a reference resolution and anchored to a point of the
// screen (0..1 on each axis). Drawn as a panel, and clickable when onClick is set.
class ScreenElement : public Component {
 public:
  Vec2 anchor{0.5f, 0.5f};
  Vec2 offset;  // reference pixels from the anchor to the rectangle's centre
  Vec2 size{100.0f, 100.0f};
  Color color{1.0f, 1.0f, 1.0f, 0.0f};
  std::string image;  // a named look the frontend draws ("panel", "button", "hand", ...)
  // A named symbol the frontend draws at the left of a button, its text moving right to make
  // room ("vibration": a buzzing phone); none when empty.
  std::string icon;
  int order = 0;  // drawing and hit order; higher is on top
  std::function<void()> onClick;
  // The press that this button takes is its own: no primary press and no touch of the game's
  // (a settings button must not start or steer a level). Other buttons' presses are the game's
  // as well.
  bool keepsPress = false;
};

}  // namespace crowdhop::engine

namespace crowdhop::engine {

// The camera the frontend draws through: its object's transform, a vertical field of view, and
// the look of the sky and the fog that lets the track run into the distance.
class Camera : public Component {
 public:
  float fieldOfViewDegrees = 60.0f;
  float nearPlane = 0.1f;
  float farPlane = 400.0f;
  Color skyTop{0.45f, 0.75f, 1.0f, 1.0f};
  Color skyBottom{0.85f, 0.95f, 1.0f, 1.0f};
  float fogStart = 60.0f;
  float fogEnd = 220.0f;
  // World labels that fade near (TextLabel::fadesNear) show whole from this depth in front of
  // the camera (along its view) outwards, and not at all nearer than labelFadeEnd; both 0: they
  // never fade.
  float labelFadeStart = 0.0f;
  float labelFadeEnd = 0.0f;
  // A haze lying low under the scene: boxes lower than hazeHeight melt wholly into the sky
  // behind them, and it thins out to nothing hazeDepth above that (the backdrop's mountains
  // rise out of it). The default lies far below anything.
  float hazeHeight = -1.0e6f;
  float hazeDepth = 1.0f;
};

}  // namespace crowdhop::engine
