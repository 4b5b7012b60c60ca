#pragma once
// SDL is loaded on first use (see SdlLoader.cpp): headless runs never load the windowing and
// sound libraries.
#include <thread>

namespace rl {

// Whether libSDL2 is in the process yet (it never is before a window or sound device is asked for).
bool SdlLoaded();

// Loads SDL (and the windowing and sound libraries it pulls in) on a worker thread while the
// caller goes on, for a run that is about to open a window: the first SDL call then finds it
// loaded or waits for the rest. Joined when it goes.
class SdlPreload {
public:
    SdlPreload();
    ~SdlPreload();
    SdlPreload(const SdlPreload&) = delete;
    SdlPreload& operator=(const SdlPreload&) = delete;

private:
    std::thread worker_;
};

}  // namespace rl
