/*
 * Turns a physical key into the game's key code with one stateless switch: named keys by case,
 * letters by their offset from A, and None for the rest.
 */
#include "platform/window/KeyMap.h"

namespace rl {

KeyCode KeyCodeFromScancode(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
        case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;  // a phone's back button
        case SDL_SCANCODE_RETURN: return KeyCode::Return;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        // The digits are listed singly because SDL numbers the keypad 1 to 9 and then 0, so
        // counting up from SDL_SCANCODE_KP_0 would miss them.
        case SDL_SCANCODE_KP_0: return KeyCode::Keypad0;
        case SDL_SCANCODE_KP_1: return KeyCode::Keypad1;
        case SDL_SCANCODE_KP_2: return KeyCode::Keypad2;
        case SDL_SCANCODE_KP_3: return KeyCode::Keypad3;
        case SDL_SCANCODE_KP_4: return KeyCode::Keypad4;
        case SDL_SCANCODE_KP_5: return KeyCode::Keypad5;
        case SDL_SCANCODE_KP_6: return KeyCode::Keypad6;
        case SDL_SCANCODE_KP_7: return KeyCode::Keypad7;
        case SDL_SCANCODE_KP_8: return KeyCode::Keypad8;
        case SDL_SCANCODE_KP_9: return KeyCode::Keypad9;
        case SDL_SCANCODE_KP_PLUS: return KeyCode::KeypadPlus;
        case SDL_SCANCODE_KP_MINUS: return KeyCode::KeypadMinus;
        // Stays distinct from Return, so code that accepts either Enter key must test both codes.
        case SDL_SCANCODE_KP_ENTER: return KeyCode::KeypadEnter;
        case SDL_SCANCODE_CLEAR:
        case SDL_SCANCODE_KP_CLEAR: return KeyCode::Clear;
        case SDL_SCANCODE_KP_PERIOD: return KeyCode::KeypadPeriod;
        // SDL_SCANCODE_D is three past SDL_SCANCODE_A, so it becomes the code three past
        // KeyCode::A; reordering the letters in KeyCode would break this.
        default:
            // SDL numbers the letters A to Z in a row, as the game does.
            if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
                return KeyCode(int(KeyCode::A) + (scancode - SDL_SCANCODE_A));
            // The digit row above the letters and the function keys end here too; a newly read key
            // needs its own case.
            return KeyCode::None;
    }
}

}  // namespace rl
