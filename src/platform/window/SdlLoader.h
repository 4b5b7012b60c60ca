#pragma once
// SDL is loaded on first use (see SdlLoader.cpp): headless runs never load the windowing and
// sound libraries.
namespace rl {

// Whether libSDL2 is in the process yet (it never is before a window or sound device is asked for).
bool SdlLoaded();

}  // namespace rl
