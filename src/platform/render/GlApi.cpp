/*
 * Answers the questions about the current OpenGL context by asking libepoxy directly.
 */
#include "platform/render/GlApi.h"

namespace rl {

int GlContextVersion() { return epoxy_gl_version(); }
bool GlContextIsDesktop() { return epoxy_is_desktop_gl(); }
bool GlHasExtension(const char* name) { return epoxy_has_gl_extension(name); }

}  // namespace rl
