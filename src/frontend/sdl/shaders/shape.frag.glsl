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
  } else if (uStyle == 4) {
    // A plain rounded rectangle (icons drawn from shapes).
    float sd = box(vLocal, hs, uRadius);
    float a = clamp(0.5 - sd, 0.0, 1.0) * uColor.a;
    c = vec4(uColor.rgb * a, a);
  } else {
    float sd = box(vLocal, hs, min(hs.x, hs.y));
    float a = (1.0 - smoothstep(-1.5, 1.5, sd)) * uColor.a;
    c = vec4(uColor.rgb * a, a);
  }
  oColor = c;
}
