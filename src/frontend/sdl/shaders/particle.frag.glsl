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
