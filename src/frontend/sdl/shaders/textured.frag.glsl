uniform sampler2D uTex;
uniform vec4 uTint;
uniform int uMode;
uniform vec3 uCamPos;
uniform vec2 uFog;
uniform vec2 uLabelFade;
uniform vec3 uSunGlow;
in vec2 vUv;
in vec3 vWorld;
layout(location = 0) out vec4 oColor;
#include "sky_colour.part.glsl"
void main() {
  vec4 t = texture(uTex, vUv) * uTint.a;
  if (uMode == 0) {
    vec3 ray = vWorld - uCamPos;
    float dist = length(ray);
    float f = smoothstep(uFog.x, uFog.y, dist);
    vec3 dir = ray / max(dist, 1e-4);
    t.rgb = mix(t.rgb, skyColour(dir.y, dot(dir, uSunGlow)) * t.a, f);
    t *= 1.0 - f * f;
    // Labels beyond the next few rows fade out, so the far track is not a heap of numbers.
    t *= 1.0 - smoothstep(uLabelFade.x, uLabelFade.y, length(vWorld - uCamPos));
  }
  oColor = t;
}
