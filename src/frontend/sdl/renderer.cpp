// The renderer's programs, buffers and world passes; the screen pass is in renderer_screen.cpp
// and the shaders in shaders/*.glsl.
#include "frontend/sdl/renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "engine/ui.hpp"
#include "frontend/core/label_bubble.hpp"
#include "frontend/core/label_layout.hpp"
#include "frontend/sdl/gl_shaders.hpp"

namespace crowdhop::sdl {

using engine::Color;
using engine::Vec3;

namespace {

// Light shared by every lit pass: from above, slightly left and from the camera's side.
constexpr Vec3 kSunDir{-0.38f, 0.84f, -0.39f};
// The sun lights the scene from behind the camera; its glow in the sky is a soft haze ahead.
constexpr Vec3 kSunGlow{0.35f, 0.22f, 1.0f};

// The 36 vertices of a unit cube, position then normal: two triangles per face, wound
// counter-clockwise seen from outside.
std::array<float, 36 * 6> makeCube() {
  // Builds the cube face by face: three axes times two sides, six vertices each, six floats per
  // vertex, which fills the 216 floats exactly.
  std::array<float, 36 * 6> v{};
  size_t k = 0;
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {1.0f, -1.0f}) {
      // u and w span the face so that u x w points along the face normal.
      float n[3] = {0, 0, 0}, u[3] = {0, 0, 0}, w[3] = {0, 0, 0};
      // Flipping u together with the normal keeps the winding outward on both sides. For axis 0
      // and side -1, n is (-1, 0, 0), u is (0, -1, 0) and w is (0, 0, 1), and u x w is again (-1,
      // 0, 0). The culling in drawPasses relies on this.
      n[axis] = side;
      u[(axis + 1) % 3] = side;
      w[(axis + 2) % 3] = 1.0f;
      const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners) {
        for (int i = 0; i < 3; ++i) v[k++] = 0.5f * (n[i] + c[0] * u[i] + c[1] * w[i]);
        for (int i = 0; i < 3; ++i) v[k++] = n[i];
      }
    }
  }
  return v;
}

// Four corners in triangle-strip order, spanning -1 to 1 on both axes. Shadows, balls, particles
// and labels share them.
const float kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};

// With a buffer bound, GL takes the pointer argument of VertexAttribPointer as a byte offset into
// that buffer.
const void* offset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

// Records one attribute in the bound vertex array, reading from the buffer bound to
// GL_ARRAY_BUFFER at this moment, so callers bind both first. A divisor of 0 advances the
// attribute per vertex, 1 per instance.
void attrib(const GlApi& gl, GLuint loc, GLint n, GLenum type, bool normalized, std::size_t stride,
            std::size_t at, GLuint divisor) {
  gl.EnableVertexAttribArray(loc);
  gl.VertexAttribPointer(loc, n, type, normalized ? GL_TRUE : GL_FALSE,
                         static_cast<GLsizei>(stride), offset(at));
  gl.VertexAttribDivisor(loc, divisor);
}

void uniformVec3(const GlApi& g, GLint location, Vec3 v) {
  g.Uniform3f(location, v.x, v.y, v.z);
}

void uniformRgb(const GlApi& g, GLint location, const Color& c) {
  g.Uniform3f(location, c.r, c.g, c.b);
}

// The fog's start and end distance; never an empty range.
void uniformFog(const GlApi& g, GLint location, const frontend::CameraView& c) {
  g.Uniform2f(location, c.fogStart, std::max(c.fogEnd, c.fogStart + 1e-3f));
}

// A zero vector comes back unchanged, which avoids dividing by zero.
Vec3 normalized(Vec3 v) {
  const float l = engine::length(v);
  return l > 0 ? v / l : v;
}

// The elevation of the view ray through the top middle of the screen, where the sky's gradient
// ends.
float topElevation(const frontend::CameraView& c) {
  // The factor turns degrees into radians. With a field of view of 60 and a level camera, tanY is
  // about 0.577, the normalised ray is (0, 0.5, -0.866) and the result is 0.5.
  const float tanY = std::tan(c.fieldOfViewDegrees * 0.5f * 0.0174532925f);
  const Vec3 top = normalized({0.0f, tanY, -1.0f});
  // View-space directions to world: the transpose of the view's rotation.
  return c.view.at(0, 1) * top.x + c.view.at(1, 1) * top.y + c.view.at(2, 1) * top.z;
}

// The uniforms of the sky's colour (shaders/sky_colour.part.glsl) that a program shares with the
// sky pass.
template <class P>
void uniformSky(const GlApi& g, const P& program, const frontend::CameraView& c) {
  // Uniform calls act on the program in use, so the caller must have called UseProgram with this
  // same program.
  uniformRgb(g, program.skyTop, c.skyTop);
  uniformRgb(g, program.skyBottom, c.skyBottom);
  g.Uniform1f(program.topElevation, topElevation(c));
}

// Builds the cache key of a label texture from the text, the pixel sizes and the colours. For
// example "Go" at 40 pixels with an outline of 2 and no mipmaps starts with "Go", the separator
// byte and "40,2s". The separator keeps digits at the end of the text from running into the size.
std::string labelKey(const std::string& text, const engine::FontAsset* f, int px, int outline,
                     bool mip, const Color& backing) {
  std::string k = text;
  k += '\x1f';
  k += std::to_string(px);
  k += ',';
  k += std::to_string(outline);
  k += mip ? "m" : "s";
  // Colours are added as 8-bit values, so two that round to the same bytes give the same key.
  if (f) {
    const frontend::Rgba8 a = frontend::toRgba8(f->fill), b = frontend::toRgba8(f->outline);
    const unsigned char bytes[8] = {a.r, a.g, a.b, a.a, b.r, b.g, b.b, b.a};
    k.append(reinterpret_cast<const char*>(bytes), 8);
  }
  // A fully transparent backing adds nothing to the key, in line with labelTexture, which draws no
  // bubble for it.
  if (backing.a > 0.0f) {
    const frontend::Rgba8 c = frontend::toRgba8(backing);
    const unsigned char bytes[5] = {'b', c.r, c.g, c.b, c.a};
    k.append(reinterpret_cast<const char*>(bytes), 5);
  }
  return k;
}

}  // namespace

