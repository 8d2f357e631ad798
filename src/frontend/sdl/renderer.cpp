// Shaders and draw passes of the renderer.
#include "frontend/sdl/renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/ui.hpp"
#include "frontend/sdl/label_layout.hpp"

namespace crowdhop::sdl {

using engine::Color;
using engine::Vec3;

namespace {

// ---------------------------------------------------------------------------------------------
// Shaders. Each body follows the #version header that GlApi::shaderHeader() puts in front.

// Light shared by every lit pass: from above, slightly left and from the camera's side.
constexpr Vec3 kSunDir{-0.38f, 0.84f, -0.39f};

const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vNdc = p * 2.0 - 1.0;
  gl_Position = vec4(vNdc, 0.0, 1.0);
}
)";

const char* kSkyFs = R"(
uniform mat4 uInvViewRot;
uniform vec2 uTanHalf;
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
uniform vec3 uSun;
uniform float uTopElevation;
in vec2 vNdc;
layout(location = 0) out vec4 oColor;
void main() {
  vec3 dv = normalize(vec3(vNdc.x * uTanHalf.x, vNdc.y * uTanHalf.y, -1.0));
  vec3 d = mat3(uInvViewRot) * dv;
  float e = d.y;
  // The camera looks down on the track, so often only the lowest sky shows: the gradient runs
  // from the horizon to the top of the screen, or higher up when the camera looks up.
  float t = smoothstep(-0.01, max(uTopElevation, 0.12), e);
  vec3 c = mix(uSkyBottom, uSkyTop, pow(t, 0.8));
  // Below the horizon the haze deepens a little towards the bottom of the screen.
  vec3 deep = mix(uSkyBottom, uSkyTop, 0.55) * 0.97;
  c = mix(c, deep, smoothstep(0.0, -0.75, e));
  // A brighter band just above the horizon, where the fog meets the sky.
  c = mix(c, mix(uSkyBottom, vec3(1.0), 0.35), exp(-abs(e) * 18.0) * 0.6);
  float s = max(dot(d, uSun), 0.0);
  c += vec3(1.0, 0.96, 0.85) * (pow(s, 200.0) * 0.35 + pow(s, 8.0) * 0.06);
  // Dither against banding in the long gradient.
  float n = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
  c += (n - 0.5) / 255.0;
  oColor = vec4(c, 1.0);
}
)";

const char* kBoxVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 iCentre;
layout(location = 3) in vec3 iAxisX;
layout(location = 4) in vec3 iAxisY;
layout(location = 5) in vec3 iAxisZ;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec3 vSize;
out vec4 vColor;
void main() {
  vec3 w = iCentre + iAxisX * aPos.x + iAxisY * aPos.y + iAxisZ * aPos.z;
  vec3 s = max(vec3(length(iAxisX), length(iAxisY), length(iAxisZ)), vec3(1e-5));
  vNormal = iAxisX * (aNormal.x / (s.x * s.x)) + iAxisY * (aNormal.y / (s.y * s.y)) +
            iAxisZ * (aNormal.z / (s.z * s.z));
  vWorld = w;
  vLocal = aPos;
  vSize = s;
  vColor = iColor;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

const char* kBoxFs = R"(
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uSun;
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec3 vSize;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
  vec3 n = normalize(vNormal);
  vec3 a = abs(vLocal);
  vec3 d = (0.5 - a) * vSize;
  // Distance to the nearest edge of the face this fragment is on, in world units.
  float e;
  if (a.x >= a.y && a.x >= a.z) e = min(d.y, d.z);
  else if (a.y >= a.z) e = min(d.x, d.z);
  else e = min(d.x, d.y);
  float bevel = 1.0 - smoothstep(0.0, 0.09, e);
  float up = n.y;
  float diff = max(dot(n, uSun), 0.0);
  float hemi = 0.5 + 0.5 * up;
  vec3 c = vColor.rgb * (0.50 + 0.22 * hemi + 0.42 * diff);
  if (up > 0.5) {
    // Tops: a light rim along the edges and a faint inner vignette give a soft toy look.
    c += bevel * 0.16;
    float inner = smoothstep(0.0, 1.6, e);
    c *= mix(0.96, 1.02, inner);
  } else {
    // Sides darken towards the bottom, like soft ambient occlusion.
    c *= mix(0.78, 1.0, clamp(vLocal.y + 0.5, 0.0, 1.0));
    c -= bevel * 0.04;
  }
  float dist = length(vWorld - uCamPos);
  float f = smoothstep(uFog.x, uFog.y, dist);
  oColor = vec4(mix(c, uFogColor, f), 1.0);
}
)";

const char* kShadowVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iShadow;
layout(location = 2) in float iAlpha;
layout(location = 3) in vec4 iBounds;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec3 vWorld;
flat out float vAlpha;
flat out vec4 vBounds;
void main() {
  vec3 w = vec3(iShadow.x + aCorner.x * iShadow.w, iShadow.y + 0.004, iShadow.z + aCorner.y * iShadow.w);
  vCorner = aCorner;
  vWorld = w;
  vAlpha = iAlpha;
  vBounds = iBounds;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

const char* kShadowFs = R"(
uniform vec3 uCamPos;
uniform vec2 uFog;
in vec2 vCorner;
in vec3 vWorld;
flat in float vAlpha;
flat in vec4 vBounds;
layout(location = 0) out vec4 oColor;
void main() {
  if (vWorld.x < vBounds.x || vWorld.x > vBounds.y || vWorld.z < vBounds.z || vWorld.z > vBounds.w)
    discard;
  float d = length(vCorner);
  float a = vAlpha * (1.0 - smoothstep(0.25, 1.0, d));
  a *= 1.0 - smoothstep(uFog.x, uFog.y, length(vWorld - uCamPos));
  oColor = vec4(vec3(0.12, 0.14, 0.30) * a, a);
}
)";

