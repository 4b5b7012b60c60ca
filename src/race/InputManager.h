#pragma once
// Turns the race screen's controls (and, on a desktop, a few keys and the mouse) into the
// riding inputs the rider controllers read every physics step, plus the showroom camera's
// turn and zoom. One per scene.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "platform/core/Types.h"

namespace rl {

class Button;
class GameObject;
class InGameButton;
class Slider;

class InputManager : public Component, public SceneInstance<InputManager> {
    RL_COMPONENT(InputManager)
    // Editor data.
    InGameButton* touchInput = nullptr;  // drag area that turns the showroom camera
    bool isOnMobile = false;             // true: the mouse and scroll wheel are not read
    float smoothValue = 5.f;             // per second, TurnPosition and ZoomValue fall back to 0

    // Showroom camera input.
    float ZoomValue = 0.f;
    Vec2 TurnPosition{0.f};
    bool isKeepRotating = false;

    // Race controls, placed in the scene.
    GameObject* conButton = nullptr;       // InGameButton
    GameObject* nextGearButton = nullptr;  // Button
    GameObject* preGearButton = nullptr;   // Button
    GameObject* brakeButton = nullptr;     // InGameButton
    GameObject* wheelieSlider = nullptr;   // Slider and InGameButton

    // Riding inputs, written every frame.
    bool isTangGa = false;    // throttle open
    bool isConPress = false;  // clutch pulled
    bool isBrake = false;
    float wheelieSliderValue = 0.f;  // slider value, smoothed
    float deltaWheelieValue = 0.f;   // recent downward slider movement, decaying

    // The player rides with a game controller: the on-screen controls fade out until the
    // next touch, and the left stick moves the wheelie slider.
    bool isPadInUse = false;

    // Sampling of the slider's downward movement.
    float deltaLogged = 0.f;
    float oldWheelieValue = 0.f;
    float updateDeltaWheelieValueTime = 0.f;

    // Clears held presses and installs the new rider's gear actions in place of the old ones.
    void AddGearFunctionListener(std::function<void()> nextGearAction, std::function<void()> preGearAction);
    // Manual shows the clutch and both gear buttons; automatic hides them.
    void SetToManualController();
    void SetToAutomaticController();
    void TouchInputCaculate();

    void Start() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("touchInput", touchInput);
        v("isOnMobile", isOnMobile);
        v("smoothValue", smoothValue);
        v("conButton", conButton);
        v("nextGearButton", nextGearButton);
        v("preGearButton", preGearButton);
        v("brakeButton", brakeButton);
        v("wheelieSlider", wheelieSlider);
    }

private:
    void DeltaWheelieValueCaculate();
    void TrackPadUse();
    void ReadRidingInputs();
    void FadeTouchControls();
    void SetGearLayoutVisible(bool visible);

    // Looked up on use rather than cached, so a widget removed from its object is simply skipped.
    Slider* slider() const;
    InGameButton* sliderPress() const;
    InGameButton* clutchPress() const;
    InGameButton* brakePress() const;
    Button* nextGear() const;
    Button* preGear() const;
};

}  // namespace rl
