layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 iPos;
layout(location = 2) in vec4 iParams;
layout(location = 3) in vec4 iColor;
uniform mat4 uView;
uniform mat4 uProj;
uniform int uMode;
out vec2 vCorner;
out float vDepth;
flat out vec4 vColor;
flat out float vShape;
void main() {
  float cs = cos(iParams.z), sn = sin(iParams.z);
  vec2 q = aCorner * vec2(iParams.x * iParams.y, iParams.x);
  vec2 off = vec2(q.x * cs - q.y * sn, q.x * sn + q.y * cs);
  vCorner = aCorner;
  vColor = iColor;
  vShape = iParams.w;
  if (uMode == 0) {
    vec3 v = (uView * vec4(iPos, 1.0)).xyz;
    v.xy += off;
    vDepth = -v.z;
    gl_Position = uProj * vec4(v, 1.0);
  } else {
    vDepth = 0.0;
    gl_Position = uProj * vec4(iPos.xy + off, 0.0, 1.0);
  }
}
