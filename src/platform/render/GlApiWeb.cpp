/*
 * Gives a browser page fixed answers for the context's version and kind, and looks extensions up
 * in the driver's space-separated list.
 */
#include "platform/render/GlApi.h"

#include <cstring>
#include <string_view>

namespace rl {

// WebGL 2 is the only context a page asks for.
int GlContextVersion() { return 30; }
bool GlContextIsDesktop() { return false; }

bool GlHasExtension(const char* name) {
    const auto* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all || !name) return false;
    const std::string_view list(all), wanted(name);
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find(' ', at);
        if (end == std::string_view::npos) end = list.size();
        // Whole names are compared, so a name that merely begins a longer one does not match.
        if (list.substr(at, end - at) == wanted) return true;
        at = end + 1;
    }
    return false;
}

}  // namespace rl