const char* kSphereVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iSphere;
layout(location = 2) in vec4 iColor;
uniform mat4 uView;
uniform mat4 uProj;
uniform float uNear;
uniform float uPull;
out vec3 vViewPos;
flat out vec4 vSphere;
flat out vec4 vColor;
void main() {
  vec3 c = (uView * vec4(iSphere.xyz, 1.0)).xyz;
  float r = iSphere.w;
  float d2 = dot(c, c);
  float d = sqrt(d2);
  vec3 w = c / max(d, 1e-6);
  vec3 ref = abs(w.y) > 0.99 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
  vec3 u = normalize(cross(ref, w));
  vec3 v = cross(w, u);
  // The silhouette of a sphere seen in perspective, on the plane through its centre...
  float s = r * d / sqrt(max(d2 - r * r, 1e-6)) * 1.04;
  // ...moved along the same rays to the sphere's nearest point. The quad's own depth then
  // stands for the ball's: writing gl_FragDepth would switch off the early depth test, which
  // is what keeps a big crowd fast on a software rasteriser.
  // uPull brings the quad (and so the ball's depth) nearer still: a highlighted ball wins the
  // depth test against balls up to that far in front of it.
  float k = max(d - r - uPull, uNear * 1.001) / max(d, 1e-6);
  vec3 p = (c + (u * aCorner.x + v * aCorner.y) * s) * k;
  if (d2 <= r * r) p = vec3(0.0, 0.0, 1.0);  // camera inside: clipped away
  vViewPos = p;
  vSphere = vec4(c, r);
  vColor = iColor;
  gl_Position = uProj * vec4(p, 1.0);
}
)";

const char* kSphereFs = R"(
uniform vec3 uSun;
uniform vec3 uUp;
uniform vec3 uFogColor;
uniform vec3 uSkyTop;
uniform vec2 uFog;
uniform float uOutline;
in vec3 vViewPos;
flat in vec4 vSphere;
flat in vec4 vColor;
layout(location = 0) out vec4 oColor;
void main() {
  vec3 D = normalize(vViewPos);
  vec3 c = vSphere.xyz;
  float r = vSphere.w;
  float b = dot(D, c);
  float h = b * b - dot(c, c) + r * r;
  if (h < 0.0) discard;
  float t = b - sqrt(h);
  vec3 P = D * t;
  vec3 N = (P - c) / r;
  vec3 V = -D;
  vec3 L = uSun;
  vec3 H = normalize(L + V);
  float wrap = clamp(dot(N, L) * 0.6 + 0.4, 0.0, 1.0);
  float hemi = dot(N, uUp) * 0.5 + 0.5;
  vec3 base = vColor.rgb;
  vec3 col = base * (0.30 + 0.80 * wrap) * mix(0.70, 1.05, hemi);
  float nh = max(dot(N, H), 0.0);
  float n2 = nh * nh, n4 = n2 * n2, n12 = n4 * n4 * n4;
  col += vec3(1.0) * (pow(nh, 90.0) * 0.85 + n12 * 0.10);
  float rim = 1.0 - max(dot(N, V), 0.0);
  float fres = rim * rim * rim;
  col = mix(col, mix(uSkyTop, vec3(1.0), 0.4), fres * 0.35);
  // A white ring along the silhouette of a highlighted ball.
  col = mix(col, vec3(1.0), uOutline * smoothstep(0.50, 0.36, dot(N, V)));
  float f = smoothstep(uFog.x, uFog.y, t);
  oColor = vec4(mix(col, uFogColor, f), 1.0);
}
)";

const char* kParticleVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 iPos;
layout(location = 2) in vec4 iParams;
layout(location = 3) in vec4 iColor;
uniform mat4 uView;
uniform mat4 uProj;
uniform int uMode;
out vec2 vCorner;
out float vDepth;
flat out vec4 vColor;
flat out float vShape;
void main() {
  float cs = cos(iParams.z), sn = sin(iParams.z);
  vec2 q = aCorner * vec2(iParams.x * iParams.y, iParams.x);
  vec2 off = vec2(q.x * cs - q.y * sn, q.x * sn + q.y * cs);
  vCorner = aCorner;
  vColor = iColor;
  vShape = iParams.w;
  if (uMode == 0) {
    vec3 v = (uView * vec4(iPos, 1.0)).xyz;
    v.xy += off;
    vDepth = -v.z;
    gl_Position = uProj * vec4(v, 1.0);
  } else {
    vDepth = 0.0;
    gl_Position = uProj * vec4(iPos.xy + off, 0.0, 1.0);
  }
}
)";

const char* kParticleFs = R"(
uniform vec2 uFog;
uniform int uMode;
in vec2 vCorner;
in float vDepth;
flat in vec4 vColor;
flat in float vShape;
layout(location = 0) out vec4 oColor;
void main() {
  float d = length(vCorner);
  float fogKeep = uMode == 0 ? 1.0 - smoothstep(uFog.x, uFog.y, vDepth) : 1.0;
  vec4 c;
  if (vShape < 0.5) {
    // Droplet: a small shaded ball.
    if (d > 1.0) discard;
    float a = 1.0 - smoothstep(0.8, 1.0, d);
    float z = sqrt(max(1.0 - d * d, 0.0));
    vec3 n = vec3(vCorner, z);
    float l = clamp(dot(n, normalize(vec3(-0.4, 0.6, 0.7))), 0.0, 1.0);
    vec3 rgb = vColor.rgb * (0.55 + 0.55 * l) + pow(l, 24.0) * 0.5;
    float alpha = a * vColor.a;
    c = vec4(rgb * alpha, alpha);
  } else if (vShape < 1.5) {
    // Sparkle: a glow with a four-pointed star; mostly added light.
    float glow = exp(-d * d * 5.0);
    vec2 q = abs(vCorner);
    float rays = max(1.0 - q.x * 7.0, 0.0) * (1.0 - q.y) + max(1.0 - q.y * 7.0, 0.0) * (1.0 - q.x);
    float i = clamp(glow * 0.7 + rays * 0.9, 0.0, 1.0) * vColor.a;
    c = vec4(vColor.rgb * i, i * 0.35);
  } else {
    // Confetti: a flat rectangle with soft edges.
    vec2 q = abs(vCorner);
    vec2 w = fwidth(vCorner) * 1.5;
    float a = (1.0 - smoothstep(1.0 - w.x, 1.0, q.x)) * (1.0 - smoothstep(1.0 - w.y, 1.0, q.y));
    float alpha = a * vColor.a;
    c = vec4(vColor.rgb * alpha, alpha);
  }
  oColor = c * fogKeep;
}
)";

