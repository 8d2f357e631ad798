layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iSphere;
layout(location = 2) in vec4 iColor;
uniform mat4 uView;
uniform mat4 uProj;
uniform float uNear;
uniform float uPull;
out vec3 vViewPos;
flat out vec4 vSphere;
flat out vec4 vColor;
void main() {
  vec3 c = (uView * vec4(iSphere.xyz, 1.0)).xyz;
  float r = iSphere.w;
  float d2 = dot(c, c);
  float d = sqrt(d2);
  vec3 w = c / max(d, 1e-6);
  vec3 ref = abs(w.y) > 0.99 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
  vec3 u = normalize(cross(ref, w));
  vec3 v = cross(w, u);
  // The silhouette of a sphere seen in perspective, on the plane through its centre...
  float s = r * d / sqrt(max(d2 - r * r, 1e-6)) * 1.04;
  // ...moved along the same rays to the sphere's nearest point. The quad's own depth then
  // stands for the ball's: writing gl_FragDepth would switch off the early depth test, which
  // is what keeps a big crowd fast on a software rasteriser.
  // uPull brings the quad (and so the ball's depth) nearer still: a highlighted ball wins the
  // depth test against balls up to that far in front of it.
  float k = max(d - r - uPull, uNear * 1.001) / max(d, 1e-6);
  vec3 p = (c + (u * aCorner.x + v * aCorner.y) * s) * k;
  if (d2 <= r * r) p = vec3(0.0, 0.0, 1.0);  // camera inside: clipped away
  vViewPos = p;
  vSphere = vec4(c, r);
  vColor = iColor;
  gl_Position = uProj * vec4(p, 1.0);
}
