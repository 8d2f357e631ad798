// The web frontend: the game in a browser page. A WebGL 2 canvas that fills the page (resized
// to its device pixels every frame, so rotation and resizing reframe through the screen size),
// touch and mouse events on it (handed to the game in device pixels), Web Audio, progress in
// localStorage, log lines on the console, a pause while the page is hidden or out of focus, and
// one Engine::runFrame per animation frame.
//
// URL parameters: seed=S (the track seed; default from the clock), autoplay=1 (the bot plays,
// as --autoplay does), autoplay=run (the bot plays each run and leaves the result screens to the
// player), fixedStep=1 (every frame advances 1/60 s), dumpTrack=1&level=L&seed=S (only writes
// the track of level L as JSON into `crowdhop.trackDump`, as --dump-track does), trace=1 (the
// per-frame trace, as --trace writes it, kept in the page's memory until `crowdhop.trace()` ends
// it and returns its lines).
//
// For tests the page exposes `crowdhop.state()`: a read-only JSON view of the game, read through
// the game probe.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "engine/json_text.hpp"

#include "engine/engine.hpp"
#include "engine/float_text.hpp"
#include "engine/text_limit.hpp"
#include "frontend/core/device_screen.hpp"
#include "frontend/core/frame_builder.hpp"
#include "frontend/core/touch_tracker.hpp"
#include "frontend/sdl/gl_api.hpp"
#include "frontend/sdl/renderer.hpp"
#include "frontend/sdl/text_raster.hpp"
#include "run/headless/autoplay_bot.hpp"
#include "run/headless/trace_writer.hpp"
#include "run/web/page_focus.hpp"
#include "run/web/web_audio.hpp"
#include "run/web/web_gl_context.hpp"
#include "run/web/web_haptics.hpp"
#include "run/web/web_play_state.hpp"
#include "run/web/web_storage.hpp"
#include "run/web/web_text_raster.hpp"
#include "scenes/game_classes.hpp"
#include "scenes/game_probe.hpp"
#include "scenes/game_scene.hpp"

// clang-format off
EM_JS(char*, crowdhop_url_query, (), {
  const q = window.location.search || "";
  const n = lengthBytesUTF8(q) + 1;
  const p = _malloc(n);
  stringToUTF8(q, p, n);
  return p;
});

EM_JS(double, crowdhop_random_seed, (), {
  return Math.floor(Math.random() * 4294967296) * 4294967296 + Math.floor(Math.random() * 4294967296);
});

EM_JS(void, crowdhop_publish, (const char* key, const char* text), {
  (window.crowdhop = window.crowdhop || {})[UTF8ToString(key)] = UTF8ToString(text);
});

EM_JS(void, crowdhop_first_frame, (), {
  const c = (window.crowdhop = window.crowdhop || {});
  if (c.firstFrameMs === undefined) {
    c.firstFrameMs = performance.now();
    document.body.classList.add("running");
  }
});

// A test's hook: `crowdhop.onFrame`, when set, is handed what every drawn frame shows.
EM_JS(bool, crowdhop_wants_frames, (), { return !!(window.crowdhop && window.crowdhop.onFrame); });
EM_JS(void, crowdhop_frame_drawn, (const char* json), {
  window.crowdhop.onFrame(JSON.parse(UTF8ToString(json)));
});

EM_JS(void, crowdhop_fatal, (const char* text), {
  const t = UTF8ToString(text);
  console.error("crowdhop: " + t);
  const el = document.getElementById("message");
  if (el) { el.textContent = t; el.style.display = "block"; }
});
// clang-format on