// A textured quad spanned by an origin and two edge vectors; in pixels for the screen (with a
// pixel projection) or in world units for labels in the scene.
const char* kTexturedVs = R"(
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProj;
uniform vec3 uOrigin;
uniform vec3 uRight;
uniform vec3 uUpAxis;
out vec2 vUv;
out vec3 vWorld;
void main() {
  vec2 k = aCorner * 0.5 + 0.5;
  vec3 p = uOrigin + uRight * k.x + uUpAxis * k.y;
  vUv = vec2(k.x, 1.0 - k.y);
  vWorld = p;
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* kTexturedFs = R"(
uniform sampler2D uTex;
uniform vec4 uTint;
uniform int uMode;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec2 uLabelFade;
in vec2 vUv;
in vec3 vWorld;
layout(location = 0) out vec4 oColor;
void main() {
  vec4 t = texture(uTex, vUv) * uTint.a;
  if (uMode == 0) {
    float f = smoothstep(uFog.x, uFog.y, length(vWorld - uCamPos));
    t.rgb = mix(t.rgb, uFogColor * t.a, f);
    t *= 1.0 - f * f;
    // Labels beyond the next few rows fade out, so the far track is not a heap of numbers.
    t *= 1.0 - smoothstep(uLabelFade.x, uLabelFade.y, length(vWorld - uCamPos));
  }
  oColor = t;
}
)";

// Screen shapes drawn from a signed distance: plain rectangles, rounded panels with a drop
// shadow, glossy buttons with a darker lip, and the pill track of the tutorial hand.
const char* kShapeVs = R"(
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProj;
uniform vec4 uRect;
uniform float uPad;
out vec2 vLocal;
void main() {
  vec2 ext = uRect.zw + vec2(uPad);
  vLocal = aCorner * ext;
  gl_Position = uViewProj * vec4(uRect.xy + vLocal, 0.0, 1.0);
}
)";

const char* kShapeFs = R"(
uniform vec4 uRect;
uniform vec4 uColor;
uniform int uStyle;
uniform float uRadius;
uniform float uScale;
in vec2 vLocal;
layout(location = 0) out vec4 oColor;
float box(vec2 p, vec2 b, float r) {
  vec2 q = abs(p) - b + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
vec4 over(vec4 top, vec4 under) { return top + under * (1.0 - top.a); }
void main() {
  vec2 hs = uRect.zw;
  vec4 c = vec4(0.0);
  if (uStyle == 0) {
    float sd = box(vLocal, hs, 0.0);
    float a = clamp(0.5 - sd, 0.0, 1.0) * uColor.a;
    c = vec4(uColor.rgb * a, a);
  } else if (uStyle == 1) {
    float r = uRadius;
    float sh = box(vLocal - vec2(0.0, -10.0 * uScale), hs, r);
    float sa = 0.28 * (1.0 - smoothstep(-18.0 * uScale, 26.0 * uScale, sh));
    c = vec4(vec3(0.05, 0.08, 0.2) * sa, sa);
    float sd = box(vLocal, hs, r);
    float a = clamp(0.5 - sd, 0.0, 1.0) * uColor.a;
    float g = vLocal.y / hs.y;
    vec3 rgb = uColor.rgb * mix(0.93, 1.0, g * 0.5 + 0.5);
    // A thin darker border just inside the edge.
    rgb *= mix(0.9, 1.0, smoothstep(0.0, 4.0 * uScale, -sd));
    c = over(vec4(rgb * a, a), c);
  } else if (uStyle == 2) {
    float r = uRadius;
    float lip = hs.y * 0.12;
    float sh = box(vLocal - vec2(0.0, -lip - 8.0 * uScale), hs, r);
    float sa = 0.25 * (1.0 - smoothstep(-12.0 * uScale, 20.0 * uScale, sh));
    c = vec4(vec3(0.05, 0.08, 0.2) * sa, sa);
    float sdLip = box(vLocal - vec2(0.0, -lip), hs, r);
    float al = clamp(0.5 - sdLip, 0.0, 1.0) * uColor.a;
    c = over(vec4(uColor.rgb * 0.68 * al, al), c);
    float sd = box(vLocal, hs, r);
    float a = clamp(0.5 - sd, 0.0, 1.0) * uColor.a;
    float g = vLocal.y / hs.y;
    vec3 rgb = uColor.rgb * mix(0.9, 1.12, g * 0.5 + 0.5);
    // Gloss on the upper half.
    float gloss = smoothstep(0.05, 0.35, g) * (1.0 - smoothstep(0.55, 0.95, g));
    float inner = smoothstep(0.0, 10.0 * uScale, -sd);
    rgb = mix(rgb, vec3(1.0), gloss * 0.22 * inner);
    c = over(vec4(min(rgb, vec3(1.0)) * a, a), c);
  } else {
    float sd = box(vLocal, hs, min(hs.x, hs.y));
    float a = (1.0 - smoothstep(-1.5, 1.5, sd)) * uColor.a;
    c = vec4(uColor.rgb * a, a);
  }
  oColor = c;
}
)";

// The 36 vertices of a unit cube, position then normal: two triangles per face, wound
// counter-clockwise seen from outside.
std::array<float, 36 * 6> makeCube() {
  std::array<float, 36 * 6> v{};
  size_t k = 0;
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {1.0f, -1.0f}) {
      // u and w span the face so that u x w points along the face normal.
      float n[3] = {0, 0, 0}, u[3] = {0, 0, 0}, w[3] = {0, 0, 0};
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

const float kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};

const void* offset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

void attrib(const GlApi& gl, GLuint loc, GLint n, GLenum type, bool normalized, std::size_t stride,
            std::size_t at, GLuint divisor) {
  gl.EnableVertexAttribArray(loc);
  gl.VertexAttribPointer(loc, n, type, normalized ? GL_TRUE : GL_FALSE,
                         static_cast<GLsizei>(stride), offset(at));
  gl.VertexAttribDivisor(loc, divisor);
}

Vec3 normalized(Vec3 v) {
  const float l = engine::length(v);
  return l > 0 ? v / l : v;
}

