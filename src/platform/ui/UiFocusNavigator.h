#pragma once
// Menus without a finger: the pad's d-pad or left stick, or the arrow keys, move a visible
// focus frame between the controls on screen (to the nearest one that way), and along a
// scrolling list to its next row, which scrolls into view; A, Return or
// keypad Enter presses the focused one; B or Escape presses the screen's back arrow (a control
// named "Back Button"), where it has one. The frame shows once the pad or keys are used and
// goes at the next touch. While a game screen reads those buttons itself (a race being
// ridden), it suspends the navigator.
#include <array>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "platform/core/Types.h"

namespace rl {

class GameObject;
class UiScreenReader;

class UiFocusNavigator : public Component, public SceneInstance<UiFocusNavigator> {
    RL_COMPONENT(UiFocusNavigator)
    static constexpr const char* kBackButtonName = "Back Button";
    static constexpr float kStickPush = 0.5f;  // a stick pushed this far is one step

    bool suspended = false;
    // A screen reads the pad and the keys itself for a moment (a binding waiting for its new
    // button): the frame stays where it is and no step, press or back is taken.
    bool captured = false;
    GameObject* focused = nullptr;  // the control with the focus, or none

    // A focus navigator on its own canvas in the scene, unless there is one.
    static UiFocusNavigator& EnsureIn(Scene& scene);
    // A screen puts the focus on its main control (a race's FIGHT, a panel's RESUME); `show`
    // when the pad or keys opened it, so the frame is there at once.
    void Focus(GameObject* control, bool show = false) {
        focused = control;
        settleLeft_ = 0.f;
        if (show) showing_ = true;
    }

    // The frame is up (the pad or the keys are in use).
    bool isShowing() const { return showing_; }

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    template <class V>
    void Fields(V& v) {
        v("suspended", suspended);
    }

private:
    enum class Step { None, Up, Down, Left, Right };
    Step ReadStep();
    bool Move(Step step);
    bool MoveInList(const UiScreenReader& reader, Vec2 dir);
    void Reveal();
    void Press(GameObject& control);
    bool PressBack();
    void BuildFrame();
    void PlaceFrame();

    std::array<GameObject*, 4> bars_{};  // the focus frame's four sides
    static constexpr float kSettleSeconds = 0.6f;  // a screen's opening animation
    float settleLeft_ = 0.f;
    std::uint64_t revealed_ = 0;  // the id of the focused row last scrolled into view
    bool stickHeld_ = false;
    bool showing_ = false;
};

}  // namespace rl