namespace crowdhop::web {
namespace {

constexpr double kMaxFrameSeconds = engine::Time::kMaxFrameSeconds;
// A phone's full device resolution costs a software rasteriser (and a battery) four to nine
// times the pixels for little gain; the canvas stops at twice the CSS size. The game itself sees
// the screen in device pixels whatever the canvas holds (see `DeviceScreen`).
constexpr double kMaxPixelRatio = 2.0;
constexpr const char* kSceneDataPath = "/assets/scene.toml";
constexpr const char* kAtlasPath = "/assets/glyphs.atlas";
constexpr const char* kDataDir = "/data";
constexpr const char* kTracePath = "/trace.jsonl";

std::map<std::string, std::string> queryParameters() {
  char* raw = crowdhop_url_query();
  std::string q = raw;
  std::free(raw);
  std::map<std::string, std::string> out;
  if (!q.empty() && q[0] == '?') q.erase(0, 1);
  std::stringstream s(q);
  std::string part;
  while (std::getline(s, part, '&')) {
    const size_t eq = part.find('=');
    if (part.empty()) continue;
    out[part.substr(0, eq)] = eq == std::string::npos ? "1" : part.substr(eq + 1);
  }
  return out;
}

// Plain decimal digits, as the command line reads them, up to the largest 64-bit number.
std::optional<uint64_t> parseUnsigned(const std::string& s) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

enum class BotMode { None, Full, RunOnly };

struct Page {
  std::unique_ptr<engine::Engine> engine;
  sdl::GlApi gl;
  sdl::TextRasterizer text;
  sdl::Renderer renderer;
  frontend::FrameBuilder builder;
  frontend::FrameScene scene;
  frontend::TouchTracker touches;
  WebAudio audio;
  PageFocus focus;
  std::unique_ptr<SettingsMirror> settings;
  headless::AutoplayBot bot;
  headless::TraceWriter trace;
  bool tracing = false;
  BotMode botMode = BotMode::None;
  bool fixedStep = false;
  bool sceneDrawn = false;    // the last frame built `scene` from the live scene
  int width = 1, height = 1;  // canvas pixels
  double cssWidth = 1, cssHeight = 1;
  frontend::DeviceScreen device;  // the screen as the game sees it
  double last = 0, realTime = 0;
  long long frames = 0;
  double busyMs = 0;  // time spent in the frame's work, summed
};

Page* page = nullptr;

// The level flow has decided the attempt: the run-only bot stops steering.
bool hasResult(engine::Engine& engine) {
  return scenes::GameProbe(engine).hasResult();
}

void resize(Page& p) {
  double cw = 0, ch = 0;
  emscripten_get_element_css_size("#canvas", &cw, &ch);
  cw = std::max(cw, 1.0);
  ch = std::max(ch, 1.0);
  const double deviceRatio = emscripten_get_device_pixel_ratio();
  const double ratio = std::clamp(deviceRatio, 1.0, kMaxPixelRatio);
  const int w = std::max(1, static_cast<int>(std::lround(cw * ratio)));
  const int h = std::max(1, static_cast<int>(std::lround(ch * ratio)));
  p.cssWidth = cw;
  p.cssHeight = ch;
  p.device = frontend::DeviceScreen::of(cw, ch, deviceRatio);
  if (w != p.width || h != p.height) {
    p.width = w;
    p.height = h;
    emscripten_set_canvas_element_size("#canvas", w, h);
  }
}

// A point in CSS pixels from the canvas's top-left, as device pixels from the bottom-left.
engine::Vec2 toScreen(const Page& p, double x, double y) {
  return p.device.fromCss(x, y);
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
  Page& p = *page;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const engine::Vec2 at =
        toScreen(p, static_cast<double>(t.targetX), static_cast<double>(t.targetY));
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART:
        p.touches.press(t.identifier, at);
        break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE:
        p.touches.move(t.identifier, at);
        break;
      case EMSCRIPTEN_EVENT_TOUCHEND:
        p.touches.release(t.identifier, at);
        break;
      default:
        p.touches.cancel(t.identifier);
        break;
    }
  }
  return EM_TRUE;  // no scrolling, zooming, selecting or made-up mouse events
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
  Page& p = *page;
  // The release is watched on the window, so a drag that ends outside the canvas still ends;
  // the canvas fills the page from its top-left, so window and canvas coordinates agree.
  const engine::Vec2 at =
      toScreen(p, static_cast<double>(e->targetX), static_cast<double>(e->targetY));
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    if (e->button != 0) return EM_FALSE;
    p.touches.press(frontend::TouchTracker::kMouse, at);
  } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    p.touches.move(frontend::TouchTracker::kMouse, at);
  } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
    if (e->button != 0) return EM_FALSE;
    p.touches.release(frontend::TouchTracker::kMouse, at);
  }
  return EM_TRUE;
}

// A hidden or unfocused page pauses the game and its sound, as the window does when it loses
// focus: no step runs and no time passes, and the game's time scale is left alone. On the way
// back the time the page was away is not counted as a frame.
void watchFocus(Page& p) {
  p.focus.watch(
      [&p](bool paused) {
        p.engine->setPaused(paused);
        p.audio.setPaused(paused);
        if (!paused) p.last = emscripten_get_now();
      },
      [&p] { p.touches.cancelAll(); });
}

// The clips are synthesized in the frame after the first one, not before it: they take about a
// fifth of a second on a slow phone, and no sound can play before the player's first touch.
void openAudioLate(Page& p) {
  if (p.frames >= 2 && !p.audio.isOpen()) p.audio.open();
}

