layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iShadow;
layout(location = 2) in float iAlpha;
layout(location = 3) in vec4 iBounds;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec3 vWorld;
flat out float vAlpha;
flat out vec4 vBounds;
void main() {
  vec3 w = vec3(iShadow.x + aCorner.x * iShadow.w, iShadow.y + 0.004, iShadow.z + aCorner.y * iShadow.w);
  vCorner = aCorner;
  vWorld = w;
  vAlpha = iAlpha;
  vBounds = iBounds;
  gl_Position = uViewProj * vec4(w, 1.0);
}
