// A window with an OpenGL context: OpenGL ES 3.0 where offered, else desktop OpenGL 3.3 core,
// with multisampling when available; its GL functions loaded; reading the picture back.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/sdl/gl_api.hpp"

namespace crowdhop::sdl {

class GlWindow {
 public:
  enum class Api { Any, Gles, Desktop };
  struct Config {
    int width = 540;
    int height = 960;
    bool hidden = false;
    bool vsync = true;
    int msaaSamples = 0;  // 0 for none; falls back to none when refused
    const char* title = "crowdhop";
    Api api = Api::Any;  // Any: OpenGL ES 3.0 first, then desktop OpenGL 3.3 core
  };

  GlWindow() = default;
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;
  ~GlWindow() { close(); }

  // Starts SDL video if needed. False with a one-line `error` when no context can be made.
  bool open(const Config& config, std::string& error);
  void close();
  bool isOpen() const { return context_ != nullptr; }

  SDL_Window* window() const { return window_; }
  const GlApi& gl() const { return gl_; }
  void drawableSize(int& w, int& h) const;
  void windowSize(int& w, int& h) const;
  bool vsync() const { return vsync_; }
  bool gles() const { return gl_.gles; }
  int samples() const { return samples_; }
  // "OpenGL ES 3.2 Mesa ... on llvmpipe ..."
  std::string description() const;
  // The current back buffer as RGB rows from top to bottom.
  bool readPixels(std::vector<std::uint8_t>& rgb, int& w, int& h) const;
  void swap() const { SDL_GL_SwapWindow(window_); }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GlApi gl_;
  bool vsync_ = false;
  bool initedVideo_ = false;
  int samples_ = 0;
};

}  // namespace crowdhop::sdl
