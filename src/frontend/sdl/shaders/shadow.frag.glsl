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