// What a drawn frame shows, for the page's frame hook: the game's result and level, and the
// screens and effects drawn.
std::string drawnFrameJson(Page& p) {
  const scenes::GameProbe game(*p.engine);
  engine::Json j;
  j["level"] = game.level();
  j["victory"] = game.victory();
  j["gameOver"] = game.gameOver();
  j["shown"] = frontend::shownRoots(p.scene);
  return j.dump();
}

void frame() {
  Page& p = *page;
  engine::Engine& engine = *p.engine;
  resize(p);
  const double now = emscripten_get_now();
  double dt = (now - p.last) / 1000.0;
  p.last = now;
  dt = p.fixedStep ? 1.0 / 60.0 : std::clamp(dt, 0.0, kMaxFrameSeconds);
  if (!p.focus.paused()) p.realTime += dt;  // the buttons' breathing holds still too

  const int sw = p.device.width, sh = p.device.height;
  engine::InputFrame input = p.touches.takeFrame(sw, sh);
  const bool botTurn =
      p.botMode == BotMode::Full || (p.botMode == BotMode::RunOnly && !hasResult(engine));
  if (botTurn) input = p.bot.next(engine, sw, sh);
  input.screenWidth = sw;
  input.screenHeight = sh;
  const float alpha = engine.runFrame(input, dt);
  p.audio.update(engine.audio());
  playVibrations(engine.haptics());
  // A scene loaded in this frame is not drawn before its first-frame steps have run: the canvas
  // keeps its last picture (or the loading screen, before the first).
  const bool drawn = p.builder.build(engine, alpha, p.width, p.height, p.scene);
  p.sceneDrawn = drawn;
  if (drawn) p.renderer.draw(p.scene, engine.ui(), p.realTime);
  p.settings->sync();
  p.busyMs += emscripten_get_now() - now;
  ++p.frames;
  if (!drawn) return;
  crowdhop_first_frame();
  openAudioLate(p);
  if (crowdhop_wants_frames()) crowdhop_frame_drawn(drawnFrameJson(p).c_str());
}

int dumpTrack(const std::map<std::string, std::string>& q, const scenes::Game& game) {
  // Both are needed, as --dump-track needs --level and --seed; the message says which is not
  // there or not a number.
  const auto level = q.count("level") ? parseUnsigned(q.at("level")) : std::nullopt;
  const auto seed = q.count("seed") ? parseUnsigned(q.at("seed")) : std::nullopt;
  if (!level || !seed || *level < 1 || *level > 1000000) {
    std::string what;
    auto name = [&](const char* key, bool ok) {
      if (ok) return;
      what += std::string(what.empty() ? "" : " and ") + key +
              (q.count(key) ? " is not a whole number in range" : " is missing");
    };
    name("level", level && *level >= 1 && *level <= 1000000);
    name("seed", seed.has_value());
    crowdhop_fatal(("dumpTrack needs level=L (1 or more) and seed=S: " + what).c_str());
    return 2;
  }
  std::string error;
  const std::string json = game.dumpTrack(static_cast<int32_t>(*level), *seed, error);
  if (json.empty()) {
    crowdhop_fatal(error.c_str());
    return 1;
  }
  crowdhop_publish("trackDump", json.c_str());
  return 0;
}

// The page's own part of the state: its sizes, the screen the game sees, the pause, the sound
// switch, the frame work, and the characters the atlas lacked.
void addPageState(const Page& p, engine::Json& j) {
  engine::Engine& e = *p.engine;
  j["frames"] = p.frames;
  j["width"] = p.width;
  j["height"] = p.height;
  j["cssWidth"] = p.cssWidth;
  j["cssHeight"] = p.cssHeight;
  j["deviceWidth"] = p.device.width;
  j["deviceHeight"] = p.device.height;
  j["paused"] = p.focus.paused();
  j["engineFrames"] = e.time().frameCount();
  j["muted"] = e.audio().muted();
  j["frameMs"] = p.frames ? p.busyMs / static_cast<double>(p.frames) : 0.0;
  j["missingGlyphs"] = sdl::missingGlyphs();
}

}  // namespace

// The read-only view of the game for tests: JSON text, valid until the next call. The game's own
// state (the probe's), the page's, and what the player sees and touches.
extern "C" EMSCRIPTEN_KEEPALIVE const char* crowdhop_state() {
  static std::string out;
  if (!page || !page->engine) return "null";
  Page& p = *page;
  engine::Json j = scenes::GameProbe(*p.engine).state();
  addPageState(p, j);
  // The frame's labels only while it shows the live scene: after a load it refers to the last.
  addPlayState(j, *p.engine, p.renderer, p.sceneDrawn ? &p.scene : nullptr, p.width, p.height,
               p.device);
  out = engine::jsonText(j, engine::JsonLayout{});
  return out.c_str();
}

