// The renderer's GL programs, one struct each: the program and the locations of the uniforms
// its shaders (shaders/<name>.vert.glsl and .frag.glsl) declare. Each struct names its uniforms
// once, in uniforms(), which locate() walks after linking.
#pragma once

#include "frontend/sdl/gl_api.hpp"

namespace crowdhop::sdl {

// Pairs each shader program's id with the locations of its uniforms. A struct's uniforms method
// hands its location fields, each with its GLSL name, to a callback, and locate supplies one that
// asks GL for the location and stores it. The id must hold a linked program before locate runs,
// and linking that program again calls for another locate. GL silently ignores a value set at
// location -1, the fields' initial value.
struct SkyProgram {
  GLuint id = 0;
  GLint invViewRot = -1, tanHalf = -1, skyTop = -1, skyBottom = -1, sunGlow = -1, topElevation = -1;
  // Fields are passed by reference so that the callback can write them. A field left out of this
  // walk would stay at -1, and setting its uniform would do nothing.
  template <class F>
  void uniforms(F&& f) {
    f(invViewRot, "uInvViewRot");
    f(tanHalf, "uTanHalf");
    f(skyTop, "uSkyTop");
    f(skyBottom, "uSkyBottom");
    f(sunGlow, "uSunGlow");
    f(topElevation, "uTopElevation");
  }
};

// Several names here also appear in SkyProgram, but locations and values belong to one program, so
// shared settings must be set on each program separately.
struct BoxProgram {
  GLuint id = 0;
  GLint viewProj = -1, camPos = -1, fog = -1, haze = -1, sun = -1, sunGlow = -1, skyTop = -1,
        skyBottom = -1, topElevation = -1;
  template <class F>
  void uniforms(F&& f) {
    f(viewProj, "uViewProj");
    f(camPos, "uCamPos");
    f(fog, "uFog");
    f(haze, "uHaze");
    f(sun, "uSun");
    f(sunGlow, "uSunGlow");
    f(skyTop, "uSkyTop");
    f(skyBottom, "uSkyBottom");
    f(topElevation, "uTopElevation");
  }
};

struct ShadowProgram {
  GLuint id = 0;
  GLint viewProj = -1, camPos = -1, fog = -1;
  template <class F>
  void uniforms(F&& f) {
    f(viewProj, "uViewProj");
    f(camPos, "uCamPos");
    f(fog, "uFog");
  }
};

// Takes the view and projection matrices apart, as uView and uProj, where BoxProgram takes a
// single uViewProj.
struct SphereProgram {
  GLuint id = 0;
  GLint view = -1, proj = -1, nearPlane = -1, pull = -1, sun = -1, up = -1, sunGlow = -1,
        skyTop = -1, skyBottom = -1, topElevation = -1, fog = -1, outline = -1;
  template <class F>
  void uniforms(F&& f) {
    f(view, "uView");
    f(proj, "uProj");
    // The one field here whose name differs from its uniform's: nearPlane goes with uNear.
    f(nearPlane, "uNear");
    f(pull, "uPull");
    f(sun, "uSun");
    f(up, "uUp");
    f(sunGlow, "uSunGlow");
    f(skyTop, "uSkyTop");
    f(skyBottom, "uSkyBottom");
    f(topElevation, "uTopElevation");
    f(fog, "uFog");
    f(outline, "uOutline");
  }
};

struct ParticleProgram {
  GLuint id = 0;
  GLint view = -1, proj = -1, mode = -1, fog = -1;
  template <class F>
  void uniforms(F&& f) {
    f(view, "uView");
    f(proj, "uProj");
    // Separate from the uMode of TexturedProgram; setting one leaves the other unchanged.
    f(mode, "uMode");
    f(fog, "uFog");
  }
};

struct TexturedProgram {
  GLuint id = 0;
  GLint viewProj = -1, origin = -1, right = -1, upAxis = -1, tex = -1, tint = -1, mode = -1,
        camPos = -1, fog = -1, labelFade = -1, sunGlow = -1, skyTop = -1, skyBottom = -1,
        topElevation = -1;
  template <class F>
  void uniforms(F&& f) {
    f(viewProj, "uViewProj");
    f(origin, "uOrigin");
    f(right, "uRight");
    f(upAxis, "uUpAxis");
    f(tex, "uTex");
    f(tint, "uTint");
    f(mode, "uMode");
    f(camPos, "uCamPos");
    f(fog, "uFog");
    f(labelFade, "uLabelFade");
    f(sunGlow, "uSunGlow");
    f(skyTop, "uSkyTop");
    f(skyBottom, "uSkyBottom");
    f(topElevation, "uTopElevation");
  }
};

struct ShapeProgram {
  GLuint id = 0;
  GLint viewProj = -1, rect = -1, pad = -1, color = -1, style = -1, radius = -1, scale = -1;
  template <class F>
  void uniforms(F&& f) {
    // These strings are matched only at run time: a misspelt one still compiles and links, and
    // just yields -1.
    f(viewProj, "uViewProj");
    f(rect, "uRect");
    f(pad, "uPad");
    f(color, "uColor");
    f(style, "uStyle");
    f(radius, "uRadius");
    f(scale, "uScale");
  }
};

// Finds the uniforms of a linked program by name (-1 for one the shaders do not use).
template <class P>
void locate(const GlApi& gl, P& p) {
  // The lambda writes through a reference into p itself and reads p.id at each lookup. With id
  // still 0, GL records an error and the locations come back as -1.
  p.uniforms(
      [&](GLint& location, const char* name) { location = gl.GetUniformLocation(p.id, name); });
}

}  // namespace crowdhop::sdl