// Works from the entry alone, through the GL table saved in it. Entries for blank text have no
// texture and are skipped, and zeroing the name makes a second call harmless.
void Renderer::freeLabel(LabelTexture& t, void*) {
  if (t.texture && t.gl) t.gl->DeleteTextures(1, &t.texture);
  t.texture = 0;
}

Renderer::Renderer() = default;

// Deletes GL objects unless shutdown has already run, so the context and the GlApi given to init
// must still exist at that point.
Renderer::~Renderer() {
  shutdown();
}

// The counting twins of the programs: the same vertex stage, and a fragment stage that adds one
// to the red channel of the (additively blended) target before doing anything else, so every
// fragment that reaches the shader counts, one that the real shader discards too.
struct Renderer::CountPrograms {
  SkyProgram sky;
  BoxProgram box;
  ShadowProgram shadow;
  SphereProgram sphere;
  ParticleProgram particle;
  TexturedProgram textured;
  ShapeProgram shape;
};

namespace {

// Inserts the counting lines right after the opening of main, whose text must match exactly;
// otherwise the result is empty and buildEach reports a failure. The shader must also name its
// output oColor. The early return skips the discards in the original body, and 1/255 is one step
// of an 8-bit channel, so three overlapping fragments leave a red value of 3.
std::string countingFragmentShader(const char* fs) {
  std::string text = fs;
  const std::string entry = "void main() {";
  const size_t at = text.find(entry);
  if (at == std::string::npos) return {};
  text.insert(at + entry.size(), "\n  oColor = vec4(1.0 / 255.0, 0.0, 0.0, 0.0);\n  return;");
  return text;
}

// Builds each program from its shaders (the fragment stage through `fragment`), or names the
// first that fails in `error`.
template <class Fragment, class... P>
bool buildEach(const GlApi& gl, std::string& error, Fragment&& fragment, P&&... programs) {
  auto build = [&](auto& entry) {
    auto& [program, vs, fs, name] = entry;
    std::string log;
    const std::string body = fragment(fs);
    // An empty body counts as a failed build without asking the compiler, and then the log in the
    // message is empty too.
    program.id = body.empty() ? 0 : buildProgram(gl, vs, body.c_str(), log);
    if (!program.id) {
      error = std::string("the ") + name + " shader does not build: " + log;
      // One line: the driver's log may hold several.
      while (!error.empty() && (error.back() == '\n' || error.back() == '\0')) error.pop_back();
      for (char& ch : error)
        if (ch == '\n' || ch == '\r') ch = ' ';
      return false;
    }
    // Uniform locations belong to one linked program, so they are looked up again after each
    // build.
    locate(gl, program);
    return true;
  };
  // The fold runs in argument order and stops at the first failure. Programs built before it keep
  // their ids, and freeing them is left to the caller's side.
  return (build(programs) && ...);
}

// One entry for buildEach. It holds the program by reference, so the id and locations land in the
// caller's own struct. buildEach unpacks the fields by position, so their order matters.
template <class P>
struct ProgramSource {
  P& program;
  const char* vs;
  const char* fs;
  const char* name;
};
// Lets ProgramSource{...} deduce P from its first argument, which C++17 does not do for an
// aggregate without such a guide.
template <class P>
ProgramSource(P&, const char*, const char*, const char*) -> ProgramSource<P>;

}  // namespace

// Builds the programs for normal drawing, with the fragment shaders passed through unchanged.
// After a failure the ones already built stay in the members until shutdown deletes them.
bool Renderer::buildPrograms(std::string& error) {
  using namespace shaders;
  return buildEach(
      *gl_, error, [](const char* fs) { return std::string(fs); },
      ProgramSource{sky_, kSkyVs, kSkyFs, "sky"}, ProgramSource{box_, kBoxVs, kBoxFs, "box"},
      ProgramSource{shadow_, kShadowVs, kShadowFs, "shadow"},
      ProgramSource{sphere_, kSphereVs, kSphereFs, "sphere"},
      ProgramSource{particle_, kParticleVs, kParticleFs, "particle"},
      ProgramSource{textured_, kTexturedVs, kTexturedFs, "textured"},
      ProgramSource{shape_, kShapeVs, kShapeFs, "shape"});
}

// Builds the counting set on the first request and keeps it for later ones. countPrograms_ is set
// only once the whole set has been built, so a non-null pointer means a complete set.
bool Renderer::buildCountPrograms(std::string& error) {
  if (countPrograms_) return true;
  auto c = std::make_unique<CountPrograms>();
  using namespace shaders;
  if (!buildEach(*gl_, error, countingFragmentShader,
                 ProgramSource{c->sky, kSkyVs, kSkyFs, "counting sky"},
                 ProgramSource{c->box, kBoxVs, kBoxFs, "counting box"},
                 ProgramSource{c->shadow, kShadowVs, kShadowFs, "counting shadow"},
                 ProgramSource{c->sphere, kSphereVs, kSphereFs, "counting sphere"},
                 ProgramSource{c->particle, kParticleVs, kParticleFs, "counting particle"},
                 ProgramSource{c->textured, kTexturedVs, kTexturedFs, "counting textured"},
                 ProgramSource{c->shape, kShapeVs, kShapeFs, "counting shape"})) {
    // The unique_ptr frees only the struct, not the GL programs named in it, so those built before
    // the failure are deleted by hand.
    for (GLuint id : {c->sky.id, c->box.id, c->shadow.id, c->sphere.id, c->particle.id,
                      c->textured.id, c->shape.id})
      if (id) gl_->DeleteProgram(id);
    return false;
  }
  countPrograms_ = std::move(c);
  return true;
}

