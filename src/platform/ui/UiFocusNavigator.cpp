#include "platform/ui/UiFocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiScreenReader.h"
#include "platform/ui/UiSystem.h"

namespace rl {
namespace {

const Vec4 kFrameColor{1.f, 0.85f, 0.1f, 1.f};
constexpr float kFrameThickness = 5.f;  // canvas units
constexpr float kFrameMargin = 4.f;

// Buttons, toggles, sliders, text fields: not the drag areas (a showroom's, a list's) that
// take fingers over a whole screen.
std::vector<const VisibleControl*> Focusable(const UiScreenReader& reader) {
    std::vector<const VisibleControl*> out;
    for (const VisibleControl& c : reader.controls())
        if (c.object->GetComponent<Selectable>()) out.push_back(&c);
    return out;
}

const VisibleControl* Find(const UiScreenReader& reader, const GameObject* object) {
    for (const VisibleControl& c : reader.controls())
        if (c.object == object) return &c;
    return nullptr;
}

Vec2 Direction(int step) {
    switch (step) {
        case 1: return {0.f, 1.f};   // up (screen pixels grow upward)
        case 2: return {0.f, -1.f};
        case 3: return {-1.f, 0.f};
        default: return {1.f, 0.f};
    }
}

}  // namespace

UiFocusNavigator& UiFocusNavigator::EnsureIn(Scene& scene) {
    if (Instance) return *Instance;
    GameObject& root = scene.CreateGameObject("Focus Navigator");
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = 95;  // over every screen, under nothing
    return root.AddComponent<UiFocusNavigator>();
}

void UiFocusNavigator::Awake() { BuildFrame(); }

void UiFocusNavigator::BuildFrame() {
    for (size_t i = 0; i < bars_.size(); ++i) {
        GameObject& bar = scene().CreateGameObject("Focus Frame " + std::to_string(i), &transform());
        RectTransform& rt = bar.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0.f);
        UiImage& image = bar.AddComponent<UiImage>();
        image.color = kFrameColor;
        image.raycastTarget = false;
        bar.SetActive(false);
        bars_[i] = &bar;
    }
}

UiFocusNavigator::Step UiFocusNavigator::ReadStep() {
    const Input& input = scene().System<Input>();
    const Gamepad& pad = input.pad();
    if (pad.GetButtonDown(PadButton::DpadUp)) return Step::Up;
    if (pad.GetButtonDown(PadButton::DpadDown)) return Step::Down;
    if (pad.GetButtonDown(PadButton::DpadLeft)) return Step::Left;
    if (pad.GetButtonDown(PadButton::DpadRight)) return Step::Right;
    // The stick steps once per push, like a d-pad press.
    const float x = pad.GetAxis(PadAxis::LeftX), y = pad.GetAxis(PadAxis::LeftY);
    const bool pushed = std::fabs(x) >= kStickPush || std::fabs(y) >= kStickPush;
    if (pushed && !stickHeld_) {
        stickHeld_ = true;
        if (std::fabs(y) >= std::fabs(x)) return y < 0.f ? Step::Up : Step::Down;
        return x < 0.f ? Step::Left : Step::Right;
    }
    if (!pushed) stickHeld_ = false;
    // Arrows belong to a text field while it has the keyboard.
    if (scene().System<UiSystem>().wantsTextInput()) return Step::None;
    if (input.GetKeyDown(KeyCode::UpArrow)) return Step::Up;
    if (input.GetKeyDown(KeyCode::DownArrow)) return Step::Down;
    if (input.GetKeyDown(KeyCode::LeftArrow)) return Step::Left;
    if (input.GetKeyDown(KeyCode::RightArrow)) return Step::Right;
    return Step::None;
}

bool UiFocusNavigator::Move(Step step) {
    const UiScreenReader reader(scene().System<UiSystem>());
    const std::vector<const VisibleControl*> controls = Focusable(reader);
    if (controls.empty()) return false;
    const VisibleControl* from = Find(reader, focused);
    if (!from) {
        // The first step only shows where the focus is: the control nearest the top left.
        float top = -std::numeric_limits<float>::max();
        for (const VisibleControl* c : controls) top = std::max(top, c->center.y);
        float best = std::numeric_limits<float>::max();
        for (const VisibleControl* c : controls) {
            const float d = (top - c->center.y) + c->center.x;
            if (d < best) {
                best = d;
                focused = c->object;
            }
        }
        return true;
    }
    const Vec2 dir = Direction(int(step));
    const VisibleControl* next = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const VisibleControl* c : controls) {
        if (c->object == from->object) continue;
        const Vec2 d = c->center - from->center;
        const float along = glm::dot(d, dir);
        if (along <= 1.f) continue;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Straight ahead beats far to the side: a row's neighbour before the next row's end.
        const float score = along + 2.f * across;
        if (score < best) {
            best = score;
            next = c;
        }
    }
    if (next) focused = next->object;
    return next != nullptr;
}