std::string labelKey(const std::string& text, const engine::FontAsset* f, int px, int outline,
                     bool mip) {
  std::string k = text;
  k += '\x1f';
  k += std::to_string(px);
  k += ',';
  k += std::to_string(outline);
  k += mip ? "m" : "s";
  if (f) {
    const Rgba8 a = toRgba8(f->fill), b = toRgba8(f->outline);
    const unsigned char bytes[8] = {a.r, a.g, a.b, a.a, b.r, b.g, b.b, b.a};
    k.append(reinterpret_cast<const char*>(bytes), 8);
  }
  return k;
}

}  // namespace

void Renderer::freeLabel(LabelTexture& t, void*) {
  if (t.texture && t.gl) t.gl->DeleteTextures(1, &t.texture);
  t.texture = 0;
}

Renderer::~Renderer() {
  shutdown();
}

void Renderer::locate(Program& p) {
  auto u = [&](const char* name) { return gl_->GetUniformLocation(p.id, name); };
  p.viewProj = u("uViewProj");
  p.view = u("uView");
  p.proj = u("uProj");
  p.camPos = u("uCamPos");
  p.fogColor = u("uFogColor");
  p.fog = u("uFog");
  p.sun = u("uSun");
  p.sky = u("uSkyTop");
  p.up = u("uUp");
  p.mode = u("uMode");
  p.origin = u("uOrigin");
  p.right = u("uRight");
  p.upAxis = u("uUpAxis");
  p.tint = u("uTint");
  p.rect = u("uRect");
  p.pad = u("uPad");
  p.color = u("uColor");
  p.style = u("uStyle");
  p.radius = u("uRadius");
  p.scale = u("uScale");
  p.tex = u("uTex");
  p.invViewRot = u("uInvViewRot");
  p.tanHalf = u("uTanHalf");
  p.skyTop = u("uSkyTop");
  p.skyBottom = u("uSkyBottom");
  p.time = u("uTime");
  p.labelFade = u("uLabelFade");
  p.topElevation = u("uTopElevation");
  p.nearPlane = u("uNear");
  p.pull = u("uPull");
  p.outline = u("uOutline");
}

bool Renderer::buildPrograms(std::string& error) {
  struct Entry {
    Program* p;
    const char* vs;
    const char* fs;
    const char* name;
  };
  const Entry entries[] = {{&sky_, kSkyVs, kSkyFs, "sky"},
                           {&box_, kBoxVs, kBoxFs, "box"},
                           {&shadow_, kShadowVs, kShadowFs, "shadow"},
                           {&sphere_, kSphereVs, kSphereFs, "sphere"},
                           {&particle_, kParticleVs, kParticleFs, "particle"},
                           {&textured_, kTexturedVs, kTexturedFs, "textured"},
                           {&shape_, kShapeVs, kShapeFs, "shape"}};
  for (const Entry& e : entries) {
    std::string log;
    e.p->id = buildProgram(*gl_, e.vs, e.fs, log);
    if (!e.p->id) {
      error = std::string("the ") + e.name + " shader does not build: " + log;
      // One line: the driver's log may hold several.
      while (!error.empty() && (error.back() == '\n' || error.back() == '\0')) error.pop_back();
      for (char& ch : error)
        if (ch == '\n' || ch == '\r') ch = ' ';
      return false;
    }
    locate(*e.p);
  }
  return true;
}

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
  GLuint* instanceBuffers[] = {&sphereVbo_, &boxVbo_, &shadowVbo_, &particleVbo_, &highlightVbo_};
  for (GLuint* b : instanceBuffers) g.GenBuffers(1, b);

  g.GenVertexArrays(1, &skyVao_);

  g.GenVertexArrays(1, &boxVao_);
  g.BindVertexArray(boxVao_);
  g.BindBuffer(GL_ARRAY_BUFFER, cubeVbo_);
  attrib(g, 0, 3, GL_FLOAT, false, 24, 0, 0);
  attrib(g, 1, 3, GL_FLOAT, false, 24, 12, 0);
  g.BindBuffer(GL_ARRAY_BUFFER, boxVbo_);
  attrib(g, 2, 3, GL_FLOAT, false, sizeof(BoxInstance), offsetof(BoxInstance, centre), 1);
  attrib(g, 3, 3, GL_FLOAT, false, sizeof(BoxInstance), offsetof(BoxInstance, axisX), 1);
  attrib(g, 4, 3, GL_FLOAT, false, sizeof(BoxInstance), offsetof(BoxInstance, axisY), 1);
  attrib(g, 5, 3, GL_FLOAT, false, sizeof(BoxInstance), offsetof(BoxInstance, axisZ), 1);
  attrib(g, 6, 4, GL_UNSIGNED_BYTE, true, sizeof(BoxInstance), offsetof(BoxInstance, color), 1);

  g.GenVertexArrays(1, &shadowVao_);
  g.BindVertexArray(shadowVao_);
  g.BindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  attrib(g, 0, 2, GL_FLOAT, false, 8, 0, 0);
  g.BindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
  attrib(g, 1, 4, GL_FLOAT, false, sizeof(ShadowInstance), 0, 1);
  attrib(g, 2, 1, GL_FLOAT, false, sizeof(ShadowInstance), offsetof(ShadowInstance, alpha), 1);
  attrib(g, 3, 4, GL_FLOAT, false, sizeof(ShadowInstance), offsetof(ShadowInstance, minX), 1);

  g.GenVertexArrays(1, &sphereVao_);
  g.BindVertexArray(sphereVao_);
  g.BindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  attrib(g, 0, 2, GL_FLOAT, false, 8, 0, 0);
  g.BindBuffer(GL_ARRAY_BUFFER, sphereVbo_);
  attrib(g, 1, 4, GL_FLOAT, false, sizeof(SphereInstance), 0, 1);
  attrib(g, 2, 4, GL_UNSIGNED_BYTE, true, sizeof(SphereInstance), offsetof(SphereInstance, color),
         1);
  g.GenVertexArrays(1, &highlightVao_);
  g.BindVertexArray(highlightVao_);
  g.BindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  attrib(g, 0, 2, GL_FLOAT, false, 8, 0, 0);
  g.BindBuffer(GL_ARRAY_BUFFER, highlightVbo_);
  attrib(g, 1, 4, GL_FLOAT, false, sizeof(SphereInstance), 0, 1);
  attrib(g, 2, 4, GL_UNSIGNED_BYTE, true, sizeof(SphereInstance), offsetof(SphereInstance, color),
         1);

  g.GenVertexArrays(1, &particleVao_);
  g.BindVertexArray(particleVao_);
  g.BindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  attrib(g, 0, 2, GL_FLOAT, false, 8, 0, 0);
  g.BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  attrib(g, 1, 3, GL_FLOAT, false, sizeof(ParticleInstance), 0, 1);
  attrib(g, 2, 4, GL_FLOAT, false, sizeof(ParticleInstance), offsetof(ParticleInstance, size), 1);
  attrib(g, 3, 4, GL_UNSIGNED_BYTE, true, sizeof(ParticleInstance),
         offsetof(ParticleInstance, color), 1);

  g.GenVertexArrays(1, &quadVao_);
  g.BindVertexArray(quadVao_);
  g.BindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  attrib(g, 0, 2, GL_FLOAT, false, 8, 0, 0);

  g.BindVertexArray(0);
  g.BindBuffer(GL_ARRAY_BUFFER, 0);
  if (const GLenum e = g.GetError(); e != GL_NO_ERROR) {
    error = "GL error " + std::to_string(e) + " while setting up the renderer";
    return false;
  }
  ready_ = true;
  return true;
}