// Exchanges the normal and counting programs, ids and uniform locations together, so the draw
// methods need no separate path to use either set. Calling it twice restores the first state, and
// each call needs countPrograms_ to be set.
void Renderer::swapCountPrograms() {
  CountPrograms& c = *countPrograms_;
  std::swap(sky_, c.sky);
  std::swap(box_, c.box);
  std::swap(shadow_, c.shadow);
  std::swap(sphere_, c.sphere);
  std::swap(particle_, c.particle);
  std::swap(textured_, c.textured);
  std::swap(shape_, c.shape);
}

// Needs a current GL context. It keeps pointers to gl and text, so both must outlive the
// renderer's use of them. ready_ is set only at the end, and the draw methods do nothing without
// it. After a failure gl_ stays set, so shutdown can still delete whatever was made.
bool Renderer::init(const GlApi& gl, TextRasterizer& text, std::string& error) {
  gl_ = &gl;
  text_ = &text;
  if (!buildPrograms(error)) return false;
  const GlApi& g = gl;

  g.GenBuffers(1, &quadVbo_);
  g.BindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  g.BufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
  g.GenBuffers(1, &cubeVbo_);
  g.BindBuffer(GL_ARRAY_BUFFER, cubeVbo_);
  static const std::array<float, 36 * 6> cube = makeCube();
  g.BufferData(GL_ARRAY_BUFFER, sizeof(cube), cube.data(), GL_STATIC_DRAW);
  // These buffers get only their names here; upload gives them storage when there is something to
  // draw.
  GLuint* instanceBuffers[] = {&sphereVbo_, &boxVbo_, &shadowVbo_, &particleVbo_, &highlightVbo_};
  for (GLuint* b : instanceBuffers) g.GenBuffers(1, b);

  // The sky's triangle reads no vertex attributes, but a core profile still requires a bound
  // vertex array for the draw.
  g.GenVertexArrays(1, &skyVao_);

  g.GenVertexArrays(1, &boxVao_);
  g.BindVertexArray(boxVao_);
  g.BindBuffer(GL_ARRAY_BUFFER, cubeVbo_);
  // Each cube vertex takes 24 bytes: three floats of position, then three of normal starting at
  // byte 12.
  attrib(g, 0, 3, GL_FLOAT, false, 24, 0, 0);
  attrib(g, 1, 3, GL_FLOAT, false, 24, 12, 0);
  g.BindBuffer(GL_ARRAY_BUFFER, boxVbo_);
  // From here on the attributes come from the instance buffer and advance once per box. The
  // numbers must match the locations in the box shader.
  attrib(g, 2, 3, GL_FLOAT, false, sizeof(frontend::BoxInstance),
         offsetof(frontend::BoxInstance, centre), 1);
  attrib(g, 3, 3, GL_FLOAT, false, sizeof(frontend::BoxInstance),
         offsetof(frontend::BoxInstance, axisX), 1);
  attrib(g, 4, 3, GL_FLOAT, false, sizeof(frontend::BoxInstance),
         offsetof(frontend::BoxInstance, axisY), 1);
  attrib(g, 5, 3, GL_FLOAT, false, sizeof(frontend::BoxInstance),
         offsetof(frontend::BoxInstance, axisZ), 1);
  // Normalised bytes reach the shader as 0 to 1, so 255 becomes 1.0.
  attrib(g, 6, 4, GL_UNSIGNED_BYTE, true, sizeof(frontend::BoxInstance),
         offsetof(frontend::BoxInstance, color), 1);

  g.GenVertexArrays(1, &shadowVao_);
  g.BindVertexArray(shadowVao_);
  g.BindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  attrib(g, 0, 2, GL_FLOAT, false, 8, 0, 0);
  g.BindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
  // Reads the first four floats of the instance from offset 0, so the order of fields in
  // ShadowInstance is part of this layout.
  attrib(g, 1, 4, GL_FLOAT, false, sizeof(frontend::ShadowInstance), 0, 1);
  attrib(g, 2, 1, GL_FLOAT, false, sizeof(frontend::ShadowInstance),
         offsetof(frontend::ShadowInstance, alpha), 1);
  // Takes four floats in a row starting at minX, so the three fields after it must stay next to
  // it.
  attrib(g, 3, 4, GL_FLOAT, false, sizeof(frontend::ShadowInstance),
         offsetof(frontend::ShadowInstance, minX), 1);

  g.GenVertexArrays(1, &sphereVao_);
  g.BindVertexArray(sphereVao_);
  g.BindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  attrib(g, 0, 2, GL_FLOAT, false, 8, 0, 0);
  g.BindBuffer(GL_ARRAY_BUFFER, sphereVbo_);
  attrib(g, 1, 4, GL_FLOAT, false, sizeof(frontend::SphereInstance), 0, 1);
  attrib(g, 2, 4, GL_UNSIGNED_BYTE, true, sizeof(frontend::SphereInstance),
         offsetof(frontend::SphereInstance, color), 1);
  // The same layout as the sphere array, but a vertex array remembers the buffer each attribute
  // was set up with, so drawing from highlightVbo_ needs one of its own.
  g.GenVertexArrays(1, &highlightVao_);
  g.BindVertexArray(highlightVao_);
  g.BindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  attrib(g, 0, 2, GL_FLOAT, false, 8, 0, 0);
  g.BindBuffer(GL_ARRAY_BUFFER, highlightVbo_);
  attrib(g, 1, 4, GL_FLOAT, false, sizeof(frontend::SphereInstance), 0, 1);
  attrib(g, 2, 4, GL_UNSIGNED_BYTE, true, sizeof(frontend::SphereInstance),
         offsetof(frontend::SphereInstance, color), 1);

  g.GenVertexArrays(1, &particleVao_);
  g.BindVertexArray(particleVao_);
  g.BindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  attrib(g, 0, 2, GL_FLOAT, false, 8, 0, 0);
  g.BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  attrib(g, 1, 3, GL_FLOAT, false, sizeof(frontend::ParticleInstance), 0, 1);
  attrib(g, 2, 4, GL_FLOAT, false, sizeof(frontend::ParticleInstance),
         offsetof(frontend::ParticleInstance, size), 1);
  attrib(g, 3, 4, GL_UNSIGNED_BYTE, true, sizeof(frontend::ParticleInstance),
         offsetof(frontend::ParticleInstance, color), 1);

  // Holds only the quad corners: labels are drawn one at a time and get their placement from
  // uniforms.
  g.GenVertexArrays(1, &quadVao_);
  g.BindVertexArray(quadVao_);
  g.BindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  attrib(g, 0, 2, GL_FLOAT, false, 8, 0, 0);

  // Unbinding keeps later buffer and attribute calls elsewhere from changing these arrays by
  // accident.
  g.BindVertexArray(0);
  g.BindBuffer(GL_ARRAY_BUFFER, 0);
  // GL holds an error until it is read, so one check at the end covers all the setup calls above.
  if (const GLenum e = g.GetError(); e != GL_NO_ERROR) {
    error = "GL error " + std::to_string(e) + " while setting up the renderer";
    return false;
  }
  ready_ = true;
  return true;
}

