uniform vec3 uCamPos;
uniform vec2 uFog;
// Below x nothing shows through the haze, above x + y it is clear: far scenery melts into the
// haze there rather than standing on a visible floor.
uniform vec2 uHaze;
uniform vec3 uSun;
uniform vec3 uSunGlow;
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
in vec3 vSize;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
#include "sky_colour.part.glsl"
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
  vec3 ray = vWorld - uCamPos;
  float dist = length(ray);
  float f = smoothstep(uFog.x, uFog.y, dist);
  f = max(f, 1.0 - smoothstep(uHaze.x, uHaze.x + uHaze.y, vWorld.y));
  if (f > 0.0) {
    vec3 dir = ray / max(dist, 1e-4);
    c = mix(c, skyColour(dir.y, dot(dir, uSunGlow)), f);
  }
  oColor = vec4(c, 1.0);
}
