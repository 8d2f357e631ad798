uniform mat4 uInvViewRot;
uniform vec2 uTanHalf;
uniform vec3 uSunGlow;
in vec2 vNdc;
layout(location = 0) out vec4 oColor;
#include "sky_colour.part.glsl"
void main() {
  vec3 dv = normalize(vec3(vNdc.x * uTanHalf.x, vNdc.y * uTanHalf.y, -1.0));
  vec3 d = mat3(uInvViewRot) * dv;
  vec3 c = skyColour(d.y, dot(d, uSunGlow));
  // Dither against banding in the long gradient: interleaved gradient noise, a few multiplies
  // where a sine's hash costs a software rasteriser far more.
  float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  c += (n - 0.5) / 255.0;
  oColor = vec4(c, 1.0);
}