// Deletes the GL objects and returns to the state before init, so a second call returns at once.
// The context must still be current. The label cache is emptied first, while the GL functions are
// at hand.
void Renderer::shutdown() {
  if (!gl_) return;
  labels_.clear();
  const GlApi& g = *gl_;
  for (GLuint* id :
       {&sky_.id, &box_.id, &shadow_.id, &sphere_.id, &particle_.id, &textured_.id, &shape_.id}) {
    if (*id) g.DeleteProgram(*id);
    *id = 0;
  }
  if (countPrograms_) {
    CountPrograms& c = *countPrograms_;
    for (GLuint id :
         {c.sky.id, c.box.id, c.shadow.id, c.sphere.id, c.particle.id, c.textured.id, c.shape.id})
      if (id) g.DeleteProgram(id);
    countPrograms_.reset();
  }
  GLuint buffers[] = {quadVbo_,   cubeVbo_,     sphereVbo_,   boxVbo_,
                      shadowVbo_, particleVbo_, highlightVbo_};
  // GL ignores the name 0 when deleting, so this also works after an init that failed before
  // making the buffers.
  g.DeleteBuffers(7, buffers);
  GLuint vaos[] = {skyVao_, boxVao_, shadowVao_, sphereVao_, particleVao_, quadVao_, highlightVao_};
  g.DeleteVertexArrays(7, vaos);
  quadVbo_ = cubeVbo_ = sphereVbo_ = boxVbo_ = shadowVbo_ = particleVbo_ = highlightVbo_ = 0;
  skyVao_ = boxVao_ = shadowVao_ = sphereVao_ = particleVao_ = quadVao_ = highlightVao_ = 0;
  // The storage is gone with the buffers, so the remembered sizes start again from zero for a
  // later init.
  sphereCap_ = boxCap_ = shadowCap_ = particleCap_ = highlightCap_ = 0;
  ready_ = false;
  gl_ = nullptr;
}

// Puts one batch of instances into a buffer. The capacity must be the one that belongs to that
// buffer, since it is the only record of its size.
void Renderer::upload(GLuint buffer, const void* data, std::size_t bytes, std::size_t& capacity) {
  const GlApi& g = *gl_;
  g.BindBuffer(GL_ARRAY_BUFFER, buffer);
  // Growing by at least half avoids a new size for every small increase: from 1000 bytes, a need
  // of 1200 gives 1500, and a need of 2000 gives 2000. The capacity does not shrink until
  // shutdown.
  if (bytes > capacity) capacity = std::max(bytes, capacity * 3 / 2);
  // Fresh storage every frame (grown when too small) orphans the old, so the driver need not
  // wait for last frame's draws.
  g.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  if (bytes) g.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Relies on drawPasses to set the depth state and to run it after the opaque passes.
void Renderer::drawSky(const frontend::FrameScene& s) {
  const GlApi& g = *gl_;
  const frontend::CameraView& c = s.camera;
  g.UseProgram(sky_.id);
  // View-space directions to world: the transpose of the view's rotation.
  frontend::Mat4 inv;
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) inv.at(r, k) = c.view.at(k, r);
  g.UniformMatrix4fv(sky_.invViewRot, 1, GL_FALSE, inv.m);
  const float tanY = std::tan(c.fieldOfViewDegrees * 0.5f * 0.0174532925f);
  // Half the view's extent at distance 1. For 540x960 and a field of view of 60 degrees, that is
  // about 0.325 across and 0.577 up.
  g.Uniform2f(sky_.tanHalf, tanY * static_cast<float>(s.width) / static_cast<float>(s.height),
              tanY);
  uniformSky(g, sky_, c);
  uniformVec3(g, sky_.sunGlow, normalized(kSunGlow));
  g.BindVertexArray(skyVao_);
  g.DrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
}