void UiFocusNavigator::Press(GameObject& control) {
    if (Button* button = control.GetComponent<Button>()) {
        button->Click();
        return;
    }
    // Toggles and other controls take it as a tap.
    for (const auto& c : control.components())
        if (auto* handler = dynamic_cast<PointerHandler*>(c.get())) {
            handler->OnPointerClick(PointerEvent{});
            return;
        }
}

bool UiFocusNavigator::PressBack() {
    const UiScreenReader reader(scene().System<UiSystem>());
    // The last drawn is the one on top: a box over a screen goes back before the screen does.
    for (auto it = reader.controls().rbegin(); it != reader.controls().rend(); ++it)
        if (it->object->name() == kBackButtonName) {
            Press(*it->object);
            return true;
        }
    return false;
}

void UiFocusNavigator::Update() {
    const Input& input = scene().System<Input>();
    for (const Touch& t : input.touches())
        if (t.phase == TouchPhase::Began) showing_ = false;
    if (suspended) {
        showing_ = false;
        return;
    }
    const Gamepad& pad = input.pad();
    const bool typing = scene().System<UiSystem>().wantsTextInput();
    const Step step = ReadStep();
    if (step != Step::None) {
        showing_ = true;
        settleLeft_ = 0.f;  // the player steers now
        Move(step);
    }
    const bool press = pad.GetButtonDown(PadButton::A) ||
                       (!typing && (input.GetKeyDown(KeyCode::Return) || input.GetKeyDown(KeyCode::KeypadEnter)));
    const bool back = pad.GetButtonDown(PadButton::B) || (!typing && input.GetKeyDown(KeyCode::Escape));
    if (press) {
        const UiScreenReader reader(scene().System<UiSystem>());
        if (const VisibleControl* c = Find(reader, focused)) {
            Press(*c->object);
        } else {
            // Nothing focused yet: the press shows the focus first.
            showing_ = true;
            Move(Step::Down);
        }
    }
    if (back) PressBack();
}

void UiFocusNavigator::LateUpdate() {
    // The focused control went with its screen: the new screen's first control takes it. A
    // screen fades in, so for a moment the pick is made again as its controls show up.
    if (showing_ && !suspended && (!focused || !focused->activeInHierarchy())) {
        focused = nullptr;
        Move(Step::None);
        settleLeft_ = kSettleSeconds;
    } else if (showing_ && !suspended && settleLeft_ > 0.f) {
        settleLeft_ -= time().unscaledDeltaTime;
        focused = nullptr;
        Move(Step::None);
    }
    PlaceFrame();
}

void UiFocusNavigator::PlaceFrame() {
    UiSystem& ui = scene().System<UiSystem>();
    const UiNode* node = showing_ && focused && focused->activeInHierarchy() ? ui.NodeOf(*focused) : nullptr;
    for (GameObject* bar : bars_)
        if (bar && bar->activeSelf() != (node != nullptr)) bar->SetActive(node != nullptr);
    if (!node) return;
    const Canvas* canvas = gameObject().GetComponent<Canvas>();
    const float scale = canvas ? canvas->ScaleFor(ui.screenSize()) : 1.f;
    const Vec4 box = node->frame.screenBounds() / (scale > 0.f ? scale : 1.f);
    const Vec2 min = Vec2(box.x, box.y) - kFrameMargin, max = Vec2(box.z, box.w) + kFrameMargin;
    const Vec2 size = max - min;
    const std::array<std::pair<Vec2, Vec2>, 4> sides{{
        {min, Vec2(size.x, kFrameThickness)},
        {Vec2(min.x, max.y - kFrameThickness), Vec2(size.x, kFrameThickness)},
        {min, Vec2(kFrameThickness, size.y)},
        {Vec2(max.x - kFrameThickness, min.y), Vec2(kFrameThickness, size.y)},
    }};
    for (size_t i = 0; i < bars_.size(); ++i) {
        RectTransform* rt = bars_[i]->GetComponent<RectTransform>();
        rt->anchoredPosition = sides[i].first;
        rt->sizeDelta = sides[i].second;
    }
}

RL_REGISTER_COMPONENT(UiFocusNavigator)

}  // namespace rl
