// The page's WebGL 2 context.
#include "run/web/web_gl_context.hpp"

#include <emscripten/html5.h>

namespace crowdhop::web {

// Requests a WebGL 2 context on the #canvas element and makes it current for the GL calls that
// follow.
bool openCanvasContext() {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.antialias = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  attrs.premultipliedAlpha = EM_TRUE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context("#canvas", &attrs);
  // A handle of zero or below means creation failed, so it is never made current.
  return ctx > 0 && emscripten_webgl_make_context_current(ctx) == EMSCRIPTEN_RESULT_SUCCESS;
}

}  // namespace crowdhop::web