// Draws all boxes in one instanced call. Nothing is uploaded for an empty list, and the culling
// set up by drawPasses is expected to be on.
void Renderer::drawBoxes(const frontend::FrameScene& s) {
  if (s.boxes.empty()) return;
  const GlApi& g = *gl_;
  upload(boxVbo_, s.boxes.data(), s.boxes.size() * sizeof(frontend::BoxInstance), boxCap_);
  g.UseProgram(box_.id);
  const frontend::CameraView& c = s.camera;
  g.UniformMatrix4fv(box_.viewProj, 1, GL_FALSE, c.viewProjection.m);
  uniformVec3(g, box_.camPos, c.position);
  uniformFog(g, box_.fog, c);
  uniformSky(g, box_, c);
  uniformVec3(g, box_.sunGlow, normalized(kSunGlow));
  // The lower bound keeps the haze depth above zero even when the scene gives none.
  g.Uniform2f(box_.haze, c.hazeHeight, std::max(c.hazeDepth, 1e-3f));
  const Vec3 sun = normalized(kSunDir);
  g.Uniform3f(box_.sun, sun.x, sun.y, sun.z);
  g.BindVertexArray(boxVao_);
  // 36 cube vertices, repeated once per box; the instance attributes move on to the next box each
  // time.
  g.DrawArraysInstanced(GL_TRIANGLES, 0, 36, static_cast<GLsizei>(s.boxes.size()));
  ++stats_.drawCalls;
}

// Draws all shadows as instanced quads. Blending, the depth mask and the polygon offset come from
// drawPasses, not from here.
void Renderer::drawShadows(const frontend::FrameScene& s) {
  if (s.shadows.empty()) return;
  const GlApi& g = *gl_;
  upload(shadowVbo_, s.shadows.data(), s.shadows.size() * sizeof(frontend::ShadowInstance),
         shadowCap_);
  g.UseProgram(shadow_.id);
  const frontend::CameraView& c = s.camera;
  g.UniformMatrix4fv(shadow_.viewProj, 1, GL_FALSE, c.viewProjection.m);
  uniformVec3(g, shadow_.camPos, c.position);
  uniformFog(g, shadow_.fog, c);
  g.BindVertexArray(shadowVao_);
  g.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(s.shadows.size()));
  ++stats_.drawCalls;
}

// Draws count balls starting at index first, either the whole list at once or, when counting, a
// single ball. The highlighted flag picks the buffer, the vertex array and the pull and outline
// uniforms, and these must agree with each other.
void Renderer::drawSphereInstances(const frontend::FrameScene& s,
                                   const std::vector<frontend::SphereInstance>& balls,
                                   std::size_t first, std::size_t count, bool highlighted) {
  const GlApi& g = *gl_;
  if (highlighted)
    upload(highlightVbo_, balls.data() + first, count * sizeof(frontend::SphereInstance),
           highlightCap_);
  else
    upload(sphereVbo_, balls.data() + first, count * sizeof(frontend::SphereInstance), sphereCap_);
  g.UseProgram(sphere_.id);
  const frontend::CameraView& c = s.camera;
  g.UniformMatrix4fv(sphere_.view, 1, GL_FALSE, c.view.m);
  g.UniformMatrix4fv(sphere_.proj, 1, GL_FALSE, c.projection.m);
  uniformFog(g, sphere_.fog, c);
  uniformSky(g, sphere_, c);
  const frontend::Mat4& v = s.camera.view;
  // Applies only the rotation part of the view matrix, since directions must not pick up the
  // camera's position. The light, the glow and the up axis go to the sphere shader in view space.
  auto toView = [&](Vec3 d) {
    return normalized({v.at(0, 0) * d.x + v.at(0, 1) * d.y + v.at(0, 2) * d.z,
                       v.at(1, 0) * d.x + v.at(1, 1) * d.y + v.at(1, 2) * d.z,
                       v.at(2, 0) * d.x + v.at(2, 1) * d.y + v.at(2, 2) * d.z});
  };
  const Vec3 sun = toView(normalized(kSunDir));
  const Vec3 up = toView(Vec3::up());
  uniformVec3(g, sphere_.sunGlow, toView(normalized(kSunGlow)));
  g.Uniform3f(sphere_.sun, sun.x, sun.y, sun.z);
  g.Uniform1f(sphere_.nearPlane, s.camera.nearPlane);
  g.Uniform3f(sphere_.up, up.x, up.y, up.z);
  // The crowd's front ball runs in the leader's place: the highlighted ball is drawn again over
  // whatever stands less than this in front of it.
  constexpr float kHighlightPull = 1.5f;
  g.Uniform1f(sphere_.pull, highlighted ? kHighlightPull : 0.0f);
  g.Uniform1f(sphere_.outline, highlighted ? 1.0f : 0.0f);
  g.BindVertexArray(highlighted ? highlightVao_ : sphereVao_);
  g.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
  ++stats_.drawCalls;
}

// Draws the crowd, then the highlighted balls over it. Normally each list takes one draw call;
// while counting, each ball takes two.
void Renderer::drawSpheres(const frontend::FrameScene& s) {
  if (s.spheres.empty()) return;
  if (!counts_) {
    drawSphereInstances(s, s.spheres, 0, s.spheres.size(), false);
    if (!s.highlighted.empty())
      drawSphereInstances(s, s.highlighted, 0, s.highlighted.size(), true);
    return;
  }
  // Counting: each ball is counted (its whole quad, depth unwritten), then drawn by the real
  // program into the depth buffer alone, so the next ball meets the depth the frame has there.
  const GlApi& g = *gl_;
  auto each = [&](const std::vector<frontend::SphereInstance>& balls, bool highlighted) {
    for (std::size_t i = 0; i < balls.size(); ++i) {
      // The counting shader covers the whole quad, so writing depth here would block fragments
      // outside the round ball.
      g.DepthMask(GL_FALSE);
      drawSphereInstances(s, balls, i, 1, highlighted);
      // countFragments has already swapped the counting programs in, so this swap brings the
      // normal ones back for the depth draw, and the swap at the end of the loop body undoes it.
      // The colour mask keeps that second draw out of the counts.
      swapCountPrograms();
      g.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      g.DepthMask(GL_TRUE);
      drawSphereInstances(s, balls, i, 1, highlighted);
      g.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      swapCountPrograms();
    }
  };
  each(s.spheres, false);
  each(s.highlighted, true);
}

