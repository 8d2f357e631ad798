// The web build's benchmark page: the benchmarks' play of the game (bench/game_play.hpp) in the
// browser, for tests/web/bench.mjs, which runs the native build's benchmarks of the same frames in
// turn with it. Each load of the page is one round; it publishes what it measured in
// `crowdhop.bench`.
//
//   bench.html?part=work            the game's own work of the play's frames (the engine's frame
//                                   and the frame building, no GL) at its 960-ball and 2,880-ball
//                                   stretches, in samples of many frames, after an untimed play
//                                   that records the bot's input and warms the code up, and the
//                                   building of each stretch's last frame alone; as the native
//                                   BM_GameFrameWork
//   bench.html?part=draw&frame=F    the play's frame F drawn on the 540x960 canvas again and again
//                                   in turn with the same canvas drawing only the sky and the
//                                   track, each waited for by a one-pixel read back, and a
//                                   canvas that is only cleared; its draw calls, and the
//                                   fragments it shades, counted once; as the native BM_GameDraw
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/json_text.hpp"
#include "frontend/sdl/gl_api.hpp"
#include "frontend/sdl/renderer.hpp"
#include "frontend/sdl/text_raster.hpp"
#include "game_play.hpp"
#include "run/web/web_gl_context.hpp"

// clang-format off
EM_JS(char*, crowdhop_bench_query, (const char* key), {
  const v = new URLSearchParams(location.search).get(UTF8ToString(key)) || "";
  const n = lengthBytesUTF8(v) + 1;
  const p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});

EM_JS(void, crowdhop_bench_report, (const char* json), {
  (window.crowdhop = window.crowdhop || {}).bench = JSON.parse(UTF8ToString(json));
});
// clang-format on

namespace {

using namespace crowdhop;

constexpr int kDrawPairs = 40;  // full and floor frames drawn in turn

std::string query(const char* key) {
  char* raw = crowdhop_bench_query(key);
  std::string v = raw;
  std::free(raw);
  return v;
}

void report(const engine::Json& j) {
  crowdhop_bench_report(j.dump().c_str());
}

void fail(const std::string& why) {
  emscripten_log(EM_LOG_ERROR, "crowdhop bench: %s", why.c_str());
  engine::Json j;
  j["error"] = why;
  report(j);
}

int work(const scenes::Game& game) {
  std::vector<engine::InputFrame> script;
  const auto times = bench::timeWindows(game, script, emscripten_get_now);
  if (times.empty()) {
    fail("a stretch of the play no longer holds the crowd it names");
    return 1;
  }
  engine::Json j;
  j["part"] = "work";
  for (size_t w = 0; w < times.size(); ++w) {
    engine::Json window;
    window["crowd"] = bench::kWindows[w].crowd;
    window["name"] = bench::kWindows[w].name;
    window["msPerFrame"] = times[w].frame;
    window["buildingMs"] = times[w].building;
    j["windows"].push_back(window);
  }
  report(j);
  return 0;
}

double median(std::vector<double> xs) {
  std::sort(xs.begin(), xs.end());
  return xs.empty() ? 0.0 : xs[xs.size() / 2];
}

int draw(const scenes::Game& game, long long frame) {
  emscripten_set_canvas_element_size("#canvas", bench::kPlayWidth, bench::kPlayHeight);
  // As the game's page asks for its canvas.
  const bool context = web::openCanvasContext();
  static sdl::GlApi gl;
  static sdl::TextRasterizer text;
  static sdl::Renderer renderer;
  std::string error;
  if (!context || !gl.load(true, error) || !text.open("/assets/glyphs.atlas", error) ||
      !renderer.init(gl, text, error)) {
    fail("no WebGL 2 renderer " + error);
    return 1;
  }
  bench::GamePlay play(game);
  play.playTo(frame);
  if (!play.built()) {
    fail("the play's frame " + std::to_string(frame) + " is not drawn");
    return 1;
  }
  const frontend::FrameScene& scene = play.scene();
  const engine::Ui& ui = play.engine().ui();
  enum class What { full, skyAndTrack, clear };
  auto timed = [&](What what) {
    const double t0 = emscripten_get_now();
    if (what == What::full) {
      renderer.draw(scene, ui, 1.0);
    } else if (what == What::skyAndTrack) {
      renderer.drawSkyAndTrack(scene);
    } else {
      gl.ClearColor(0, 0, 0, 1);
      gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    unsigned char pixel[4];
    gl.ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return emscripten_get_now() - t0;
  };
  // The first of each is the programs' first use and the labels' rasterising.
  timed(What::full);
  timed(What::skyAndTrack);
  std::vector<double> full, floor, clear;
  for (int i = 0; i < kDrawPairs; ++i) {
    const bool fullFirst = i % 2 == 0;
    const double a = timed(fullFirst ? What::full : What::skyAndTrack);
    const double b = timed(fullFirst ? What::skyAndTrack : What::full);
    full.push_back(fullFirst ? a : b);
    floor.push_back(fullFirst ? b : a);
    // What any frame costs here: clearing the canvas and waiting for it.
    clear.push_back(timed(What::clear));
  }
  renderer.draw(scene, ui, 1.0);
  engine::Json j;
  j["part"] = "draw";
  j["frame"] = frame;
  j["crowd"] = play.crowd();
  j["ballsDrawn"] = scene.spheres.size();
  j["drawCalls"] = renderer.stats().drawCalls;
  j["fullMs"] = median(full);
  j["skyTrackMs"] = median(floor);
  j["clearMs"] = median(clear);
  j["fullPerSkyTrack"] = median(full) / median(floor);
  const sdl::Renderer::FragmentCounts c = renderer.countFragments(scene, ui, 1.0);
  if (c.pixels > 0) j["fragmentsPerPixel"] = c.total() / c.pixels;
  report(j);
  return 0;
}

}  // namespace

int main() {
  static const scenes::Game game;
  const std::string part = query("part");
  if (part == "work") return work(game);
  if (part == "draw") {
    const long long frame = std::atoll(query("frame").c_str());
    if (frame < 1) {
      fail("part=draw needs frame=F, 1 or more");
      return 2;
    }
    return draw(game, frame);
  }
  fail("part=work or part=draw&frame=F");
  return 2;
}
