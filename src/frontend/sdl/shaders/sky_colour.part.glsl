// The sky's colour in a direction, given by its elevation (the world-up part of the unit
// direction) and its cosine to the sun. The sky pass draws it; every pass that fades into the
// distance fades into it, so a far object melts into the sky right behind it instead of into a
// flat haze that shows as a pale veil against the deeper sky below the horizon.
uniform vec3 uSkyTop;
uniform vec3 uSkyBottom;
uniform float uTopElevation;
vec3 skyColour(float e, float sunCos) {
  // The camera looks down on the track, so often only the lowest sky shows: the gradient runs
  // from the horizon to the top of the screen, or higher up when the camera looks up.
  float t = smoothstep(-0.01, max(uTopElevation, 0.12), e);
  vec3 c = mix(uSkyBottom, uSkyTop, pow(t, 0.8));
  // Below the horizon the haze deepens a little towards the bottom of the screen.
  vec3 deep = mix(uSkyBottom, uSkyTop, 0.55) * 0.97;
  c = mix(c, deep, smoothstep(0.0, -0.75, e));
  // A brighter band just above the horizon, where the fog meets the sky.
  c = mix(c, mix(uSkyBottom, vec3(1.0), 0.35), exp(-abs(e) * 18.0) * 0.6);
  // The sun's glow: nothing a pixel can show below a cosine of 0.6 (0.6^8 * 0.06 is a quarter
  // of a step of eight bits), so most of the sky skips it; the powers by multiplying.
  float s = max(sunCos, 0.0);
  if (s < 0.6) return c;
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s40 = s8 * s8 * s8 * s8 * s8;
  float s200 = s40 * s40 * s40 * s40 * s40;
  return c + vec3(1.0, 0.96, 0.85) * (s200 * 0.35 + s8 * 0.06);
}
