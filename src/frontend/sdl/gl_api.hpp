// The OpenGL functions the renderer uses, loaded at run time through SDL_GL_GetProcAddress so one
// binary runs on OpenGL ES 3.0 and on desktop OpenGL 3.3 core. Only the subset that both share is
// listed; the GLES 3 header supplies the types and constants.
#pragma once

#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

#include <string>

namespace crowdhop::sdl {

// X-macro list of every entry point: name without the "gl" prefix, and its function type.
#define CROWDHOP_GL_FUNCTIONS(X)                               \
  X(ActiveTexture, PFNGLACTIVETEXTUREPROC)                     \
  X(AttachShader, PFNGLATTACHSHADERPROC)                       \
  X(BindBuffer, PFNGLBINDBUFFERPROC)                           \
  X(BindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                 \
  X(BindTexture, PFNGLBINDTEXTUREPROC)                         \
  X(BindVertexArray, PFNGLBINDVERTEXARRAYPROC)                 \
  X(BlendEquation, PFNGLBLENDEQUATIONPROC)                     \
  X(BlendFunc, PFNGLBLENDFUNCPROC)                             \
  X(BlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)             \
  X(BufferData, PFNGLBUFFERDATAPROC)                           \
  X(BufferSubData, PFNGLBUFFERSUBDATAPROC)                     \
  X(Clear, PFNGLCLEARPROC)                                     \
  X(ClearColor, PFNGLCLEARCOLORPROC)                           \
  X(ClearDepthf, PFNGLCLEARDEPTHFPROC)                         \
  X(ColorMask, PFNGLCOLORMASKPROC)                             \
  X(CompileShader, PFNGLCOMPILESHADERPROC)                     \
  X(CreateProgram, PFNGLCREATEPROGRAMPROC)                     \
  X(CreateShader, PFNGLCREATESHADERPROC)                       \
  X(CullFace, PFNGLCULLFACEPROC)                               \
  X(DeleteBuffers, PFNGLDELETEBUFFERSPROC)                     \
  X(DeleteProgram, PFNGLDELETEPROGRAMPROC)                     \
  X(DeleteShader, PFNGLDELETESHADERPROC)                       \
  X(DeleteTextures, PFNGLDELETETEXTURESPROC)                   \
  X(DeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)           \
  X(DepthFunc, PFNGLDEPTHFUNCPROC)                             \
  X(DepthMask, PFNGLDEPTHMASKPROC)                             \
  X(Disable, PFNGLDISABLEPROC)                                 \
  X(DrawArrays, PFNGLDRAWARRAYSPROC)                           \
  X(DrawArraysInstanced, PFNGLDRAWARRAYSINSTANCEDPROC)         \
  X(DrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC)     \
  X(Enable, PFNGLENABLEPROC)                                   \
  X(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
  X(Finish, PFNGLFINISHPROC)                                   \
  X(Flush, PFNGLFLUSHPROC)                                     \
  X(FrontFace, PFNGLFRONTFACEPROC)                             \
  X(GenBuffers, PFNGLGENBUFFERSPROC)                           \
  X(GenTextures, PFNGLGENTEXTURESPROC)                         \
  X(GenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                 \
  X(GenerateMipmap, PFNGLGENERATEMIPMAPPROC)                   \
  X(GetError, PFNGLGETERRORPROC)                               \
  X(GetIntegerv, PFNGLGETINTEGERVPROC)                         \
  X(GetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)             \
  X(GetProgramiv, PFNGLGETPROGRAMIVPROC)                       \
  X(GetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)               \
  X(GetShaderiv, PFNGLGETSHADERIVPROC)                         \
  X(GetString, PFNGLGETSTRINGPROC)                             \
  X(GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)           \
  X(LinkProgram, PFNGLLINKPROGRAMPROC)                         \
  X(PixelStorei, PFNGLPIXELSTOREIPROC)                         \
  X(PolygonOffset, PFNGLPOLYGONOFFSETPROC)                     \
  X(ReadPixels, PFNGLREADPIXELSPROC)                           \
  X(ShaderSource, PFNGLSHADERSOURCEPROC)                       \
  X(TexImage2D, PFNGLTEXIMAGE2DPROC)                           \
  X(TexParameteri, PFNGLTEXPARAMETERIPROC)                     \
  X(Uniform1f, PFNGLUNIFORM1FPROC)                             \
  X(Uniform1i, PFNGLUNIFORM1IPROC)                             \
  X(Uniform2f, PFNGLUNIFORM2FPROC)                             \
  X(Uniform3f, PFNGLUNIFORM3FPROC)                             \
  X(Uniform4f, PFNGLUNIFORM4FPROC)                             \
  X(UniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)               \
  X(UseProgram, PFNGLUSEPROGRAMPROC)                           \
  X(VertexAttribDivisor, PFNGLVERTEXATTRIBDIVISORPROC)         \
  X(VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)         \
  X(Viewport, PFNGLVIEWPORTPROC)

struct GlApi {
#define CROWDHOP_GL_MEMBER(name, type) type name = nullptr;
  CROWDHOP_GL_FUNCTIONS(CROWDHOP_GL_MEMBER)
#undef CROWDHOP_GL_MEMBER

  // True for an OpenGL ES context, false for desktop core profile.
  bool gles = true;

  // Fills every entry point from the current context; on failure `missing` names the first
  // function that could not be found.
  bool load(bool isGles, std::string& missing);
  // The #version line (and default precision on ES) that every shader starts with.
  const char* shaderHeader() const;
};

// Compiles and links a vertex + fragment shader pair. Returns 0 and fills `log` on failure.
GLuint buildProgram(const GlApi& gl, const char* vertexBody, const char* fragmentBody,
                    std::string& log);

}  // namespace crowdhop::sdl
