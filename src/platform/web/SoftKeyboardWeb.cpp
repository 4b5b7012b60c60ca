#include "platform/web/SoftKeyboard.h"

#include <emscripten.h>

#include <cstring>
#include <string_view>

#include <SDL2/SDL.h>

EM_JS(void, rl_web_soft_keyboard, (int on), {
    if (Module.revlineSoftKeyboard) Module.revlineSoftKeyboard(on !== 0);
});

namespace rl {

void ShowSoftKeyboard(bool on) { rl_web_soft_keyboard(on ? 1 : 0); }

}  // namespace rl

// Text the page's field received without a key press SDL saw (a soft keyboard's, an input
// method's), as text events of at most SDL's size, split between whole characters.
extern "C" EMSCRIPTEN_KEEPALIVE void rl_web_typed(const char* text) {
    if (!text) return;
    std::string_view rest(text);
    constexpr std::size_t kRoom = sizeof(SDL_TextInputEvent::text) - 1;
    while (!rest.empty()) {
        std::size_t n = rest.size() < kRoom ? rest.size() : kRoom;
        while (n < rest.size() && n > 0 && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80) --n;
        if (n == 0) return;
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::memcpy(event.text.text, rest.data(), n);
        event.text.text[n] = '\0';
        SDL_PushEvent(&event);
        rest.remove_prefix(n);
    }
}

// A soft keyboard's delete, which comes as an edit of the page's field rather than as a key.
extern "C" EMSCRIPTEN_KEEPALIVE void rl_web_typed_backspace() {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
        event.key.keysym.sym = SDLK_BACKSPACE;
        SDL_PushEvent(&event);
    }
}
