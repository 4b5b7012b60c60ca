#pragma once
// SDL's physical keys to the keys the game reads. Physical positions (scancodes), so that
// the keypad and arrows work whatever the keyboard layout or Num Lock say.
#include <SDL2/SDL_scancode.h>

#include "platform/input/Input.h"

namespace rl {

// KeyCode::None for keys the game does not read.
KeyCode KeyCodeFromScancode(SDL_Scancode scancode);

}  // namespace rl
