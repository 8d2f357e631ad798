// Screen shapes drawn from a signed distance: plain rectangles, rounded panels with a drop
// shadow, glossy buttons with a darker lip, and the pill track of the tutorial hand.
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProj;
uniform vec4 uRect;
uniform float uPad;
out vec2 vLocal;
void main() {
  vec2 ext = uRect.zw + vec2(uPad);
  vLocal = aCorner * ext;
  gl_Position = uViewProj * vec4(uRect.xy + vLocal, 0.0, 1.0);
}
