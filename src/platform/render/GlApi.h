#pragma once
// The OpenGL entry points and the few questions asked about the context. On a desktop libepoxy
// finds the driver's functions at run time; a browser's WebGL 2 is OpenGL ES 3.0 and comes
// with the compiler's own headers.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace rl {

int GlContextVersion();                   // of the current context: 33 for 3.3, 30 for ES 3.0
bool GlContextIsDesktop();                // false for OpenGL ES (and WebGL)
bool GlHasExtension(const char* name);    // "GL_KHR_debug"

}  // namespace rl
