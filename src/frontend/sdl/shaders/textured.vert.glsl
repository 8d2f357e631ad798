// A textured quad spanned by an origin and two edge vectors; in pixels for the screen (with a
// pixel projection) or in world units for labels in the scene.
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProj;
uniform vec3 uOrigin;
uniform vec3 uRight;
uniform vec3 uUpAxis;
out vec2 vUv;
out vec3 vWorld;
void main() {
  vec2 k = aCorner * 0.5 + 0.5;
  vec3 p = uOrigin + uRight * k.x + uUpAxis * k.y;
  vUv = vec2(k.x, 1.0 - k.y);
  vWorld = p;
  gl_Position = uViewProj * vec4(p, 1.0);
}
