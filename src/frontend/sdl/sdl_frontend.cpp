// The window loop.
#include "frontend/sdl/sdl_frontend.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "engine/engine.hpp"
#include "engine/text_limit.hpp"
#include "frontend/core/frame_builder.hpp"
#include "frontend/core/gif_writer.hpp"
#include "frontend/sdl/gl_window.hpp"
#include "frontend/sdl/png_writer.hpp"
#include "frontend/sdl/renderer.hpp"
#include "frontend/sdl/sdl_audio.hpp"
#include "frontend/sdl/sdl_haptics.hpp"
#include "frontend/sdl/sdl_input.hpp"
#include "frontend/sdl/text_raster.hpp"

namespace crowdhop::sdl {
namespace {

// A frame longer than this (a stall, a dragged window) is not worth catching up on; replays hold
// the same range.
constexpr double kMaxFrameSeconds = engine::Time::kMaxFrameSeconds;
constexpr double kScreenshotFrameSeconds = 1.0 / 60.0;
// A clip: the last three seconds before the screenshot frame, every fourth frame, at half size.
constexpr int kClipFrames = 180;
constexpr int kClipEvery = 4;

// Whether frame `frame` of a screenshot run of `frames` frames is one of its clip's pictures.
bool isClipFrame(int frame, int frames) {
  return frame >= frames - kClipFrames && frame < frames && (frames - 1 - frame) % kClipEvery == 0;
}

// Starts SDL video for a question and stops it again if it was not running before.
class VideoProbe {
 public:
  VideoProbe() {
    // With no desktop session at all, asking Wayland only prints an error about its runtime
    // folder before SDL moves on; skip it then (an explicit SDL_VIDEODRIVER still wins).
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("XDG_RUNTIME_DIR"))
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen,dummy");
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      ok_ = true;
    } else {
      ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
      started_ = ok_;
      if (!ok_) error_ = SDL_GetError();
    }
  }
  ~VideoProbe() {
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  bool ok_ = false;
  bool started_ = false;
  std::string error_;
};

// Keeps the window on screen on small displays, at the portrait shape asked for.
void fitToDisplay(int& w, int& h) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) return;
  const double limit = 0.92 * usable.h;
  if (h > limit) {
    w = static_cast<int>(w * limit / h);
    h = static_cast<int>(limit);
  }
}

}  // namespace