void Renderer::shutdown() {
  if (!gl_) return;
  labels_.clear();
  const GlApi& g = *gl_;
  for (Program* p : {&sky_, &box_, &shadow_, &sphere_, &particle_, &textured_, &shape_}) {
    if (p->id) g.DeleteProgram(p->id);
    p->id = 0;
  }
  GLuint buffers[] = {quadVbo_,   cubeVbo_,     sphereVbo_,   boxVbo_,
                      shadowVbo_, particleVbo_, highlightVbo_};
  g.DeleteBuffers(7, buffers);
  GLuint vaos[] = {skyVao_, boxVao_, shadowVao_, sphereVao_, particleVao_, quadVao_, highlightVao_};
  g.DeleteVertexArrays(7, vaos);
  quadVbo_ = cubeVbo_ = sphereVbo_ = boxVbo_ = shadowVbo_ = particleVbo_ = highlightVbo_ = 0;
  skyVao_ = boxVao_ = shadowVao_ = sphereVao_ = particleVao_ = quadVao_ = highlightVao_ = 0;
  sphereCap_ = boxCap_ = shadowCap_ = particleCap_ = highlightCap_ = 0;
  ready_ = false;
  gl_ = nullptr;
}

void Renderer::upload(GLuint buffer, const void* data, std::size_t bytes, std::size_t& capacity) {
  const GlApi& g = *gl_;
  g.BindBuffer(GL_ARRAY_BUFFER, buffer);
  if (bytes > capacity) {
    capacity = std::max(bytes, capacity * 3 / 2);
    g.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  } else {
    // Orphan the old storage so the driver need not wait for last frame's draws.
    g.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  if (bytes) g.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

void Renderer::setFrameUniforms(const Program& p, const FrameScene& s) {
  const GlApi& g = *gl_;
  const CameraView& c = s.camera;
  if (p.viewProj >= 0) g.UniformMatrix4fv(p.viewProj, 1, GL_FALSE, c.viewProjection.m);
  if (p.view >= 0) g.UniformMatrix4fv(p.view, 1, GL_FALSE, c.view.m);
  if (p.proj >= 0) g.UniformMatrix4fv(p.proj, 1, GL_FALSE, c.projection.m);
  if (p.camPos >= 0) g.Uniform3f(p.camPos, c.position.x, c.position.y, c.position.z);
  if (p.fogColor >= 0) g.Uniform3f(p.fogColor, c.skyBottom.r, c.skyBottom.g, c.skyBottom.b);
  if (p.fog >= 0) g.Uniform2f(p.fog, c.fogStart, std::max(c.fogEnd, c.fogStart + 1e-3f));
  if (p.sky >= 0) g.Uniform3f(p.sky, c.skyTop.r, c.skyTop.g, c.skyTop.b);
}

void Renderer::drawSky(const FrameScene& s) {
  const GlApi& g = *gl_;
  const CameraView& c = s.camera;
  g.UseProgram(sky_.id);
  // View-space directions to world: the transpose of the view's rotation.
  Mat4 inv;
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) inv.at(r, k) = c.view.at(k, r);
  g.UniformMatrix4fv(sky_.invViewRot, 1, GL_FALSE, inv.m);
  const float tanY = std::tan(c.fieldOfViewDegrees * 0.5f * 0.0174532925f);
  g.Uniform2f(sky_.tanHalf, tanY * static_cast<float>(s.width) / static_cast<float>(s.height),
              tanY);
  g.Uniform3f(sky_.skyTop, c.skyTop.r, c.skyTop.g, c.skyTop.b);
  {
    // Elevation of the view ray through the top middle of the screen.
    Vec3 top{0.0f, tanY, -1.0f};
    top = normalized(top);
    const float e = inv.at(1, 0) * top.x + inv.at(1, 1) * top.y + inv.at(1, 2) * top.z;
    g.Uniform1f(sky_.topElevation, e);
  }
  g.Uniform3f(sky_.skyBottom, c.skyBottom.r, c.skyBottom.g, c.skyBottom.b);
  // The sun lights the scene from behind the camera; its glow in the sky is a soft haze ahead.
  const Vec3 sun = normalized({0.35f, 0.22f, 1.0f});
  g.Uniform3f(sky_.sun, sun.x, sun.y, sun.z);
  g.BindVertexArray(skyVao_);
  g.DrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
}

void Renderer::drawBoxes(const FrameScene& s) {
  if (s.boxes.empty()) return;
  const GlApi& g = *gl_;
  upload(boxVbo_, s.boxes.data(), s.boxes.size() * sizeof(BoxInstance), boxCap_);
  g.UseProgram(box_.id);
  setFrameUniforms(box_, s);
  const Vec3 sun = normalized(kSunDir);
  g.Uniform3f(box_.sun, sun.x, sun.y, sun.z);
  g.BindVertexArray(boxVao_);
  g.DrawArraysInstanced(GL_TRIANGLES, 0, 36, static_cast<GLsizei>(s.boxes.size()));
  ++stats_.drawCalls;
}

void Renderer::drawShadows(const FrameScene& s) {
  if (s.shadows.empty()) return;
  const GlApi& g = *gl_;
  upload(shadowVbo_, s.shadows.data(), s.shadows.size() * sizeof(ShadowInstance), shadowCap_);
  g.UseProgram(shadow_.id);
  setFrameUniforms(shadow_, s);
  g.BindVertexArray(shadowVao_);
  g.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(s.shadows.size()));
  ++stats_.drawCalls;
}

