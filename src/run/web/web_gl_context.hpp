// The page's WebGL 2 context on its canvas, made current, with the attributes the game draws
// with: an opaque canvas with a depth buffer, no antialiasing and no stencil.
#pragma once

namespace crowdhop::web {

// False when the browser gives no such context.
bool openCanvasContext();

}  // namespace crowdhop::web
