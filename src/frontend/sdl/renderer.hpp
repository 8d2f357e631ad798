// The OpenGL ES 3 / GL 3.3 renderer: sky gradient with fog, instanced boxes with soft bevelled
// shading, blob shadows, instanced sphere impostors (one quad per ball, ray-traced in the
// fragment shader), particles, camera-facing world labels, and the screen UI (panels, buttons,
// the tutorial hand, text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

  Renderer();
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
  // Draws only what draw() draws of the sky and the boxes (the track and the scenery): the floor
  // that the balls, their shadows, the labels, the particles and the screen add to, for the
  // benchmarks.
  void drawSkyAndTrack(const frontend::FrameScene& scene);

  // Fragments shaded in one frame, by pass: those the depth test lets through as the pass draws
  // (software rasterisers and GPUs test depth before shading when, as here, no shader writes
  // depth), those that the shader then discards included. A measurement, not a picture.
  struct FragmentCounts {
    double sky = 0, boxes = 0, spheres = 0, shadows = 0, particles = 0, labels = 0, screen = 0;
    double pixels = 0;           // of the canvas
    double saturatedPixels = 0;  // a pass shaded 255 times or more (counted as 255)
    double total() const { return sky + boxes + spheres + shadows + particles + labels + screen; }
  };
  // Draws the frame as draw() does with every program counting instead of shading, each ball
  // on its own so the balls before it in the pass hide what they hide; the framebuffer is left
  // holding counts, not the frame. Slow: for one-off measurements.
  FragmentCounts countFragments(const frontend::FrameScene& scene, const engine::Ui& ui,
                                double realSeconds);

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

  // The passes of a frame, in drawing order; draw() draws them all.
  enum Pass : unsigned {
    kSkyPass = 1,
    kBoxPass = 2,
    kSpherePass = 4,
    kShadowPass = 8,
    kParticlePass = 16,
    kLabelPass = 32,
    kScreenPass = 64,
    kAllPasses = 127
  };
  struct CountPrograms;

  void drawPasses(const frontend::FrameScene& s, const engine::Ui& ui, double realSeconds,
                  unsigned passes);
  // Between passes while counting: adds the counts of the pass just drawn to `into`.
  void endPass(double FragmentCounts::*into);
  void setBlend(bool on) const;
  bool buildPrograms(std::string& error);
  bool buildCountPrograms(std::string& error);
  void swapCountPrograms();
  void drawSky(const frontend::FrameScene& s);
  void drawBoxes(const frontend::FrameScene& s);
  void drawShadows(const frontend::FrameScene& s);
  void drawSpheres(const frontend::FrameScene& s);
  void drawSphereInstances(const frontend::FrameScene& s,
                           const std::vector<frontend::SphereInstance>& balls, std::size_t first,
                           std::size_t count, bool highlighted);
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
  // While counting fragments: the counting twins of the programs (swapped with the real ones
  // for the count) and the counts so far.
  std::unique_ptr<CountPrograms> countPrograms_;
  FragmentCounts* counts_ = nullptr;
  std::vector<std::uint8_t> countPixels_;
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
