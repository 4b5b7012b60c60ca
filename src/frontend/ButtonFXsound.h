#pragma once
// Plays one of the interface sounds when the button on its object is clicked, so the click
// sound is scene data and stays when code rewires the button's actions.
#include <cstdint>

#include "platform/core/Component.h"

namespace rl {

enum class ButtonSoundKind : int32_t {
    Start = 0,
    CanvasButton = 1,
    TabButton = 2,
    ItemButton = 3,
    SelectButton = 4,
    OkMessenger = 5,
    CancelMessenger = 6,
};

class ButtonFXsound : public Component {
    RL_COMPONENT(ButtonFXsound)
public:
    ButtonSoundKind sound = ButtonSoundKind::CanvasButton;

    void Start() override;
    void Play() const;

    template <class V>
    void Fields(V& v) {
        v("sound", sound);
    }
};

}  // namespace rl
