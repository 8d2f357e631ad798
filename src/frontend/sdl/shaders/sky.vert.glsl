// One triangle over the whole screen, on the far plane: drawn after the opaque passes with the
// depth test on, the sky is shaded only where nothing stands in front of it.
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vNdc = p * 2.0 - 1.0;
  gl_Position = vec4(vNdc, 1.0, 1.0);
}
