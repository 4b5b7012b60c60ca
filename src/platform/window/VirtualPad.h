#pragma once
// A game controller that exists only in software: SDL's virtual joystick, plugged in as a
// standard pad. Its buttons and axes come back through SDL's event queue like a real pad's,
// so whatever drives it (the scripted player) goes through the window's own pad handling.
// Needs a window (SDL's controller subsystem is up); unplugged when it goes.
#include <memory>
#include <string>

#include "platform/input/Gamepad.h"

struct _SDL_Joystick;

namespace rl {

class VirtualPad {
public:
    // Null with the reason when SDL's controller subsystem is not up or refuses.
    static std::unique_ptr<VirtualPad> Plug(std::string* error = nullptr);
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    void SetButton(PadButton button, bool down);
    // Sticks -1..1, triggers 0..1.
    void SetAxis(PadAxis axis, float value);
    // Rumbles asked of it (a virtual pad takes them and does nothing else).
    int rumbles() const { return rumbles_; }

private:
    VirtualPad() = default;
    static int OnRumble(void* self, unsigned short low, unsigned short high);

    _SDL_Joystick* joystick_ = nullptr;
    int rumbles_ = 0;
};

}  // namespace rl