void Renderer::drawSpheres(const FrameScene& s) {
  if (s.spheres.empty()) return;
  const GlApi& g = *gl_;
  upload(sphereVbo_, s.spheres.data(), s.spheres.size() * sizeof(SphereInstance), sphereCap_);
  g.UseProgram(sphere_.id);
  setFrameUniforms(sphere_, s);
  const Mat4& v = s.camera.view;
  auto toView = [&](Vec3 d) {
    return normalized({v.at(0, 0) * d.x + v.at(0, 1) * d.y + v.at(0, 2) * d.z,
                       v.at(1, 0) * d.x + v.at(1, 1) * d.y + v.at(1, 2) * d.z,
                       v.at(2, 0) * d.x + v.at(2, 1) * d.y + v.at(2, 2) * d.z});
  };
  const Vec3 sun = toView(normalized(kSunDir));
  const Vec3 up = toView(Vec3::up());
  g.Uniform3f(sphere_.sun, sun.x, sun.y, sun.z);
  g.Uniform1f(sphere_.nearPlane, s.camera.nearPlane);
  g.Uniform3f(sphere_.up, up.x, up.y, up.z);
  g.Uniform1f(sphere_.pull, 0.0f);
  g.Uniform1f(sphere_.outline, 0.0f);
  g.BindVertexArray(sphereVao_);
  g.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(s.spheres.size()));
  ++stats_.drawCalls;
  if (s.highlighted.empty()) return;
  // The crowd's front ball runs in the leader's place: the highlighted ball is drawn again over
  // whatever stands less than this in front of it.
  constexpr float kHighlightPull = 1.5f;
  upload(highlightVbo_, s.highlighted.data(), s.highlighted.size() * sizeof(SphereInstance),
         highlightCap_);
  g.BindVertexArray(highlightVao_);
  g.Uniform1f(sphere_.pull, kHighlightPull);
  g.Uniform1f(sphere_.outline, 1.0f);
  g.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(s.highlighted.size()));
  ++stats_.drawCalls;
}

void Renderer::drawParticles(const FrameScene& s, const std::vector<ParticleInstance>& parts,
                             bool screenSpace) {
  if (parts.empty()) return;
  const GlApi& g = *gl_;
  upload(particleVbo_, parts.data(), parts.size() * sizeof(ParticleInstance), particleCap_);
  g.UseProgram(particle_.id);
  setFrameUniforms(particle_, s);
  g.Uniform1i(particle_.mode, screenSpace ? 1 : 0);
  if (screenSpace) {
    const Mat4 ortho = pixelOrtho(static_cast<float>(s.width), static_cast<float>(s.height));
    g.UniformMatrix4fv(particle_.proj, 1, GL_FALSE, ortho.m);
  }
  g.BindVertexArray(particleVao_);
  g.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(parts.size()));
  ++stats_.drawCalls;
  stats_.particles += parts.size();
}

