// The web build's frame benchmark page (bench.html?balls=N): the demo scene with a crowd of N
// balls, and per animation frame the same whole frame as the native BM_WholeFrame_Finish: the
// engine's frame (1/60 s of game time), gathering, drawing, and waiting for the picture (a
// one-pixel read back). After a warm-up it publishes the median and mean frame time, and the
// median of the frame's work before any GL call (engine and gathering, as BM_WholeFrame_NoGl),
// in `crowdhop.bench`.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "demo/demo_scene.hpp"
#include "engine/engine.hpp"
#include "frontend/core/frame_builder.hpp"
#include "frontend/sdl/gl_api.hpp"
#include "frontend/sdl/renderer.hpp"
#include "frontend/sdl/text_raster.hpp"

// clang-format off
EM_JS(int, crowdhop_bench_balls, (), {
  const n = Number(new URLSearchParams(location.search).get("balls") || "1000");
  return Number.isFinite(n) && n >= 0 ? Math.min(n, 200000) : 1000;
});

EM_JS(void, crowdhop_bench_report, (int balls, int frames, double median, double mean, double cpu), {
  (window.crowdhop = window.crowdhop || {}).bench =
      { balls: balls, frames: frames, medianMs: median, meanMs: mean, cpuMedianMs: cpu };
  console.log("bench balls=" + balls + " median " + median.toFixed(3) + " ms");
});
// clang-format on

namespace {

using namespace crowdhop;

constexpr int kWidth = 540, kHeight = 960;
constexpr int kWarmup = 30, kFrames = 120;

struct Bench {
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<demo::DemoScene> demo;
  sdl::GlApi gl;
  sdl::TextRasterizer text;
  sdl::Renderer renderer;
  frontend::FrameBuilder builder;
  frontend::FrameScene scene;
  std::vector<double> times, cpuTimes;  // whole frame; engine and gathering
  int balls = 0, frame = 0;
};

Bench* bench = nullptr;

void frame() {
  Bench& b = *bench;
  const double start = emscripten_get_now();
  const float alpha = b.engine->runFrame({}, 1.0 / 60.0);
  const bool built = b.builder.build(*b.engine, alpha, kWidth, kHeight, b.scene);
  const double cpu = emscripten_get_now() - start;
  if (built) b.renderer.draw(b.scene, b.engine->ui(), 1.0);
  unsigned char pixel[4];
  b.gl.ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  const double ms = emscripten_get_now() - start;
  if (b.frame++ >= kWarmup) {
    b.times.push_back(ms);
    b.cpuTimes.push_back(cpu);
  }
  if (static_cast<int>(b.times.size()) == kFrames) {
    std::vector<double> sorted = b.times;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double t : sorted) sum += t;
    std::vector<double> cpuSorted = b.cpuTimes;
    std::sort(cpuSorted.begin(), cpuSorted.end());
    crowdhop_bench_report(b.balls, kFrames, sorted[sorted.size() / 2], sum / kFrames,
                          cpuSorted[cpuSorted.size() / 2]);
    emscripten_cancel_main_loop();
  }
}

}  // namespace

int main() {
  bench = new Bench();
  Bench& b = *bench;
  b.balls = crowdhop_bench_balls();
  emscripten_set_canvas_element_size("#canvas", kWidth, kHeight);
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.alpha = EM_FALSE;
  attrs.antialias = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context("#canvas", &attrs);
  std::string error;
  if (ctx <= 0 || emscripten_webgl_make_context_current(ctx) != EMSCRIPTEN_RESULT_SUCCESS ||
      !b.gl.load(true, error) || !b.text.open("/assets/glyphs.atlas", error) ||
      !b.renderer.init(b.gl, b.text, error)) {
    emscripten_log(EM_LOG_ERROR, "crowdhop bench: no WebGL 2 renderer %s", error.c_str());
    return 1;
  }
  engine::EngineConfig cfg;
  cfg.quietLog = true;
  b.engine = std::make_unique<engine::Engine>(std::move(cfg));
  demo::DemoOptions o;
  o.balls = b.balls;
  b.demo = std::make_unique<demo::DemoScene>(o);
  b.demo->install(*b.engine);
  b.engine->setPhysicsStepListener([&b] { b.builder.snapshot(b.engine->scene()); });
  for (int i = 0; i < 3; ++i) b.engine->runFrame({}, 0.02);
  emscripten_set_main_loop(frame, 0, EM_FALSE);
  return 0;
}
