// The two bricks every screen is built from, for the game scene and the demo scene: a screen
// element (a rectangle in reference pixels, anchored to the screen) and a screen label on it.
#pragma once

#include <string>

#include "engine/math.hpp"
#include "engine/scene.hpp"
#include "engine/visuals.hpp"

namespace crowdhop::scenes {

// A screen element with the given place, size, colour, image and drawing order.
engine::SceneObject& screenElement(engine::Scene& scene, const char* name,
                                   engine::SceneObject* parent, engine::Vec2 anchor,
                                   engine::Vec2 offset, engine::Vec2 size, engine::Color color,
                                   const char* image, int order);

// A screen label on an object (its element's text).
engine::TextLabel& screenText(engine::SceneObject& o, const std::string& text,
                              const engine::FontAsset& font, float size);

}  // namespace crowdhop::scenes
