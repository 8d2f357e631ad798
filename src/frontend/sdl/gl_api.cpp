// Run-time loading of the GL entry points and shader program building.
#include "frontend/sdl/gl_api.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5_webgl.h>
#define CROWDHOP_GL_PROC(name) emscripten_webgl_get_proc_address(name)
#else
#include <SDL.h>
#define CROWDHOP_GL_PROC(name) SDL_GL_GetProcAddress(name)
#endif

#include <vector>

namespace crowdhop::sdl {

// Resolves the GL functions by name at run time and builds shader programs from source text. load
// has to succeed before buildProgram is used, since the GL calls go through the pointers it fills,
// and it sets gles, from which shaderHeader picks the GLSL version. buildProgram compiles both
// stages, links them and leaves the program for the caller to delete; a failure deletes the
// objects made so far.
bool GlApi::load(bool isGles, std::string& missing) {
  gles = isGles;
// Expands to one lookup per list entry: ActiveTexture is filled from "glActiveTexture". The first
// miss returns at once, so entries after it are not looked up.
#define CROWDHOP_GL_LOAD(name, type)                           \
  name = reinterpret_cast<type>(CROWDHOP_GL_PROC("gl" #name)); \
  if (!name) {                                                 \
    missing = "gl" #name;                                      \
    return false;                                              \
  }
  CROWDHOP_GL_FUNCTIONS(CROWDHOP_GL_LOAD)
#undef CROWDHOP_GL_LOAD
  return true;
}

const char* GlApi::shaderHeader() const {
  return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
              : "#version 330 core\n";
}

namespace {

GLuint compile(const GlApi& gl, GLenum kind, const char* header, const char* body,
               std::string& log) {
  const GLuint s = gl.CreateShader(kind);
  // The header is a separate first string because #version must come before any other code, so a
  // body must not bring its own. The null lengths passed below mean that both strings are
  // null-terminated.
  const char* parts[2] = {header, body};
  gl.ShaderSource(s, 2, parts, nullptr);
  gl.CompileShader(s);
  GLint ok = 0;
  gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    gl.GetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
    // The reported length includes the terminating null and is 0 when there is no log; keeping at
    // least one zeroed char makes text.data() a valid empty string then.
    std::vector<char> text(static_cast<size_t>(n > 1 ? n : 1));
    gl.GetShaderInfoLog(s, static_cast<GLsizei>(text.size()), nullptr, text.data());
    log = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") +
          text.data();
    gl.DeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint buildProgram(const GlApi& gl, const char* vertexBody, const char* fragmentBody,
                    std::string& log) {
  const GLuint vs = compile(gl, GL_VERTEX_SHADER, gl.shaderHeader(), vertexBody, log);
  if (!vs) return 0;
  const GLuint fs = compile(gl, GL_FRAGMENT_SHADER, gl.shaderHeader(), fragmentBody, log);
  if (!fs) {
    gl.DeleteShader(vs);
    return 0;
  }
  const GLuint p = gl.CreateProgram();
  gl.AttachShader(p, vs);
  gl.AttachShader(p, fs);
  gl.LinkProgram(p);
  // GL only marks an attached shader for deletion and frees it along with the program, so the
  // program stays usable and the caller has just one object to delete.
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = 0;
  gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    gl.GetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
    std::vector<char> text(static_cast<size_t>(n > 1 ? n : 1));
    gl.GetProgramInfoLog(p, static_cast<GLsizei>(text.size()), nullptr, text.data());
    log = std::string("link: ") + text.data();
    gl.DeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace crowdhop::sdl
