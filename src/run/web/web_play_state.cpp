// The settings, buttons and drawn labels of the page's state view.
#include "run/web/web_play_state.hpp"

#include <vector>

#include "engine/engine.hpp"
#include "engine/json_text.hpp"
#include "frontend/core/device_screen.hpp"
#include "frontend/core/frame_builder.hpp"
#include "frontend/sdl/renderer.hpp"
#include "scenes/game_probe.hpp"

namespace crowdhop::web {

void addPlayState(engine::Json& doc, engine::Engine& engine, const sdl::Renderer& renderer,
                  const frontend::FrameScene* frame, int canvasWidth, int canvasHeight,
                  const frontend::DeviceScreen& device) {
  const scenes::GameProbe game(engine);
  // Each button: its centre, width and height, and whether it shows.
  engine::Json targets = engine::Json::object();
  const double toCss = device.cssWidth / device.width;
  for (const scenes::ScreenButton& b : game.buttons()) {
    const engine::ScreenRect r = engine.ui().rectOf(*b.element, device.width, device.height);
    double x = 0, y = 0;
    device.toCss(r.centre, x, y);
    targets[b.name] = {x, y, r.size.x * toCss, r.size.y * toCss, b.shown};
  }
  doc["targets"] = targets;
  // Each label drawn: its text, where it stands in the world, how much of it shows and its box
  // (left, top, right, bottom).
  engine::Json labels = engine::Json::array();
  const double sx = device.cssWidth / canvasWidth, sy = device.cssHeight / canvasHeight;
  const int height = canvasHeight;
  const std::vector<frontend::PlacedLabel> none;
  for (const frontend::PlacedLabel& p : frame ? renderer.drawnLabels() : none) {
    if (p.index >= frame->worldLabels.size()) continue;
    const frontend::WorldLabelDraw& d = frame->worldLabels[p.index];
    engine::Json l;
    l["text"] = d.label->text;
    l["at"] = {d.position.x, d.position.y, d.position.z};
    l["alpha"] = p.alpha;
    l["box"] = {p.box.minX * sx, (height - p.box.maxY) * sy, p.box.maxX * sx,
                (height - p.box.minY) * sy};
    labels.push_back(l);
  }
  doc["labels"] = labels;
}

}  // namespace crowdhop::web
