#include "platform/window/VirtualPad.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL.h>

namespace rl {

int VirtualPad::OnRumble(void* self, Uint16, Uint16) {
    ++static_cast<VirtualPad*>(self)->rumbles_;
    return 0;
}

std::unique_ptr<VirtualPad> VirtualPad::Plug(std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<VirtualPad> {
        if (error) *error = why;
        return nullptr;
    };
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return fail("game controllers are not up (no window)");
    // A scripted pad plays whether or not the window has the focus (Xvfb has no window manager).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    std::unique_ptr<VirtualPad> pad(new VirtualPad());
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "RevLine virtual pad";
    desc.userdata = pad.get();
    desc.Rumble = &VirtualPad::OnRumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return fail(std::string("no virtual pad (") + SDL_GetError() + ")");
    pad->joystick_ = SDL_JoystickOpen(index);
    if (!pad->joystick_) {
        SDL_JoystickDetachVirtual(index);
        return fail(std::string("the virtual pad could not be opened (") + SDL_GetError() + ")");
    }
    // A virtual axis starts at the middle of its range, which a trigger reads as half pulled.
    pad->SetAxis(PadAxis::TriggerLeft, 0.f);
    pad->SetAxis(PadAxis::TriggerRight, 0.f);
    return pad;
}

VirtualPad::~VirtualPad() {
    // Once the window has shut the controllers down, SDL has closed the joystick itself.
    if (!joystick_ || !SDL_WasInit(SDL_INIT_JOYSTICK)) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
}

void VirtualPad::SetButton(PadButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, int(button), down ? 1 : 0);
}

void VirtualPad::SetAxis(PadAxis axis, float value) {
    if (!std::isfinite(value)) return;
    const bool trigger = axis == PadAxis::TriggerLeft || axis == PadAxis::TriggerRight;
    // The controller layer turns a trigger's whole joystick range into 0..1.
    const float raw = trigger ? std::clamp(value, 0.f, 1.f) * 65535.f - 32768.f : std::clamp(value, -1.f, 1.f) * 32767.f;
    SDL_JoystickSetVirtualAxis(joystick_, int(axis), Sint16(std::lround(std::clamp(raw, -32768.f, 32767.f))));
}

}  // namespace rl