// Ends the trace (trace=1) and returns its lines; empty when the page keeps none, or once it has
// been ended.
extern "C" EMSCRIPTEN_KEEPALIVE const char* crowdhop_trace() {
  static std::string out;
  out.clear();
  if (!page || !page->tracing) return out.c_str();
  page->tracing = false;
  if (!page->trace.finish(std::cerr)) return out.c_str();
  std::ifstream in(kTracePath, std::ios::binary);
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::remove(kTracePath);
  return out.c_str();
}

// Starts the average frame work of the state (`frameMs`) afresh.
extern "C" EMSCRIPTEN_KEEPALIVE void crowdhop_reset_timing() {
  if (!page) return;
  page->frames = 0;
  page->busyMs = 0;
}

}  // namespace crowdhop::web

int main() {
  using namespace crowdhop;
  using crowdhop::web::page;
  const auto q = web::queryParameters();

  auto loaded = scenes::loadDesignerValues(web::kSceneDataPath);
  if (auto* err = std::get_if<scenes::SceneDataError>(&loaded)) {
    crowdhop_fatal(err->message.c_str());
    return 2;
  }
  static const scenes::Game game(std::get<scenes::DesignerValues>(loaded));
  if (q.count("dumpTrack")) return web::dumpTrack(q, game);

  page = new web::Page();
  web::Page& p = *page;
  std::optional<uint64_t> seed = q.count("seed") ? web::parseUnsigned(q.at("seed")) : std::nullopt;
  if (!seed) {
    seed = static_cast<uint64_t>(crowdhop_random_seed());
    if (q.count("seed"))
      std::cerr << "crowdhop: seed=" << engine::cutForMessage(q.at("seed"), 40)
                << " is not a seed (a whole number from 0 to 18446744073709551615); seed " << *seed
                << " instead\n";
    else
      std::cerr << "crowdhop: seed " << *seed << "\n";
  }
  if (q.count("autoplay"))
    p.botMode = q.at("autoplay") == "run" ? web::BotMode::RunOnly : web::BotMode::Full;
  p.fixedStep = q.count("fixedStep") && q.at("fixedStep") != "0";

  if (!web::openCanvasContext()) {
    crowdhop_fatal("this browser has no WebGL 2");
    return 1;
  }
  std::string error;
  if (!p.gl.load(true, error)) {
    crowdhop_fatal(("WebGL 2 lacks " + error).c_str());
    return 1;
  }
  if (!p.text.open(web::kAtlasPath, error) || !p.renderer.init(p.gl, p.text, error)) {
    crowdhop_fatal(error.c_str());
    return 1;
  }

  p.settings = std::make_unique<web::SettingsMirror>(std::string(web::kDataDir) + "/settings.txt");
  p.settings->restore();
  engine::EngineConfig cfg;
  cfg.dataDir = web::kDataDir;
  cfg.seed = *seed;
  cfg.classConstructors = scenes::gameClassConstructors();
  cfg.analytics = std::make_unique<web::PageAnalytics>();
  p.engine = std::make_unique<engine::Engine>(std::move(cfg));
  game.install(*p.engine);
  p.engine->setPhysicsStepListener([&p] { p.builder.snapshot(p.engine->scene()); });
  if (q.count("trace") && q.at("trace") != "0")
    p.tracing = p.trace.start(*p.engine, web::kTracePath, std::cerr);
  p.engine->start(scenes::kBootScene);

  emscripten_set_touchstart_callback("#canvas", nullptr, EM_FALSE, web::onTouch);
  emscripten_set_touchmove_callback("#canvas", nullptr, EM_FALSE, web::onTouch);
  emscripten_set_touchend_callback("#canvas", nullptr, EM_FALSE, web::onTouch);
  emscripten_set_touchcancel_callback("#canvas", nullptr, EM_FALSE, web::onTouch);
  emscripten_set_mousedown_callback("#canvas", nullptr, EM_FALSE, web::onMouse);
  emscripten_set_mousemove_callback("#canvas", nullptr, EM_FALSE, web::onMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, web::onMouse);
  web::watchFocus(p);

  web::resize(p);
  p.last = emscripten_get_now();
  emscripten_set_main_loop(web::frame, 0, EM_FALSE);
  return 0;
}
