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
