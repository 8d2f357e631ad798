// Writes the designer data file with every key at its default and its comment, from the schema
// in src/scenes/designer_values.cpp. After changing the schema:
//   ./build/release/crowdhop_render_scene_data > assets/scene.toml
#include <iostream>

#include "scenes/designer_values.hpp"

int main() {
  std::cout << crowdhop::engine::renderSceneData(crowdhop::scenes::designerSchema());
  return std::cout ? 0 : 1;
}
