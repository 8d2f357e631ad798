// CPU cost of one frame of the window renderer with crowds of 1,000 / 10,000 / 50,000 balls:
// gathering what to draw from the scene, uploading the instances and issuing the draw calls,
// beside a bare instanced draw of the same balls. GL work that runs after submission (on a
// software rasteriser, more CPU threads) is only waited for in the *_Finish variants. Needs a GL
// context: a hidden window on SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise.
// CROWDHOP_BENCH_MSAA=4 measures with multisampling (the game runs without it).
#ifdef CROWDHOP_WITH_SDL

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/demo_scene.hpp"
#include "engine/engine.hpp"
#include "frontend/core/frame_builder.hpp"
#include "frontend/sdl/gl_window.hpp"
#include "frontend/sdl/renderer.hpp"
#include "frontend/sdl/text_raster.hpp"
#include "game_play.hpp"

namespace {

using namespace crowdhop;

// One GL context and renderer for the whole run.
struct Gpu {
  sdl::GlWindow window;
  sdl::TextRasterizer text;
  sdl::Renderer renderer;
  std::string error;
  bool ok = false;

  Gpu() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    sdl::GlWindow::Config c;
    c.hidden = true;
    c.vsync = false;
    if (const char* m = std::getenv("CROWDHOP_BENCH_MSAA")) c.msaaSamples = std::atoi(m);
    if (!window.open(c, error)) return;
    const std::string font = sdl::findBoldSansFont(error);
    if (font.empty() || !text.open(font, error)) return;
    ok = renderer.init(window.gl(), text, error);
    if (ok) error = window.description();
  }
};

Gpu& gpu() {
  static Gpu g;
  return g;
}

// The demo scene with a crowd of n, run for a few frames so the balls have moved.
struct World {
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<demo::DemoScene> demo;
  frontend::FrameBuilder builder;
  frontend::FrameScene scene;

  explicit World(int balls) {
    engine::EngineConfig cfg;
    cfg.quietLog = true;
    engine = std::make_unique<engine::Engine>(std::move(cfg));
    demo::DemoOptions o;
    o.balls = balls;
    demo = std::make_unique<demo::DemoScene>(o);
    demo->install(*engine);
    engine->setPhysicsStepListener([this] { builder.snapshot(engine->scene()); });
    for (int i = 0; i < 3; ++i) engine->runFrame({}, 0.02);
  }
};

// The world is past its first frame, so the builder always fills the scene.
void gather(World& w, float alpha) {
  if (!w.builder.build(*w.engine, alpha, 540, 960, w.scene)) std::abort();
}

World& world(int balls) {
  static std::map<int, std::unique_ptr<World>> worlds;
  auto& w = worlds[balls];
  if (!w) w = std::make_unique<World>(balls);
  return *w;
}

bool ready(benchmark::State& state) {
  if (!gpu().ok) {
    state.SkipWithError(("no GL context: " + gpu().error).c_str());
    return false;
  }
  return true;
}

void report(benchmark::State& state, const World& w) {
  state.counters["balls"] = static_cast<double>(w.scene.spheresSeen);
  state.counters["drawn"] = static_cast<double>(w.scene.spheres.size());
  state.SetLabel(gpu().error);
}

// Walking the scene: transforms, interpolation, culling, shadows, labels, screen order.
void BM_FrameGather(benchmark::State& state) {
  World& w = world(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    gather(w, 0.5f);
    benchmark::DoNotOptimize(w.scene.spheres.data());
  }
  report(state, w);
}

// Before every physics step the frontend remembers where each object stands (for drawing
// between steps): one pass over every object of the scene.
void BM_PhysicsStepSnapshot(benchmark::State& state) {
  World& w = world(static_cast<int>(state.range(0)));
  for (auto _ : state) w.builder.snapshot(w.engine->scene());
  state.counters["objects"] = static_cast<double>(w.engine->scene().objectCount());
}

