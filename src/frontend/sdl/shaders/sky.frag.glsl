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
