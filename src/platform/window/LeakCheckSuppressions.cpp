// Sanitizer builds check for leaks at exit. SDL's video layer and the GL driver it loads
// (Mesa, LLVM) keep a few allocations for the life of the process and unload their
// libraries before the check runs, so the blocks look lost and their stacks name no
// library. Pinning the driver's libraries keeps them mapped to the end, so the check can
// name them, and these lines tell it that what they hold is theirs, not ours.
#include "platform/window/LeakCheckSuppressions.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL2\n"
           "leak:libepoxy\n"
           "leak:libLLVM\n"
           "leak:_dri.so\n"
           "leak:libgallium\n"
           "leak:libGLX_mesa\n"
           "leak:libEGL_mesa\n"
           "leak:libglapi\n"
           "leak:libX11\n"
           "leak:libdbus\n";
}

namespace rl {

void PinGraphicsDriverForLeakCheck() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (!name || !*name) return 0;
            for (const char* part : {"LLVM", "_dri.so", "gallium", "GLX_mesa", "EGL_mesa", "glapi"})
                if (std::strstr(name, part)) {
                    dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                    break;
                }
            return 0;
        },
        nullptr);
}

}  // namespace rl
#else
namespace rl {
void PinGraphicsDriverForLeakCheck() {}
}  // namespace rl
#endif
