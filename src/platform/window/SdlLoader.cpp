// SDL is opened the first time a window or a sound device asks for it, not when the program
// starts: libSDL2 pulls in the whole X11, Wayland, PulseAudio and ALSA stack (about fifty
// libraries), which a headless run or a sim tool never uses and should not pay for.
//
// The game calls SDL's functions by their usual names; the ones it uses are defined here and
// forward to the library once it is loaded. A function the game starts using must be added
// below, or the link fails and says which.
#include "platform/window/SdlLoader.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include <SDL2/SDL.h>

namespace rl {
namespace {

// Loaded once per process (like the dynamic linker's own table), then only read.
struct SdlLibrary {
    void* handle = nullptr;
    std::string error;
};

const SdlLibrary& Library() {
    static const SdlLibrary library = [] {
        SdlLibrary l;
        for (const char* name : {"libSDL2-2.0.so.0", "libSDL2.so"}) {
            l.handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (l.handle) return l;
        }
        const char* why = dlerror();
        l.error = std::string("cannot load SDL 2 (") + (why ? why : "libSDL2-2.0.so.0 not found") + ")";
        return l;
    }();
    return library;
}

void* Symbol(const char* name) {
    const SdlLibrary& l = Library();
    return l.handle ? dlsym(l.handle, name) : nullptr;
}

// The library's own function of that name, or null when SDL cannot be loaded.
template <class Fn>
Fn Resolve(const char* name) {
    return reinterpret_cast<Fn>(Symbol(name));
}

}  // namespace

bool SdlLoaded() {
    // Asked without loading it: dlopen with RTLD_NOLOAD only finds a library already there.
    void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

SdlPreload::SdlPreload() : worker_([] { (void)Library(); }) {}

SdlPreload::~SdlPreload() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace rl

// Each forwarder resolves its function once. Without the library, the calls that open
// something fail the way SDL reports a failure (so the caller's usual error path runs, and
// SDL_GetError says why); the rest are only reached after one of those succeeded.
#define RL_SDL_FORWARD(ret, name, params, args, fallback)                          \
    extern "C" ret SDLCALL name params {                                          \
        static const auto fn = rl::Resolve<ret(SDLCALL*) params>(#name);           \
        if (!fn) return fallback;                                                  \
        return fn args;                                                            \
    }
#define RL_SDL_FORWARD_VOID(name, params, args)                                    \
    extern "C" void SDLCALL name params {                                         \
        static const auto fn = rl::Resolve<void(SDLCALL*) params>(#name);          \
        if (fn) fn args;                                                           \
    }

extern "C" const char* SDLCALL SDL_GetError(void) {
    static const auto fn = rl::Resolve<const char*(SDLCALL*)(void)>("SDL_GetError");
    return fn ? fn() : rl::Library().error.c_str();
}

RL_SDL_FORWARD(int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
RL_SDL_FORWARD_VOID(SDL_QuitSubSystem, (Uint32 flags), (flags))
RL_SDL_FORWARD(Uint32, SDL_WasInit, (Uint32 flags), (flags), 0)
RL_SDL_FORWARD_VOID(SDL_Quit, (void), ())
RL_SDL_FORWARD(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)

RL_SDL_FORWARD(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
               (title, x, y, w, h, flags), nullptr)
RL_SDL_FORWARD_VOID(SDL_DestroyWindow, (SDL_Window * window), (window))
RL_SDL_FORWARD_VOID(SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
RL_SDL_FORWARD(const char*, SDL_GetCurrentVideoDriver, (void), (), nullptr)

RL_SDL_FORWARD_VOID(SDL_GL_ResetAttributes, (void), ())
RL_SDL_FORWARD(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value), -1)
RL_SDL_FORWARD(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window), nullptr)
RL_SDL_FORWARD_VOID(SDL_GL_DeleteContext, (SDL_GLContext context), (context))
RL_SDL_FORWARD(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context), -1)
RL_SDL_FORWARD_VOID(SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))
RL_SDL_FORWARD(int, SDL_GL_SetSwapInterval, (int interval), (interval), -1)
RL_SDL_FORWARD_VOID(SDL_GL_SwapWindow, (SDL_Window * window), (window))

RL_SDL_FORWARD(int, SDL_PollEvent, (SDL_Event * event), (event), 0)
RL_SDL_FORWARD(int, SDL_PushEvent, (SDL_Event * event), (event), -1)
RL_SDL_FORWARD_VOID(SDL_StartTextInput, (void), ())
RL_SDL_FORWARD_VOID(SDL_StopTextInput, (void), ())
RL_SDL_FORWARD(int, SDL_GetNumTouchDevices, (void), (), 0)

RL_SDL_FORWARD(SDL_AudioDeviceID, SDL_OpenAudioDevice,
               (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                int allowed_changes),
               (device, iscapture, desired, obtained, allowed_changes), 0)
RL_SDL_FORWARD_VOID(SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on))
RL_SDL_FORWARD_VOID(SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))
RL_SDL_FORWARD(const char*, SDL_GetCurrentAudioDriver, (void), (), nullptr)

// Game controllers, and the virtual one the scripted player plugs in.
RL_SDL_FORWARD(SDL_GameController*, SDL_GameControllerOpen, (int joystick_index), (joystick_index), nullptr)
RL_SDL_FORWARD_VOID(SDL_GameControllerClose, (SDL_GameController * gamecontroller), (gamecontroller))
RL_SDL_FORWARD(SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * gamecontroller),
               (gamecontroller), nullptr)
RL_SDL_FORWARD(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick), -1)
RL_SDL_FORWARD(int, SDL_GameControllerRumble,
               (SDL_GameController * gamecontroller, Uint16 low_frequency_rumble, Uint16 high_frequency_rumble,
                Uint32 duration_ms),
               (gamecontroller, low_frequency_rumble, high_frequency_rumble, duration_ms), -1)
RL_SDL_FORWARD(int, SDL_JoystickAttachVirtualEx, (const SDL_VirtualJoystickDesc* desc), (desc), -1)
RL_SDL_FORWARD(int, SDL_JoystickDetachVirtual, (int device_index), (device_index), -1)
RL_SDL_FORWARD(int, SDL_NumJoysticks, (void), (), 0)
RL_SDL_FORWARD(SDL_JoystickID, SDL_JoystickGetDeviceInstanceID, (int device_index), (device_index), -1)
RL_SDL_FORWARD(SDL_Joystick*, SDL_JoystickOpen, (int device_index), (device_index), nullptr)
RL_SDL_FORWARD_VOID(SDL_JoystickClose, (SDL_Joystick * joystick), (joystick))
RL_SDL_FORWARD(int, SDL_JoystickSetVirtualAxis, (SDL_Joystick * joystick, int axis, Sint16 value),
               (joystick, axis, value), -1)
RL_SDL_FORWARD(int, SDL_JoystickSetVirtualButton, (SDL_Joystick * joystick, int button, Uint8 value),
               (joystick, button, value), -1)
