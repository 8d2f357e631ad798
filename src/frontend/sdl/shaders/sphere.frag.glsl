uniform vec3 uSun;
uniform vec3 uUp;
uniform vec2 uFog;
uniform vec3 uSunGlow;  // in view space, as uUp
uniform float uOutline;
in vec3 vViewPos;
flat in vec4 vSphere;
flat in vec4 vColor;
layout(location = 0) out vec4 oColor;
#include "sky_colour.part.glsl"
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
  // Most balls stand nearer than the fog's start: only the others look up the sky behind them.
  if (f > 0.0) col = mix(col, skyColour(dot(D, uUp), dot(D, uSunGlow)), f);
  oColor = vec4(col, 1.0);
}