// Draws one list of particles, either in the world or in screen pixels. Both lists go through the
// same buffer in one frame; this works because GL runs commands in order, so the first draw keeps
// its data when the second upload replaces the storage.
void Renderer::drawParticles(const frontend::FrameScene& s,
                             const std::vector<frontend::ParticleInstance>& parts,
                             bool screenSpace) {
  if (parts.empty()) return;
  const GlApi& g = *gl_;
  upload(particleVbo_, parts.data(), parts.size() * sizeof(frontend::ParticleInstance),
         particleCap_);
  g.UseProgram(particle_.id);
  const frontend::CameraView& c = s.camera;
  g.UniformMatrix4fv(particle_.view, 1, GL_FALSE, c.view.m);
  // Screen particles are positioned in pixels of the scene's width and height, so the camera's
  // projection is replaced by an orthographic one.
  const frontend::Mat4 proj =
      screenSpace ? frontend::pixelOrtho(static_cast<float>(s.width), static_cast<float>(s.height))
                  : c.projection;
  g.UniformMatrix4fv(particle_.proj, 1, GL_FALSE, proj.m);
  uniformFog(g, particle_.fog, c);
  g.Uniform1i(particle_.mode, screenSpace ? 1 : 0);
  g.BindVertexArray(particleVao_);
  g.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(parts.size()));
  ++stats_.drawCalls;
  stats_.particles += parts.size();
}

// Returns the cached texture for a label, or rasterises and stores it on first use. Null means
// there is nothing to draw. The cache owns the result, so the pointer must not be kept beyond the
// entry's stay there.
const Renderer::LabelTexture* Renderer::labelTexture(const std::string& text,
                                                     const engine::FontAsset* font, int pixelSize,
                                                     int outlinePx, bool mipmaps,
                                                     const Color& backing) {
  const std::string key = labelKey(text, font, pixelSize, outlinePx, mipmaps, backing);
  // An entry without a texture is a remembered blank, so it gives null at once, without another
  // try at rasterising.
  if (LabelTexture* t = labels_.find(key)) return t->texture ? t : nullptr;
  TextRaster raster;
  const Color fill = font ? font->fill : Color{1, 1, 1, 1};
  const Color line = font ? font->outline : Color{0, 0, 0, 0};
  LabelTexture tex;
  tex.gl = gl_;
  // The outline is passed on only when the font has one; without a font the text is plain white.
  if (text_->render(text, pixelSize, font && font->outlineWidth > 0 ? outlinePx : 0, fill, line,
                    raster)) {
    if (backing.a > 0.0f) {
      frontend::BubbleImage b = frontend::onBubble(raster.rgba, raster.width, raster.height,
                                                   raster.capTop, raster.capHeight, backing);
      // The bubble image replaces the bare text, so the size and the top of the capitals are taken
      // from it, while capHeight stays that of the text.
      raster.width = b.width;
      raster.height = b.height;
      raster.rgba = std::move(b.rgba);
      raster.capTop = b.capTop;
    }
    const GlApi& g = *gl_;
    g.GenTextures(1, &tex.texture);
    g.BindTexture(GL_TEXTURE_2D, tex.texture);
    g.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    g.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, raster.width, raster.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, raster.rgba.data());
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
      g.GenerateMipmap(GL_TEXTURE_2D);
      g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
      // GL's default minifying filter expects mipmaps, and a texture with a single level would
      // count as incomplete under it, so the filter must be set here too.
      g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    tex.width = raster.width;
    tex.height = raster.height;
    tex.capTop = raster.capTop;
    tex.capHeight = raster.capHeight;
  }
  // Blank text is cached too (without a texture), so it is not rasterised every frame.
  LabelTexture& stored = labels_.insert(key, tex);
  return stored.texture ? &stored : nullptr;
}