std::string currentVideoDriver() {
  VideoProbe probe;
  if (!probe.ok()) return {};
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

// Why no display was found, naming the display the environment asks for when there is one.
std::string noDisplayReason(const std::string& detail) {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  if (x && *x)
    return "no display (DISPLAY=" + engine::cutForMessage(x, 80) +
           " names no X server that answers)";
  if (w && *w)
    return "no display (WAYLAND_DISPLAY=" + engine::cutForMessage(w, 80) +
           " names no compositor that answers)";
  return "no display (" + detail + ")";
}

bool displayAvailable(std::string& why) {
  VideoProbe probe;
  if (!probe.ok()) {
    why = noDisplayReason("SDL video does not start: " + probe.error());
    return false;
  }
  const char* d = SDL_GetCurrentVideoDriver();
  const std::string driver = d ? d : "";
  if (driver.empty() || driver == "offscreen" || driver == "dummy") {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    why = asked && *asked ? "no display (SDL picked the \"" + driver + "\" video driver)"
                          : noDisplayReason("neither DISPLAY nor WAYLAND_DISPLAY is set");
    return false;
  }
  return true;
}

bool displayAvailable() {
  std::string why;
  return displayAvailable(why);
}

int runSdl(engine::Engine& engine, const SdlOptions& options, frontend::InputSource* bot) {
  std::string error;
  const int code = runSdl(engine, options, bot, error);
  if (!error.empty()) std::cerr << "crowdhop: " << error << "\n";
  return code;
}

int runSdl(engine::Engine& engine, const SdlOptions& options, frontend::InputSource* bot,
           std::string& error) {
  const bool screenshot = options.screenshotPath.has_value();
  // The mouse has a touch of its own; touches SDL would make from it are not wanted.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  std::string fontError;
  const std::string fontPath = findBoldSansFont(fontError);
  if (fontPath.empty()) {
    error = fontError;
    return 1;
  }

  VideoProbe video;
  if (!video.ok()) {
    error = "cannot start SDL video: " + video.error();
    return 1;
  }

  int width = std::max(1, options.width), height = std::max(1, options.height);
  if (!screenshot) fitToDisplay(width, height);
  GlWindow window;
  GlWindow::Config wc;
  wc.width = width;
  wc.height = height;
  wc.vsync = options.vsync && !screenshot;
  wc.msaaSamples = options.msaaSamples;
  if (!window.open(wc, error)) return 1;

  TextRasterizer text;
  if (!text.open(fontPath, error)) return 1;
  Renderer renderer;
  if (!renderer.init(window.gl(), text, error)) return 1;

  SdlAudio audio;
  SdlHaptics haptics;
  if (!screenshot) {
    std::string why;
    if (!audio.open(why)) std::cerr << "crowdhop: " << why << "; playing without sound\n";
    // Most desktops have nothing that rumbles: that is no news worth a line.
    haptics.open(why);
  }

  frontend::FrameBuilder builder;
  frontend::FrameScene scene;
  TouchInput touches;
  engine.setPhysicsStepListener([&builder, &engine] { builder.snapshot(engine.scene()); });
  struct ListenerReset {
    engine::Engine& e;
    ~ListenerReset() { e.setPhysicsStepListener({}); }
  } reset{engine};

  // A screenshot path ending in ".gif" records a clip of the last frames instead of one picture.
  const bool clip =
      screenshot && options.screenshotPath->size() >= 4 &&
      options.screenshotPath->compare(options.screenshotPath->size() - 4, 4, ".gif") == 0;
  std::unique_ptr<frontend::GifWriter> gif;
  bool drawnOnce = false;

  const Uint64 frequency = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  double realTime = 0.0;
  const int frames = std::max(1, options.frames);
  for (int frame = 0;; ++frame) {
    int ww, wh, dw, dh;
    window.windowSize(ww, wh);
    window.drawableSize(dw, dh);
    touches.setSizes(ww, wh, dw, dh);

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      const bool quit = e.type == SDL_QUIT || e.type == SDL_APP_TERMINATING ||
                        (e.type == SDL_KEYDOWN &&
                         (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK));
      if (quit) {
        // The player is gone at once: silence now and the window off the screen before the
        // audio device is closed, which some sound servers take their time over.
        audio.stopNow();
        SDL_HideWindow(window.window());
        return 0;
      }
      // Losing focus pauses the game and its sound, as the engine's own pause; the game's time
      // scale is left alone. Screenshots run whatever the focus.
      if (!screenshot) {
        const bool lost =
            e.type == SDL_APP_WILLENTERBACKGROUND ||
            (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                           e.window.event == SDL_WINDOWEVENT_MINIMIZED));
        const bool gained =
            e.type == SDL_APP_DIDENTERFOREGROUND ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        if (lost || gained) {
          engine.setPaused(lost);
          audio.setPaused(lost);
          continue;
        }
      }
      touches.handle(e);
      haptics.handle(e);
    }

    const Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - last) / static_cast<double>(frequency);
    last = now;
    dt = screenshot ? kScreenshotFrameSeconds : std::clamp(dt, 0.0, kMaxFrameSeconds);
    realTime += dt;

    if (bot && bot->exhausted()) return 0;  // a replay ends where its recording ended
    engine::InputFrame input = touches.takeFrame();
    if (bot) input = bot->next(engine, dw, dh);
    if (const auto recorded = bot ? bot->frameSeconds() : std::nullopt) {
      dt = *recorded;  // a replay runs on its recorded frame times and screen size
    } else {
      input.screenWidth = dw;
      input.screenHeight = dh;
    }
    const float alpha = engine.runFrame(input, dt);
    audio.update(engine.audio());
    haptics.update(engine.haptics(), dt);
    if (options.finished && options.finished()) return 0;

    // A screenshot needs only its last frame drawn (a clip, the frames it records), and the one
    // before each, which shows again if that frame loaded a scene: the picture depends on the
    // game's state, not on the frames drawn before it.
    const bool lastFrame = frame + 1 >= frames;
    const bool clipFrame = clip && isClipFrame(frame, frames);
    const bool shotFrame = lastFrame || clipFrame;
    const bool beforeShot = frame + 2 >= frames || (clip && isClipFrame(frame + 1, frames));
    if (screenshot && !shotFrame && !beforeShot) continue;
    const bool minimized = (SDL_GetWindowFlags(window.window()) & SDL_WINDOW_MINIMIZED) != 0;
    if (minimized && !screenshot) {
      SDL_Delay(16);
      continue;
    }
    // A scene loaded in this frame is not shown before its first-frame steps have run: the last
    // picture stays (on screen, and in the back buffer a screenshot reads, which nothing swaps).
    // Before any picture there is only the sky's colour.
    bool drew = false;
    if (builder.build(engine, alpha, dw, dh, scene)) {
      renderer.draw(scene, engine.ui(), realTime);
      drew = drawnOnce = true;
    } else if (!drawnOnce) {
      renderer.draw(frontend::FrameScene{}, engine.ui(), realTime);
      drew = drawnOnce = true;
    }

    if (screenshot) {
      if (!shotFrame) continue;
      std::vector<std::uint8_t> rgb;
      int w = 0, h = 0;
      if (!window.readPixels(rgb, w, h)) {
        error = "cannot read the picture back from GL";
        return 1;
      }
      if (clip) {
        rgb = frontend::halveRgb(rgb, w, h);
        if (!gif) gif = std::make_unique<frontend::GifWriter>(w, h, kClipEvery * 100 / 60);
        gif->addFrame(rgb.data());
        if (lastFrame) return gif->write(*options.screenshotPath, error) ? 0 : 1;
        continue;
      }
      return writePng(*options.screenshotPath, rgb.data(), w, h, 3, error) ? 0 : 1;
    }
    if (!drew) {
      SDL_Delay(16);  // nothing new to show; the last picture stays on screen
      continue;
    }
    window.swap();
    if (!window.vsync() && !screenshot) {
      // Without vsync, do not spin faster than a display would show.
      const double spent =
          static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(frequency);
      if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
    }
  }
}

}  // namespace crowdhop::sdl
