#include "race/InputManager.h"

#include <algorithm>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Mathf.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "economy/GameSettingsStore.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiFocusNavigator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "race/InGameButton.h"

namespace rl {
namespace {

// Slider units per second the smoothed wheelie value follows the finger at.
constexpr float kWheelieFollowRate = 6.f;
// Seconds between samples of the slider's downward movement.
constexpr float kWheelieSampleInterval = 0.1f;
// Per second, the recorded drop fades back to 0.
constexpr float kWheelieDeltaDecay = 0.6f;
// Where a new rider's wheelie slider starts.
constexpr float kSliderRest = 0.5f;
// Per second, the on-screen controls fade out (and back in) when the pad takes over.
constexpr float kControlsFadeRate = 4.f;
// How faint they get: still findable for a thumb that wants them back.
constexpr float kControlsFadedAlpha = 0.f;

// Gives null both for an unset object and for one without the component, so callers need a single
// check.
template <class T>
T* On(GameObject* object) {
    return object ? object->GetComponent<T>() : nullptr;
}

bool Held(const InGameButton* button) { return button && button->IsPress; }

void Release(InGameButton* button) {
    if (button) button->IsPress = false;
}

void ReplaceClick(Button* button, std::function<void()> action) {
    if (!button) return;
    // The old listeners go first; otherwise one click would also shift the previous rider's gears.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
}

void SetVisible(GameObject* object, bool visible) {
    if (object) object->SetActive(visible);
}

template <class T>
void CheckWired(GameObject* object, const char* field) {
    if (!object) {
        Log::Error(std::string("InputManager: ") + field + " is not set");
    } else if (!object->GetComponent<T>()) {
        Log::Error(std::string("InputManager: ") + field + " \"" + object->name() + "\" has no " + T::kTypeName);
    }
}

}  // namespace

Slider* InputManager::slider() const { return On<Slider>(wheelieSlider); }
InGameButton* InputManager::sliderPress() const { return On<InGameButton>(wheelieSlider); }
InGameButton* InputManager::clutchPress() const { return On<InGameButton>(conButton); }
InGameButton* InputManager::brakePress() const { return On<InGameButton>(brakeButton); }
Button* InputManager::nextGear() const { return On<Button>(nextGearButton); }
Button* InputManager::preGear() const { return On<Button>(preGearButton); }

void InputManager::Start() {
    // A control missing from the scene is reported once here and then ignored.
    if (!touchInput) Log::Error("InputManager: touchInput is not set");
    CheckWired<InGameButton>(conButton, "conButton");
    CheckWired<Button>(nextGearButton, "nextGearButton");
    CheckWired<Button>(preGearButton, "preGearButton");
    CheckWired<InGameButton>(brakeButton, "brakeButton");
    CheckWired<Slider>(wheelieSlider, "wheelieSlider");
    // The slider object needs two components: Slider for its position and InGameButton for the
    // press that opens the throttle. The guard keeps an unset field from being logged twice.
    if (wheelieSlider) CheckWired<InGameButton>(wheelieSlider, "wheelieSlider");
}

void InputManager::Update() {
    const float dt = time().deltaTime;
    if (const Slider* s = slider()) wheelieSliderValue = StepToward(wheelieSliderValue, s->value(), kWheelieFollowRate * dt);

    TrackPadUse();
    ReadRidingInputs();
    FadeTouchControls();

    DeltaWheelieValueCaculate();
    TouchInputCaculate();
}

void InputManager::TrackPadUse() {
    const Input& input = scene().System<Input>();
    if (input.pad().activeThisFrame()) isPadInUse = true;
    // A finger (or the mouse) on the screen hands the race back to the touch controls.
    for (const Touch& t : input.touches())
        if (t.phase == TouchPhase::Began) isPadInUse = false;
    if (!input.pad().connected()) isPadInUse = false;
}

void InputManager::ReadRidingInputs() {
    // A paused race keeps what was held; a button pressed on the pause panel shifts nothing.
    if (time().timeScale == 0.f) return;
    const Input& input = scene().System<Input>();
    const Gamepad& pad = input.pad();
    const RaceKeys& keys = scene().System<GameSettingsStore>().keys();
    // The left stick stands in for the thumb on the slider: at rest in the middle, pulled
    // down the harder the lower, as the slider is.
    if (isPadInUse)
        if (Slider* s = slider()) s->setValue(std::clamp(kSliderRest - kSliderRest * pad.GetAxis(PadAxis::LeftY), 0.f, 1.f));

    const RacePad& padKeys = scene().System<GameSettingsStore>().pad();
    isTangGa = input.GetKey(keys.throttle) || Held(sliderPress()) || padKeys.throttle.Held(pad);
    isConPress = input.GetKey(keys.clutch) || Held(clutchPress()) || padKeys.ClutchHeld(pad);
    isBrake = input.GetKey(keys.brake) || Held(brakePress()) || padKeys.brake.Held(pad);

    // Desktop shifting acts on release, pad shifting on the press, both through the same
    // actions the gear buttons run.
    // The pad's buttons shift only while the race is ridden: on the line A presses FIGHT.
    const UiFocusNavigator* menus = UiFocusNavigator::Instance;
    const bool padRides = !menus || menus->suspended;
    const bool up = input.GetKeyUp(keys.gearUp) || (padRides && padKeys.GearUpPressed(pad));
    const bool down = input.GetKeyUp(keys.gearDown) || (padRides && padKeys.gearDown.Pressed(pad));
    if (up)
        if (const Button* b = nextGear()) b->onClick.Invoke();
    if (down)
        if (const Button* b = preGear()) b->onClick.Invoke();
}

void InputManager::FadeTouchControls() {
    const float target = isPadInUse ? kControlsFadedAlpha : 1.f;
    const float step = kControlsFadeRate * time().unscaledDeltaTime;
    for (GameObject* control : {conButton, nextGearButton, preGearButton, brakeButton, wheelieSlider}) {
        if (!control) continue;
        CanvasGroup* group = control->GetComponent<CanvasGroup>();
        if (!group && target == 1.f) continue;
        if (!group) group = &control->AddComponent<CanvasGroup>();
        group->alpha = StepToward(group->alpha, target, step);
    }
}

// Compares the slider with its position at the last sample, about every 0.1 s. Pulled from 0.8 to
// 0.5 between samples, it logs a drop of 0.3, which then fades at 0.6 per second and is gone after
// half a second. An upward move logs a negative number and leaves deltaWheelieValue to its fade.
void InputManager::DeltaWheelieValueCaculate() {
    const float dt = time().deltaTime;
    if (updateDeltaWheelieValueTime <= 0.f) {
        // Without a slider nothing moves, so the sample records no drop.
        const Slider* s = slider();
        const float current = s ? s->value() : oldWheelieValue;
        deltaLogged = oldWheelieValue - current;
        oldWheelieValue = current;
        updateDeltaWheelieValueTime = kWheelieSampleInterval;
        // Only a larger drop replaces the current one, so a small movement can't cut short a
        // strong pull that is still fading.
        if (deltaWheelieValue < deltaLogged) deltaWheelieValue = deltaLogged;
    } else {
        updateDeltaWheelieValueTime -= dt;
    }
    // The fade runs on sampling frames too, so a new drop of 0.3 already reads 0.29 at 60 frames
    // per second.
    deltaWheelieValue = StepToward(deltaWheelieValue, 0.f, kWheelieDeltaDecay * dt);
}

void InputManager::TouchInputCaculate() {
    isKeepRotating = Held(touchInput);
    // On mobile only isKeepRotating is refreshed here; TurnPosition and ZoomValue are left as they
    // are.
    if (isOnMobile) return;

    const Input& input = scene().System<Input>();
    const float step = smoothValue * time().deltaTime;
    if (isKeepRotating) {
        TurnPosition = Vec2(input.mouseX(), input.mouseY());
    } else {
        TurnPosition.x = StepToward(TurnPosition.x, 0.f, step);
        TurnPosition.y = StepToward(TurnPosition.y, 0.f, step);
    }
    const float scroll = input.mouseScroll();
    // A scroll replaces the zoom at once. With the default smoothValue of 5, a value of 1 then
    // fades to 0 in 0.2 s.
    ZoomValue = scroll != 0.f ? scroll : StepToward(ZoomValue, 0.f, step);
}

void InputManager::AddGearFunctionListener(std::function<void()> nextGearAction,
                                           std::function<void()> preGearAction) {
    // A press carried over from the previous rider must not count; it needs a new touch.
    Release(sliderPress());
    Release(clutchPress());
    Release(brakePress());
    // Update would recompute these only on its next run, and a physics step before that would
    // still read the old rider's input.
    isTangGa = false;
    isConPress = false;
    isBrake = false;

    if (Slider* s = slider()) s->setValue(kSliderRest);

    deltaWheelieValue = 0.f;
    deltaLogged = 0.f;
    // Zero is below the rest position, so the first sample gives 0 - 0.5 = -0.5 and records no
    // drop. An old 0.9 left here would log a false pull of 0.4.
    oldWheelieValue = 0.f;
    updateDeltaWheelieValueTime = kWheelieSampleInterval;

    ReplaceClick(nextGear(), std::move(nextGearAction));
    ReplaceClick(preGear(), std::move(preGearAction));
}

// The brake and the slider are left alone, as both layouts use them. Hiding the clutch also ends
// its press, through InGameButton::OnDisable.
void InputManager::SetGearLayoutVisible(bool visible) {
    SetVisible(conButton, visible);
    SetVisible(nextGearButton, visible);
    SetVisible(preGearButton, visible);
}

void InputManager::SetToManualController() { SetGearLayoutVisible(true); }

void InputManager::SetToAutomaticController() { SetGearLayoutVisible(false); }

RL_REGISTER_COMPONENT(InputManager)

}  // namespace rl