// Draws the labels that stand in the world, in three steps: collect the boxes that screen text
// occupies, let placeWorldLabels choose positions around them, then draw one textured quad per
// placed label.
void Renderer::drawWorldLabels(const frontend::FrameScene& s, const engine::Ui& ui) {
  placedLabels_.clear();
  if (s.worldLabels.empty()) return;
  const GlApi& g = *gl_;
  // World labels are rasterised once at a generous size and mipmapped for distance.
  constexpr int kRasterPx = 112;
  const frontend::CameraView& c = s.camera;

  // The game's own text on the screen (level, score, hints) keeps its place too.
  reservedBoxes_.clear();
  for (const frontend::ScreenDraw& d : s.screen) {
    // Only plain text reserves space; elements with an image and those from the result screen's
    // order upwards are passed over.
    if (!d.label || !d.element->image.empty() || d.order >= kResultScreenOrder) continue;
    // The box of the text itself, as drawScreen lays it out, not of its (wider) element.
    const engine::ScreenRect r = ui.rectOf(*d.element, s.width, s.height);
    const float scale = ui.scaleFor(s.width, s.height);
    const engine::TextLabel& l = *d.label;
    // The label's size is scaled to the screen and kept at 4 pixels or more: a size of 36 at scale
    // 1.5 gives 54.
    const int px = std::max(4, static_cast<int>(std::lround(l.size * scale)));
    const int outline =
        l.font ? std::max(1, static_cast<int>(std::lround(l.font->outlineWidth * scale))) : 0;
    const LabelTexture* tex = labelTexture(l.text, l.font, px, outline, false);
    if (!tex) continue;
    // The box is no wider than the element. Its height follows the capitals plus the outline with
    // a fifth added: a capHeight of 40 and an outline of 2 give (20 + 2) * 1.2 = 26.4 above and
    // below the centre.
    const float hw = std::min(static_cast<float>(tex->width), r.size.x) * 0.5f;
    const float hh = (tex->capHeight * 0.5f + static_cast<float>(outline)) * 1.2f;
    reservedBoxes_.push_back({r.centre.x - hw, r.centre.y - hh, r.centre.x + hw, r.centre.y + hh});
  }
  // Measured last, so no texture fetched for the drawing below is pushed out of the cache by
  // another fetched after it.
  labelTextures_.assign(s.worldLabels.size(), nullptr);
  // Fetches the texture of world label i and reports its size to the layout. The texture is kept
  // under the same index, so the drawing loop can find it through pl.index. Blank text returns
  // false and leaves a null there, which the loop does not test for, so only labels measured with
  // success may be placed.
  auto measure = [&](std::size_t i, frontend::LabelMetrics& m) {
    const engine::TextLabel& l = *s.worldLabels[i].label;
    // The outline grows with the raster size: a width of 3 gives 3 * 112 / 36 = 9.33, rounded to
    // 9.
    const int outline =
        l.font ? static_cast<int>(std::lround(l.font->outlineWidth * kRasterPx / 36.0f)) : 0;
    const LabelTexture* t = labelTexture(l.text, l.font, kRasterPx, outline, true, l.backing);
    if (!t) return false;
    labelTextures_[i] = t;
    m = {static_cast<float>(t->width), static_cast<float>(t->height), t->capTop, t->capHeight};
    return true;
  };
  frontend::placeWorldLabels(s, measure, reservedBoxes_, placedLabels_);

  g.UseProgram(textured_.id);
  g.UniformMatrix4fv(textured_.viewProj, 1, GL_FALSE, c.viewProjection.m);
  uniformVec3(g, textured_.camPos, c.position);
  uniformFog(g, textured_.fog, c);
  uniformSky(g, textured_, c);
  uniformVec3(g, textured_.sunGlow, normalized(kSunGlow));
  g.Uniform1i(textured_.mode, 0);
  g.Uniform2f(textured_.labelFade, 45.0f, 75.0f);
  g.Uniform1i(textured_.tex, 0);
  g.ActiveTexture(GL_TEXTURE0);
  g.BindVertexArray(quadVao_);
  // This pass writes no depth, so the drawing order alone puts nearer labels over farther ones.
  for (const frontend::PlacedLabel& pl : placedLabels_) {  // far to near
    g.Uniform4f(textured_.tint, 1, 1, 1, pl.alpha);
    g.Uniform3f(textured_.origin, pl.origin.x, pl.origin.y, pl.origin.z);
    g.Uniform3f(textured_.right, pl.right.x, pl.right.y, pl.right.z);
    g.Uniform3f(textured_.upAxis, pl.up.x, pl.up.y, pl.up.z);
    g.BindTexture(GL_TEXTURE_2D, labelTextures_[pl.index]->texture);
    g.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats_.drawCalls;
    ++stats_.labels;
  }
}

// While counting, a request to turn blending off is ignored, so opaque passes add to the red
// channel as well.
void Renderer::setBlend(bool on) const {
  // Counts add up in every pass.
  if (on || counts_)
    gl_->Enable(GL_BLEND);
  else
    gl_->Disable(GL_BLEND);
}

// Ends a pass when counting and returns at once in normal drawing. It reads the target back, adds
// up the red channel into the field that the member pointer names, and clears the colour for the
// next pass. Pixels with counts 3, 0 and 2 add 5.
void Renderer::endPass(double FragmentCounts::*into) {
  if (!counts_) return;
  const GlApi& g = *gl_;
  GLint vp[4] = {0, 0, 0, 0};
  g.GetIntegerv(GL_VIEWPORT, vp);
  countPixels_.resize(static_cast<std::size_t>(vp[2]) * static_cast<std::size_t>(vp[3]) * 4);
  g.PixelStorei(GL_PACK_ALIGNMENT, 4);
  g.ReadPixels(vp[0], vp[1], vp[2], vp[3], GL_RGBA, GL_UNSIGNED_BYTE, countPixels_.data());
  double sum = 0, saturated = 0;
  for (std::size_t i = 0; i < countPixels_.size(); i += 4) {
    sum += countPixels_[i];
    // An 8-bit channel stops at 255, so a pixel at that value may have had more fragments. The
    // number of such pixels tells how far the sum can be trusted as exact.
    saturated += countPixels_[i] == 255 ? 1 : 0;
  }
  counts_->*into += sum;
  counts_->saturatedPixels += saturated;
  // Only the colour is cleared. The depth stays, so the next pass is tested against the same
  // surfaces as in a normal frame.
  g.ClearColor(0, 0, 0, 0);
  g.Clear(GL_COLOR_BUFFER_BIT);
}

void Renderer::draw(const frontend::FrameScene& s, const engine::Ui& ui, double realSeconds) {
  drawPasses(s, ui, realSeconds, kAllPasses);
}

// An empty Ui and a time of zero are enough, because neither the sky nor the box pass uses them.
void Renderer::drawSkyAndTrack(const frontend::FrameScene& s) {
  drawPasses(s, engine::Ui{}, 0.0, kSkyPass | kBoxPass);
}

// Runs a whole frame with the counting programs and returns the fragments per pass. The target
// ends up cleared rather than holding a picture, so a frame to be shown must be drawn afterwards.
// If the renderer is not ready or the programs do not build, the counts come back as they were
// initialised, without a message.
Renderer::FragmentCounts Renderer::countFragments(const frontend::FrameScene& s,
                                                  const engine::Ui& ui, double realSeconds) {
  FragmentCounts counts;
  std::string error;
  if (!ready_ || !buildCountPrograms(error)) return counts;
  counts.pixels = static_cast<double>(s.width) * static_cast<double>(s.height);
  // A non-null counts_ switches the clear colour, the blending, the ball drawing and endPass to
  // counting. It must be reset before returning, because it points to a local variable.
  counts_ = &counts;
  swapCountPrograms();
  drawPasses(s, ui, realSeconds, kAllPasses);
  swapCountPrograms();
  counts_ = nullptr;
  return counts;
}

