layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 iCentre;
layout(location = 3) in vec3 iAxisX;
layout(location = 4) in vec3 iAxisY;
layout(location = 5) in vec3 iAxisZ;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
out vec3 vSize;
out vec4 vColor;
void main() {
  vec3 w = iCentre + iAxisX * aPos.x + iAxisY * aPos.y + iAxisZ * aPos.z;
  vec3 s = max(vec3(length(iAxisX), length(iAxisY), length(iAxisZ)), vec3(1e-5));
  vNormal = iAxisX * (aNormal.x / (s.x * s.x)) + iAxisY * (aNormal.y / (s.y * s.y)) +
            iAxisZ * (aNormal.z / (s.z * s.z));
  vWorld = w;
  vLocal = aPos;
  vSize = s;
  vColor = iColor;
  gl_Position = uViewProj * vec4(w, 1.0);
}
