// Screen elements and their labels.
#include "scenes/screen_parts.hpp"

namespace crowdhop::scenes {

// Builds screen rectangles and the text on them: screenElement creates an object carrying a
// ScreenElement, and that object can be handed to screenText, which adds the label to it.
engine::SceneObject& screenElement(engine::Scene& scene, const char* name,
                                   engine::SceneObject* parent, engine::Vec2 anchor,
                                   engine::Vec2 offset, engine::Vec2 size, engine::Color color,
                                   const char* image, int order) {
  engine::SceneObject& o = scene.create(name, parent);
  auto& e = o.addComponent<engine::ScreenElement>();
  e.anchor = anchor;
  e.offset = offset;
  e.size = size;
  e.color = color;
  e.image = image;
  e.order = order;
  return o;
}

engine::TextLabel& screenText(engine::SceneObject& o, const std::string& text,
                              const engine::FontAsset& font, float size) {
  auto& t = o.addComponent<engine::TextLabel>();
  t.text = text;
  // The label keeps the font's address, not a copy, so the font must outlive it.
  t.font = &font;
  t.worldSpace = false;
  t.size = size;
  return t;
}

}  // namespace crowdhop::scenes
