/*
 * Hooks a click listener onto the button at start; each click then plays, through the shared
 * UI_FXsound object, the sound named by the component's field.
 */
#include "frontend/ButtonFXsound.h"

#include "frontend/UI_FXsound.h"
#include "platform/core/GameObject.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"

namespace rl {

void ButtonFXsound::Start() {
    // Without a Button on the same object nothing is hooked up, and no error is raised.
    if (Button* button = GetComponent<Button>()) button->onClick.AddListener([this] { Play(); });
}

void ButtonFXsound::Play() const {
    UI_FXsound* sounds = UI_FXsound::Instance;
    if (!sounds) return;
    // The field is read at click time, so changing it after Start affects the next click.
    switch (sound) {
        case ButtonSoundKind::Start: sounds->PlayStartButtonSound(); break;
        case ButtonSoundKind::CanvasButton: sounds->PlayCanvasButtonSound(); break;
        case ButtonSoundKind::TabButton: sounds->PlayTabButtonSound(); break;
        case ButtonSoundKind::ItemButton: sounds->PlayItemButtonSound(); break;
        case ButtonSoundKind::SelectButton: sounds->PlaySelectButtonSound(); break;
        case ButtonSoundKind::OkMessenger: sounds->Play_OKmessengerButton(); break;
        case ButtonSoundKind::CancelMessenger: sounds->Play_CANCELmessengerButton(); break;
    }
}

RL_REGISTER_COMPONENT(ButtonFXsound)

}  // namespace rl
