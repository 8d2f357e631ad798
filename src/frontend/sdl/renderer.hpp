// The OpenGL ES 3 / GL 3.3 renderer: sky gradient with fog, instanced boxes with soft bevelled
// shading, blob shadows, instanced sphere impostors (one quad per ball, ray-traced in the
// fragment shader), particles, camera-facing world labels, and the screen UI (panels, buttons,
// the tutorial hand, text).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/ui.hpp"
#include "frontend/core/frame_builder.hpp"
#include "frontend/core/label_layout.hpp"
#include "frontend/core/particles.hpp"
#include "frontend/sdl/gl_api.hpp"
#include "frontend/sdl/gl_programs.hpp"
#include "frontend/sdl/text_raster.hpp"

namespace crowdhop::engine {
class Ui;
}

namespace crowdhop::sdl {

class Renderer {
 public:
  struct Stats {
    std::size_t spheres = 0, boxes = 0, shadows = 0, particles = 0, labels = 0, screenItems = 0;
    int drawCalls = 0;
  };

  Renderer() = default;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer();

  // Needs a current GL context whose functions are loaded into `gl`. `text` renders labels; it
  // must outlive the renderer.
  bool init(const GlApi& gl, TextRasterizer& text, std::string& error);
  // Frees the GL objects; call while the context is still current.
  void shutdown();

  // Draws the frame into the bound framebuffer. `realSeconds` animates the UI (the tutorial
  // hand, button pulses) independently of game time.
  void draw(const frontend::FrameScene& scene, const engine::Ui& ui, double realSeconds);
  // Draws only the instanced balls of a scene, with the same shader and upload as draw(): the
  // bare cost of the crowd, for the benchmark.
  void drawSpheresOnly(const frontend::FrameScene& scene);

  const Stats& stats() const { return stats_; }
  // The world labels the last frame drew, far to near (indices into its worldLabels).
  const std::vector<frontend::PlacedLabel>& drawnLabels() const { return placedLabels_; }
  std::size_t cachedLabels() const { return labels_.size(); }

 private:
  struct LabelTexture {
    GLuint texture = 0;
    int width = 0, height = 0;
    float capTop = 0, capHeight = 0;
    const GlApi* gl = nullptr;
  };

  bool buildPrograms(std::string& error);
  void drawSky(const frontend::FrameScene& s);
  void drawBoxes(const frontend::FrameScene& s);
  void drawShadows(const frontend::FrameScene& s);
  void drawSpheres(const frontend::FrameScene& s);
  void drawParticles(const frontend::FrameScene& s,
                     const std::vector<frontend::ParticleInstance>& parts, bool screenSpace);
  void drawWorldLabels(const frontend::FrameScene& s, const engine::Ui& ui);
  // The screen pass (renderer_screen.cpp).
  void drawScreen(const frontend::FrameScene& s, const engine::Ui& ui, double t);
  void drawShape(const frontend::FrameScene& s, float cx, float cy, float hw, float hh, int style,
                 const engine::Color& color, float radius, float pad, float uiScale);
  void drawTextQuad(const frontend::FrameScene& s, const LabelTexture& tex, float x, float y,
                    float w, float h, float alpha);
  // The icon of a button whose rectangle is `r` (drawn at half size hw x hh); returns how far
  // the button's text moves right to make room.
  float drawVibrationIcon(const frontend::FrameScene& s, const engine::ScreenRect& r, float hw,
                          float hh, const engine::Color& button, float uiScale);
  // A cached texture of the text in the font at an em size in pixels; nullptr for blank text.
  const LabelTexture* labelTexture(const std::string& text, const engine::FontAsset* font,
                                   int pixelSize, int outlinePx, bool mipmaps,
                                   const engine::Color& backing = {0, 0, 0, 0});
  void upload(GLuint buffer, const void* data, std::size_t bytes, std::size_t& capacity);

  const GlApi* gl_ = nullptr;
  TextRasterizer* text_ = nullptr;
  SkyProgram sky_;
  BoxProgram box_;
  ShadowProgram shadow_;
  SphereProgram sphere_;
  ParticleProgram particle_;
  TexturedProgram textured_;
  ShapeProgram shape_;
  GLuint quadVbo_ = 0, cubeVbo_ = 0;
  GLuint sphereVbo_ = 0, boxVbo_ = 0, shadowVbo_ = 0, particleVbo_ = 0, highlightVbo_ = 0;
  std::size_t sphereCap_ = 0, boxCap_ = 0, shadowCap_ = 0, particleCap_ = 0, highlightCap_ = 0;
  GLuint skyVao_ = 0, boxVao_ = 0, shadowVao_ = 0, sphereVao_ = 0, particleVao_ = 0, quadVao_ = 0,
         highlightVao_ = 0;
  std::vector<frontend::ParticleInstance> worldParticles_, screenParticles_;
  LruCache<LabelTexture> labels_{256, &Renderer::freeLabel, nullptr};
  Stats stats_;
  bool ready_ = false;
  // World labels drawn in the last frame, the texture of each of the frame's world labels, and
  // the screen text they keep clear of.
  std::vector<frontend::PlacedLabel> placedLabels_;
  std::vector<const LabelTexture*> labelTextures_;
  std::vector<frontend::LabelBox> reservedBoxes_;
  // Screen elements from this order up are the result screens, which cover the world anyway.
  static constexpr int kResultScreenOrder = 10;

  static void freeLabel(LabelTexture& t, void*);
};

}  // namespace crowdhop::sdl
