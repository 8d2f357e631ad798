// Window and GL context creation with the ES-then-desktop fallback.
#include "frontend/sdl/gl_window.hpp"

#include <algorithm>

namespace crowdhop::sdl {

// Opens an SDL window with a GL context by working through a list of attempts, and reads the
// picture back from it. It calls close first, so reopening drops the old window and context. It
// keeps the first attempt whose window, context and function loading all succeed, and undoes a
// failed one before the next. initedVideo_ records whether this object started SDL video, and only
// then is it stopped here or in close. The size, description and pixel methods work on the state
// that a successful open leaves behind.
bool GlWindow::open(const Config& config, std::string& error) {
  close();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot start SDL video: ") + SDL_GetError();
      return false;
    }
    initedVideo_ = true;
  }
  struct Attempt {
    bool gles;
    int samples;
  };
  std::vector<Attempt> attempts;
  // ES comes before desktop, and within each the multisampled try comes before the plain one. Any
  // with 4 samples gives ES 4x, ES 0x, desktop 4x, desktop 0x, so plain ES wins over multisampled
  // desktop.
  for (bool es : {true, false}) {
    if ((es && config.api == Api::Desktop) || (!es && config.api == Api::Gles)) continue;
    if (config.msaaSamples > 0) attempts.push_back({es, config.msaaSamples});
    attempts.push_back({es, 0});
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  std::string lastError = "unknown";
  for (const Attempt& a : attempts) {
    // SDL keeps these attributes between attempts and applies them when a window is created, so
    // each attempt resets them and makes a new window.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        a.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples);
    window_ = SDL_CreateWindow(config.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.width, config.height, flags);
    if (!window_) {
      lastError = SDL_GetError();
      continue;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      lastError = SDL_GetError();
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      continue;
    }
    std::string missing;
    if (!gl_.load(a.gles, missing)) {
      lastError = "the context lacks " + missing;
      SDL_GL_DeleteContext(context_);
      SDL_DestroyWindow(window_);
      context_ = nullptr;
      window_ = nullptr;
      continue;
    }
    samples_ = a.samples;
    break;
  }
  if (!context_) {
    const char* what = config.api == Api::Gles      ? "an OpenGL ES 3.0"
                       : config.api == Api::Desktop ? "an OpenGL 3.3"
                                                    : "an OpenGL ES 3.0 or OpenGL 3.3";
    error = std::string("cannot create ") + what + " context (" + lastError + ")";
    if (initedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    initedVideo_ = false;
    return false;
  }
  vsync_ = false;
  // An interval of -1 asks for adaptive vsync, which drivers may refuse; ordinary vsync is tried
  // next, and vsync_ tells whether either was accepted.
  if (config.vsync) vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  if (!vsync_) SDL_GL_SetSwapInterval(0);
  return true;
}

void GlWindow::close() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
  if (initedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  initedVideo_ = false;
}

// The size in pixels, which can be larger than windowSize on a high-DPI display. Both are raised
// to at least 1, so callers can divide by them.
void GlWindow::drawableSize(int& w, int& h) const {
  SDL_GL_GetDrawableSize(window_, &w, &h);
  w = std::max(1, w);
  h = std::max(1, h);
}

void GlWindow::windowSize(int& w, int& h) const {
  SDL_GetWindowSize(window_, &w, &h);
  w = std::max(1, w);
  h = std::max(1, h);
}

std::string GlWindow::description() const {
  if (!context_) return {};
  auto str = [this](GLenum e) {
    const GLubyte* s = gl_.GetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  std::string d = str(GL_VERSION) + " on " + str(GL_RENDERER);
  if (samples_ > 0) d += ", " + std::to_string(samples_) + "x MSAA";
  return d;
}

bool GlWindow::readPixels(std::vector<std::uint8_t>& rgb, int& w, int& h) const {
  if (!context_) return false;
  drawableSize(w, h);
  std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
  gl_.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (gl_.GetError() != GL_NO_ERROR) return false;
  rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  for (int y = 0; y < h; ++y) {
    // GL returns the bottom row first, so output row y is taken from row h - 1 - y: with h = 3,
    // row 0 comes from row 2. The alpha byte is dropped on the way.
    const std::uint8_t* src = &rgba[static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4];
    std::uint8_t* dst = &rgb[static_cast<size_t>(y) * static_cast<size_t>(w) * 3];
    for (int x = 0; x < w; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return true;
}

}  // namespace crowdhop::sdl