const Renderer::LabelTexture* Renderer::labelTexture(const std::string& text,
                                                     const engine::FontAsset* font, int pixelSize,
                                                     int outlinePx, bool mipmaps) {
  const std::string key = labelKey(text, font, pixelSize, outlinePx, mipmaps);
  if (LabelTexture* t = labels_.find(key)) return t->texture ? t : nullptr;
  TextRaster raster;
  const Color fill = font ? font->fill : Color{1, 1, 1, 1};
  const Color line = font ? font->outline : Color{0, 0, 0, 0};
  LabelTexture tex;
  tex.gl = gl_;
  if (text_->render(text, pixelSize, font && font->outlineWidth > 0 ? outlinePx : 0, fill, line,
                    raster)) {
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

void Renderer::drawWorldLabels(const FrameScene& s, const engine::Ui& ui) {
  if (s.worldLabels.empty()) return;
  const GlApi& g = *gl_;
  // World labels are rasterised once at a generous size and mipmapped for distance.
  constexpr int kRasterPx = 112;
  constexpr float kScreenMargin = 4.0f;
  const CameraView& c = s.camera;
  const Vec3 right = c.rotation.rotate(Vec3::right());
  const Vec3 up = c.rotation.rotate(Vec3::up());
  const float width = static_cast<float>(s.width), height = static_cast<float>(s.height);

  // Where each label would stand on the screen, nearest first: nearer labels win a place.
  placedLabels_.clear();
  labelBoxes_.clear();
  for (auto it = s.worldLabels.rbegin(); it != s.worldLabels.rend(); ++it) {
    const WorldLabelDraw& d = *it;
    const engine::TextLabel& l = *d.label;
    if (d.depth <= c.nearPlane) continue;
    const int outline =
        l.font ? static_cast<int>(std::lround(l.font->outlineWidth * kRasterPx / 36.0f)) : 0;
    const LabelTexture* t = labelTexture(l.text, l.font, kRasterPx, outline, true);
    if (!t || t->capHeight <= 0) continue;
    const float perPx = l.size * d.scale / t->capHeight;
    const float w = static_cast<float>(t->width) * perPx;
    const float h = static_cast<float>(t->height) * perPx;
    // The middle of the capitals sits at the label's position.
    const float below = (static_cast<float>(t->height) - t->capTop - t->capHeight * 0.5f) * perPx;
    const Vec3 origin = d.position - right * (w * 0.5f) - up * below;
    const Vec3 rv = right * w, uv = up * h;
    LabelBox box{1e30f, 1e30f, -1e30f, -1e30f};
    bool inFront = true;
    for (const Vec3 corner : {origin, origin + rv, origin + uv, origin + rv + uv}) {
      const Vec4 p = transform(c.viewProjection, corner);
      if (p.w <= 1e-4f) {
        inFront = false;
        break;
      }
      const float px = (p.x / p.w * 0.5f + 0.5f) * width;
      const float py = (p.y / p.w * 0.5f + 0.5f) * height;
      box.minX = std::min(box.minX, px);
      box.maxX = std::max(box.maxX, px);
      box.minY = std::min(box.minY, py);
      box.maxY = std::max(box.maxY, py);
    }
    if (!inFront) continue;
    placedLabels_.push_back({t, origin, rv, uv, box.maxX - box.minX});
    labelBoxes_.push_back(box);
  }
  // The game's own text on the screen (level, score, hints) keeps its place too.
  reservedBoxes_.clear();
  for (const ScreenDraw& d : s.screen) {
    if (!d.label || !d.element->image.empty() || d.order >= kResultScreenOrder) continue;
    // The box of the text itself, as drawScreen lays it out, not of its (wider) element.
    const engine::ScreenRect r = ui.rectOf(*d.element, s.width, s.height);
    const float scale = ui.scaleFor(s.width, s.height);
    const engine::TextLabel& l = *d.label;
    const int px = std::max(4, static_cast<int>(std::lround(l.size * scale)));
    const int outline =
        l.font ? std::max(1, static_cast<int>(std::lround(l.font->outlineWidth * scale))) : 0;
    const LabelTexture* tex = labelTexture(l.text, l.font, px, outline, false);
    if (!tex) continue;
    const float hw = std::min(static_cast<float>(tex->width), r.size.x) * 0.5f;
    const float hh = (tex->capHeight * 0.5f + static_cast<float>(outline)) * 1.2f;
    reservedBoxes_.push_back({r.centre.x - hw, r.centre.y - hh, r.centre.x + hw, r.centre.y + hh});
  }
  layoutLabels(labelBoxes_, reservedBoxes_, width, kScreenMargin);

  g.UseProgram(textured_.id);
  setFrameUniforms(textured_, s);
  g.Uniform1i(textured_.mode, 0);
  g.Uniform2f(textured_.labelFade, 45.0f, 75.0f);
  g.Uniform1i(textured_.tex, 0);
  g.Uniform4f(textured_.tint, 1, 1, 1, 1);
  g.ActiveTexture(GL_TEXTURE0);
  g.BindVertexArray(quadVao_);
  for (size_t i = placedLabels_.size(); i-- > 0;) {  // far to near
    const LabelBox& box = labelBoxes_[i];
    if (!box.shown) continue;
    const PlacedLabel& pl = placedLabels_[i];
    // The sideways move on the screen, as a move along the camera's right axis.
    const float worldPerPx = pl.pixelWidth > 0 ? engine::length(pl.right) / pl.pixelWidth : 0.0f;
    const Vec3 origin = pl.origin + right * (box.shiftX * worldPerPx);
    g.Uniform3f(textured_.origin, origin.x, origin.y, origin.z);
    g.Uniform3f(textured_.right, pl.right.x, pl.right.y, pl.right.z);
    g.Uniform3f(textured_.upAxis, pl.up.x, pl.up.y, pl.up.z);
    g.BindTexture(GL_TEXTURE_2D, pl.texture->texture);
    g.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats_.drawCalls;
    ++stats_.labels;
  }
}

void Renderer::drawShape(const FrameScene& s, float cx, float cy, float hw, float hh, int style,
                         const Color& color, float radius, float pad, float uiScale) {
  const GlApi& g = *gl_;
  g.UseProgram(shape_.id);
  const Mat4 ortho = pixelOrtho(static_cast<float>(s.width), static_cast<float>(s.height));
  g.UniformMatrix4fv(shape_.viewProj, 1, GL_FALSE, ortho.m);
  g.Uniform4f(shape_.rect, cx, cy, hw, hh);
  g.Uniform1f(shape_.pad, pad);
  g.Uniform4f(shape_.color, color.r, color.g, color.b, color.a);
  g.Uniform1i(shape_.style, style);
  g.Uniform1f(shape_.radius, std::min(radius, std::min(hw, hh)));
  g.Uniform1f(shape_.scale, uiScale);
  g.BindVertexArray(quadVao_);
  g.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  ++stats_.drawCalls;
}

void Renderer::drawTextQuad(const FrameScene& s, const LabelTexture& t, float x, float y, float w,
                            float h, float alpha) {
  const GlApi& g = *gl_;
  g.UseProgram(textured_.id);
  const Mat4 ortho = pixelOrtho(static_cast<float>(s.width), static_cast<float>(s.height));
  g.UniformMatrix4fv(textured_.viewProj, 1, GL_FALSE, ortho.m);
  g.Uniform1i(textured_.mode, 1);
  g.Uniform1i(textured_.tex, 0);
  g.Uniform4f(textured_.tint, 1, 1, 1, alpha);
  g.Uniform3f(textured_.origin, x, y, 0);
  g.Uniform3f(textured_.right, w, 0, 0);
  g.Uniform3f(textured_.upAxis, 0, h, 0);
  g.ActiveTexture(GL_TEXTURE0);
  g.BindTexture(GL_TEXTURE_2D, t.texture);
  g.BindVertexArray(quadVao_);
  g.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  ++stats_.drawCalls;
}

void Renderer::drawScreen(const FrameScene& s, const engine::Ui& ui, double t) {
  const float scale = ui.scaleFor(s.width, s.height);
  const float ft = static_cast<float>(std::fmod(t, 3600.0));
  for (const ScreenDraw& d : s.screen) {
    const engine::ScreenElement& e = *d.element;
    const engine::ScreenRect r = ui.rectOf(e, s.width, s.height);
    float hw = r.size.x * 0.5f, hh = r.size.y * 0.5f;
    float textScale = 1.0f;
    if (e.image.empty()) {
      if (e.color.a > 0.0f) drawShape(s, r.centre.x, r.centre.y, hw, hh, 0, e.color, 0, 1, scale);
    } else if (e.image == "button") {
      // Buttons breathe gently to invite a tap.
      textScale = 1.0f + 0.03f * std::sin(ft * 4.0f);
      hw *= textScale;
      hh *= textScale;
      drawShape(s, r.centre.x, r.centre.y, hw, hh, 2, e.color, hh * 0.5f, 40.0f * scale, scale);
    } else if (e.image == "hand") {
      // The tutorial: a pill track with arrows at both ends and a pointing hand swinging along.
      const float w = r.size.x, h = r.size.y;
      const float swing = std::sin(ft * 6.2831853f / 1.6f);
      const float trackY = r.centre.y + h * 0.30f;
      Color track{1, 1, 1, 0.5f * e.color.a};
      drawShape(s, r.centre.x, trackY, w * 1.25f, h * 0.065f, 3, track, 0, 2, scale);
      const engine::FontAsset arrowFont{"hand", {1, 1, 1, e.color.a}, {0.15f, 0.25f, 0.45f, 1}, 1};
      const int arrowPx = std::max(8, static_cast<int>(h * 0.28f));
      const int arrowLine = std::max(1, static_cast<int>(h * 0.02f));
      const char* arrows[2] = {"\xE2\x97\x80", "\xE2\x96\xB6"};  // left and right triangles
      for (int i = 0; i < 2; ++i) {
        const LabelTexture* at = labelTexture(arrows[i], &arrowFont, arrowPx, arrowLine, false);
        if (!at) continue;
        const float ax = r.centre.x + (i == 0 ? -1.0f : 1.0f) * (w * 1.25f + h * 0.12f);
        const float ay =
            trackY - static_cast<float>(at->height) + at->capTop + at->capHeight * 0.5f;
        drawTextQuad(s, *at, std::round(ax - static_cast<float>(at->width) * 0.5f), std::round(ay),
                     static_cast<float>(at->width), static_cast<float>(at->height), 1.0f);
      }
      const int handPx = std::max(8, static_cast<int>(h * 0.95f));
      const int handLine = std::max(1, static_cast<int>(h * 0.035f));
      const LabelTexture* ht = labelTexture("\xE2\x98\x9D", &arrowFont, handPx, handLine, false);
      if (ht) {
        const float hx = r.centre.x + swing * w * 1.0f;
        // A ripple where the fingertip touches, fading as it grows.
        const float phase = std::fmod(ft * 1.25f, 1.0f);
        const float ripple = h * (0.08f + 0.16f * phase);
        const float tipX = hx + h * 0.2f;  // the index finger is right of the glyph's middle
        drawShape(s, tipX, trackY, ripple, ripple, 3,
                  Color{1, 1, 1, 0.85f * (1.0f - phase) * e.color.a}, 0, 2, scale);
        // The fingertip (top of the glyph) rests on the track.
        const float top = trackY + h * 0.1f;
        drawTextQuad(s, *ht, std::round(hx - static_cast<float>(ht->width) * 0.42f),
                     std::round(top - static_cast<float>(ht->height) + ht->capTop * 0.6f),
                     static_cast<float>(ht->width), static_cast<float>(ht->height), 1.0f);
      }
    } else {
      drawShape(s, r.centre.x, r.centre.y, hw, hh, 1, e.color, 48.0f * scale, 40.0f * scale, scale);
    }
    ++stats_.screenItems;

    if (!d.label) continue;
    const engine::TextLabel& l = *d.label;
    const int px = std::max(4, static_cast<int>(std::lround(l.size * scale)));
    const int outline =
        l.font ? std::max(1, static_cast<int>(std::lround(l.font->outlineWidth * scale))) : 0;
    const LabelTexture* tex = labelTexture(l.text, l.font, px, outline, false);
    if (!tex) continue;
    float tw = static_cast<float>(tex->width) * textScale;
    float th = static_cast<float>(tex->height) * textScale;
    float k = textScale;
    // Text wider than its box shrinks to fit.
    if (tw > r.size.x * textScale && tw > 0) {
      const float fit = r.size.x * textScale / tw;
      tw *= fit;
      th *= fit;
      k *= fit;
    }
    float x = r.centre.x - tw * 0.5f;
    float y = r.centre.y - th + (tex->capTop + tex->capHeight * 0.5f) * k;
    if (k == 1.0f) {
      x = std::round(x);
      y = std::round(y);
    }
    drawTextQuad(s, *tex, x, y, tw, th, 1.0f);
    ++stats_.labels;
  }
}

void Renderer::draw(const FrameScene& s, const engine::Ui& ui, double realSeconds) {
  if (!ready_) return;
  const GlApi& g = *gl_;
  stats_ = Stats{};
  stats_.spheres = s.spheres.size();
  stats_.boxes = s.boxes.size();
  stats_.shadows = s.shadows.size();
  stats_.screenItems = 0;

  g.Viewport(0, 0, s.width, s.height);
  g.DepthMask(GL_TRUE);
  g.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const Color bg = s.camera.found ? s.camera.skyBottom : Color{0.85f, 0.92f, 1.0f, 1.0f};
  g.ClearColor(bg.r, bg.g, bg.b, 1.0f);
  g.ClearDepthf(1.0f);
  g.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  g.Disable(GL_CULL_FACE);
  g.Disable(GL_BLEND);
  g.BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // every blended pass is premultiplied

  worldParticles_.clear();
  screenParticles_.clear();
  for (const EffectDraw& e : s.effects)
    emitParticles(e, s.width, s.height, worldParticles_, screenParticles_);

  if (s.camera.found) {
    g.Disable(GL_DEPTH_TEST);
    g.DepthMask(GL_FALSE);
    drawSky(s);

    g.Enable(GL_DEPTH_TEST);
    g.DepthFunc(GL_LEQUAL);
    g.DepthMask(GL_TRUE);
    drawBoxes(s);

    g.Enable(GL_BLEND);
    g.DepthMask(GL_FALSE);
    g.Enable(GL_POLYGON_OFFSET_FILL);
    g.PolygonOffset(-1.0f, -2.0f);
    drawShadows(s);
    g.Disable(GL_POLYGON_OFFSET_FILL);

    g.Disable(GL_BLEND);
    g.DepthMask(GL_TRUE);
    drawSpheres(s);

    g.Enable(GL_BLEND);
    g.DepthMask(GL_FALSE);
    drawParticles(s, worldParticles_, false);
    drawWorldLabels(s, ui);
  }

  g.Disable(GL_DEPTH_TEST);
  g.DepthMask(GL_FALSE);
  g.Enable(GL_BLEND);
  drawScreen(s, ui, realSeconds);
  drawParticles(s, screenParticles_, true);

  g.Disable(GL_BLEND);
  g.DepthMask(GL_TRUE);
  g.BindVertexArray(0);
}

void Renderer::drawSpheresOnly(const FrameScene& s) {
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