// Draws the passes named in the bit mask, in a fixed order: boxes, shadows, balls, sky, world
// particles, labels, then the screen. Opaque surfaces write the depth that later passes test
// against. Any pass may be left out, so each sets the blend and depth state it needs instead of
// relying on the one before.
void Renderer::drawPasses(const frontend::FrameScene& s, const engine::Ui& ui, double realSeconds,
                          unsigned passes) {
  if (!ready_) return;
  const GlApi& g = *gl_;
  stats_ = Stats{};
  placedLabels_.clear();
  stats_.spheres = s.spheres.size();
  stats_.boxes = s.boxes.size();
  stats_.shadows = s.shadows.size();
  stats_.screenItems = 0;

  g.Viewport(0, 0, s.width, s.height);
  // Clearing obeys the depth and colour masks, so both must be open before the Clear below.
  g.DepthMask(GL_TRUE);
  g.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const Color bg = s.camera.found ? s.camera.skyBottom : Color{0.85f, 0.92f, 1.0f, 1.0f};
  if (counts_)
    g.ClearColor(0, 0, 0, 0);
  else
    g.ClearColor(bg.r, bg.g, bg.b, 1.0f);
  g.ClearDepthf(1.0f);
  g.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  g.Disable(GL_CULL_FACE);
  setBlend(false);
  if (counts_)
    g.BlendFunc(GL_ONE, GL_ONE);
  else
    g.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // every blended pass is premultiplied

  // Effects are expanded once, ahead of drawing, since one call fills both lists while the world
  // and screen particles are drawn at different points of the frame.
  worldParticles_.clear();
  screenParticles_.clear();
  if (passes & kParticlePass)
    for (const frontend::EffectDraw& e : s.effects)
      frontend::emitParticles(e, s.width, s.height, worldParticles_, screenParticles_);

  // Without a camera no world pass runs, and the frame is the clear colour with the screen pass on
  // top.
  if (s.camera.found) {
    g.Enable(GL_DEPTH_TEST);
    // Equality must pass: the depth buffer is cleared to 1, and the sky lies at exactly that
    // depth.
    g.DepthFunc(GL_LEQUAL);
    g.DepthMask(GL_TRUE);
    if (passes & kBoxPass) {
      // Only the faces that look at the camera: a box's far side is always behind its near one.
      // The cube's faces wind counter-clockwise seen from outside in the world, whose forward is
      // +z; the view turns forward into GL's -z, a mirror, so on the screen they wind clockwise.
      g.Enable(GL_CULL_FACE);
      g.CullFace(GL_BACK);
      g.FrontFace(GL_CW);
      drawBoxes(s);
      // Culling applies to the boxes alone; the quads drawn later must show whichever way they
      // wind.
      g.Disable(GL_CULL_FACE);
      endPass(&FragmentCounts::boxes);
    }

    if (passes & kShadowPass) {
      setBlend(true);
      // Shadows are tested against the boxes but write no depth, so overlapping ones do not cut
      // each other off. The negative offset pulls them slightly towards the viewer, so they are
      // not lost in the surface they lie on.
      g.DepthMask(GL_FALSE);
      g.Enable(GL_POLYGON_OFFSET_FILL);
      g.PolygonOffset(-1.0f, -2.0f);
      drawShadows(s);
      g.Disable(GL_POLYGON_OFFSET_FILL);
      endPass(&FragmentCounts::shadows);
    }

    if (passes & kSpherePass) {
      setBlend(false);
      // The shadow pass turned depth writes off; balls need them so that they hide one another and
      // the sky behind them.
      g.DepthMask(GL_TRUE);
      drawSpheres(s);
      endPass(&FragmentCounts::spheres);
    }

    // After everything opaque, on the far plane: the sky is shaded only where it shows. What is
    // blended over it (particles, labels) comes after.
    if (passes & kSkyPass) {
      setBlend(false);
      g.DepthMask(GL_FALSE);
      drawSky(s);
      endPass(&FragmentCounts::sky);
    }

    setBlend(true);
    g.DepthMask(GL_FALSE);
    if (passes & kParticlePass) {
      drawParticles(s, worldParticles_, false);
      endPass(&FragmentCounts::particles);
    }
    if (passes & kLabelPass) {
      drawWorldLabels(s, ui);
      endPass(&FragmentCounts::labels);
    }
  }

  // The screen pass ignores the world's depth and stacks purely in drawing order, with screen
  // particles on top.
  g.Disable(GL_DEPTH_TEST);
  g.DepthMask(GL_FALSE);
  setBlend(true);
  if (passes & kScreenPass) {
    drawScreen(s, ui, realSeconds);
    drawParticles(s, screenParticles_, true);
    endPass(&FragmentCounts::screen);
  }

  // Leaves blending off and depth writes on, so GL code that runs afterwards does not inherit the
  // state of the screen pass.
  setBlend(false);
  g.DepthMask(GL_TRUE);
  g.BindVertexArray(0);
}

// Draws just the balls into the current target without clearing it, so they are tested against
// whatever depth is already there. stats_ is not reset either, and the draw calls add to the
// earlier ones.
void Renderer::drawSpheresOnly(const frontend::FrameScene& s) {
  if (!ready_) return;
  const GlApi& g = *gl_;
  g.Viewport(0, 0, s.width, s.height);
  g.Enable(GL_DEPTH_TEST);
  g.DepthFunc(GL_LEQUAL);
  g.DepthMask(GL_TRUE);
  g.Disable(GL_BLEND);
  drawSpheres(s);
  g.BindVertexArray(0);
}

}  // namespace crowdhop::sdl