// The renderer's whole per-frame CPU work: gather, upload, every pass's draw calls.
void BM_FrameSubmit(benchmark::State& state) {
  if (!ready(state)) return;
  World& w = world(static_cast<int>(state.range(0)));
  auto& g = gpu();
  for (auto _ : state) {
    gather(w, 0.5f);
    g.renderer.draw(w.scene, w.engine->ui(), 1.0);
    state.PauseTiming();
    g.window.gl().Finish();  // the rasteriser's work is not this benchmark's
    state.ResumeTiming();
  }
  report(state, w);
}

// As above, waiting for the picture: the frame time on this machine's GL.
void BM_FrameSubmit_Finish(benchmark::State& state) {
  if (!ready(state)) return;
  World& w = world(static_cast<int>(state.range(0)));
  auto& g = gpu();
  for (auto _ : state) {
    gather(w, 0.5f);
    g.renderer.draw(w.scene, w.engine->ui(), 1.0);
    g.window.gl().Finish();
  }
  report(state, w);
}

// The floor: the same balls, already gathered, uploaded and drawn in one instanced call.
void BM_BareInstancedDraw(benchmark::State& state) {
  if (!ready(state)) return;
  World& w = world(static_cast<int>(state.range(0)));
  gather(w, 0.5f);
  auto& g = gpu();
  for (auto _ : state) {
    g.renderer.drawSpheresOnly(w.scene);
    state.PauseTiming();
    g.window.gl().Finish();
    state.ResumeTiming();
  }
  report(state, w);
}

void BM_BareInstancedDraw_Finish(benchmark::State& state) {
  if (!ready(state)) return;
  World& w = world(static_cast<int>(state.range(0)));
  gather(w, 0.5f);
  auto& g = gpu();
  for (auto _ : state) {
    g.renderer.drawSpheresOnly(w.scene);
    g.window.gl().Finish();
  }
  report(state, w);
}

// One whole frame of the window build as a player's device runs it: the engine's frame (1/60 s
// of game time: the crowd hops, contacts, routines), gathering, drawing, and waiting for the
// picture, in a 540x960 window. The web build's page measures the same frame in the browser
// (tests/web/bench.mjs runs both and prints them side by side).
void BM_WholeFrame_Finish(benchmark::State& state) {
  if (!ready(state)) return;
  World& w = world(static_cast<int>(state.range(0)));
  auto& g = gpu();
  for (auto _ : state) {
    const float alpha = w.engine->runFrame({}, 1.0 / 60.0);
    gather(w, alpha);
    g.renderer.draw(w.scene, w.engine->ui(), 1.0);
    g.window.gl().Finish();
  }
  report(state, w);
}
// The frame without GL: the engine's frame and gathering what to draw (the code that the web
// build runs as WebAssembly; its GL calls go to the browser instead).
void BM_WholeFrame_NoGl(benchmark::State& state) {
  World& w = world(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const float alpha = w.engine->runFrame({}, 1.0 / 60.0);
    gather(w, alpha);
    benchmark::DoNotOptimize(w.scene.spheres.data());
  }
  report(state, w);
}
// The game's own frame at a frame of the benchmarks' play (bench/game_play.hpp), drawn again and
// again with the picture waited for, beside the same canvas drawing only the sky and the track
// (the boxes): what the balls, their shadows, the labels, the particles and the screen add. The
// two are drawn in turn, so both meet the same load of a shared machine, and with them a canvas
// that is only cleared. Also the frame's draw calls and, counted once, the fragments it shades
// per canvas pixel.
struct DrawnFrame {
  std::unique_ptr<bench::GamePlay> play;
  explicit DrawnFrame(long long frame) {
    static const scenes::Game game;
    play = std::make_unique<bench::GamePlay>(game);
    play->playTo(frame);
  }
};

DrawnFrame& drawnFrame(long long frame) {
  static std::map<long long, std::unique_ptr<DrawnFrame>> frames;
  auto& f = frames[frame];
  if (!f) f = std::make_unique<DrawnFrame>(frame);
  return *f;
}

void BM_GameDraw(benchmark::State& state) {
  if (!ready(state)) return;
  DrawnFrame& f = drawnFrame(state.range(0));
  const frontend::FrameScene& scene = f.play->scene();
  const engine::Ui& ui = f.play->engine().ui();
  auto& g = gpu();
  using Clock = std::chrono::steady_clock;
  auto timed = [&](auto&& draw) {
    const auto t0 = Clock::now();
    draw();
    g.window.gl().Finish();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  auto full = [&] { g.renderer.draw(scene, ui, 1.0); };
  auto floor = [&] { g.renderer.drawSkyAndTrack(scene); };
  // What any frame costs here: clearing the canvas and waiting for it.
  auto clear = [&] {
    g.window.gl().ClearColor(0, 0, 0, 1);
    g.window.gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  };
  // The first of each is the programs' first use and the labels' rasterising.
  timed(full);
  timed(floor);
  std::vector<double> fullMs, floorMs, clearMs;
  bool fullFirst = true;
  for (auto _ : state) {
    double a = 0, b = 0;
    if (fullFirst) {
      a = timed(full);
      b = timed(floor);
    } else {
      b = timed(floor);
      a = timed(full);
    }
    fullFirst = !fullFirst;
    fullMs.push_back(a);
    floorMs.push_back(b);
    clearMs.push_back(timed(clear));
    state.SetIterationTime(a / 1000.0);
  }
  auto median = [](std::vector<double> xs) {
    std::sort(xs.begin(), xs.end());
    return xs[xs.size() / 2];
  };
  state.counters["full_ms"] = median(fullMs);
  state.counters["sky_track_ms"] = median(floorMs);
  state.counters["clear_ms"] = median(clearMs);
  state.counters["full_per_sky_track"] = median(fullMs) / median(floorMs);
  full();
  state.counters["draw_calls"] = g.renderer.stats().drawCalls;
  state.counters["balls_drawn"] = static_cast<double>(scene.spheres.size());
  state.counters["crowd"] = static_cast<double>(f.play->crowd());
  const sdl::Renderer::FragmentCounts c = g.renderer.countFragments(scene, ui, 1.0);
  if (c.pixels > 0) {
    state.counters["fragments_per_pixel"] = c.total() / c.pixels;
    state.counters["fpp_sky"] = c.sky / c.pixels;
    state.counters["fpp_boxes"] = c.boxes / c.pixels;
    state.counters["fpp_spheres"] = c.spheres / c.pixels;
    state.counters["fpp_shadows"] = c.shadows / c.pixels;
    state.counters["fpp_particles"] = c.particles / c.pixels;
    state.counters["fpp_labels"] = c.labels / c.pixels;
    state.counters["fpp_screen"] = c.screen / c.pixels;
    state.counters["saturated_pixels"] = c.saturatedPixels;
  }
  state.SetLabel(gpu().error);
}
BENCHMARK(BM_GameDraw)
    ->Arg(bench::kStartFrame)
    ->Arg(bench::kHopping960.first)
    ->Arg(bench::kLargestCrowdFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_WholeFrame_Finish)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeFrame_NoGl)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

#define CROWDHOP_CROWDS \
  ->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FrameGather) CROWDHOP_CROWDS;
BENCHMARK(BM_PhysicsStepSnapshot) CROWDHOP_CROWDS;
BENCHMARK(BM_FrameSubmit) CROWDHOP_CROWDS;
BENCHMARK(BM_FrameSubmit_Finish) CROWDHOP_CROWDS;
BENCHMARK(BM_BareInstancedDraw) CROWDHOP_CROWDS;
BENCHMARK(BM_BareInstancedDraw_Finish) CROWDHOP_CROWDS;
#undef CROWDHOP_CROWDS

}  // namespace

#endif  // CROWDHOP_WITH_SDL
