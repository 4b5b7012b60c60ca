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
#include "platform/ui/ScrollRect.h"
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

// The scrolling list a control is a row of (or sits in), or null.
ScrollRect* ListOf(const GameObject& control) {
    for (Transform* t = control.transform().parent(); t; t = t->parent())
        if (ScrollRect* list = t->gameObject().GetComponent<ScrollRect>(); list && list->enabled()) return list;
    return nullptr;
}

bool InList(const GameObject& control, const ScrollRect& list) {
    return control.transform().IsChildOf(list.transform());
}

// The rows of a list a finger could use once they are scrolled into view: every control of its
// content, on screen or not.
void CollectRows(const UiSystem& ui, GameObject& under, std::vector<std::pair<GameObject*, Vec2>>& out) {
    for (Transform* child : under.transform().children()) {
        GameObject& row = child->gameObject();
        if (!row.activeSelf()) continue;
        const UiNode* node = ui.NodeOf(row);
        const Selectable* control = row.GetComponent<Selectable>();
        if (node && control && control->enabled() && control->IsInteractable() && node->interactable &&
            node->blocksRaycasts)
            out.emplace_back(&row, node->frame.ToScreen(node->frame.rect.center()));
        CollectRows(ui, row, out);
    }
}

// Ahead in `dir` by more than a pixel; straight ahead beats far to the side, so a row's
// neighbour comes before the next row's end. Lower is nearer; negative: not that way.
float StepScore(Vec2 from, Vec2 to, Vec2 dir) {
    const Vec2 d = to - from;
    const float along = glm::dot(d, dir);
    if (along <= 1.f) return -1.f;
    return along + 2.f * std::fabs(d.x * dir.y - d.y * dir.x);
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

bool UiFocusNavigator::MoveInList(const UiScreenReader& reader, Vec2 dir) {
    // Within a list the next row is the next row, in view or not: the list scrolls to it.
    if (!focused || !focused->activeInHierarchy()) return false;
    ScrollRect* list = ListOf(*focused);
    if (!list) return false;
    // Only a list the player can reach now: not one a box has covered.
    const bool reachable = std::any_of(reader.controls().begin(), reader.controls().end(),
                                       [&](const VisibleControl& c) { return InList(*c.object, *list); });
    UiSystem& ui = scene().System<UiSystem>();
    const UiNode* node = ui.NodeOf(*focused);
    if (!reachable || !node) return false;
    const Vec2 from = node->frame.ToScreen(node->frame.rect.center());
    std::vector<std::pair<GameObject*, Vec2>> rows;
    CollectRows(ui, list->gameObject(), rows);
    GameObject* next = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& [row, at] : rows) {
        const float score = row == focused ? -1.f : StepScore(from, at, dir);
        if (score >= 0.f && score < best) {
            best = score;
            next = row;
        }
    }
    if (!next) return false;  // the list's end: the step leaves it
    focused = next;
    return true;
}

bool UiFocusNavigator::Move(Step step) {
    const UiScreenReader reader(scene().System<UiSystem>());
    const std::vector<const VisibleControl*> controls = Focusable(reader);
    if (controls.empty()) return false;
    if (step != Step::None && MoveInList(reader, Direction(int(step)))) return true;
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
        const float score = StepScore(from->center, c->center, dir);
        if (score >= 0.f && score < best) {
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
    if (captured) return;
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
    Reveal();
    PlaceFrame();
}

void UiFocusNavigator::Reveal() {
    // A row the focus reached out of view (a step, or a screen's own pick) scrolls in, in every
    // list it sits in; once, so a finger's scrolling afterwards is the player's.
    if (!showing_ || suspended || !focused || focused->id() == revealed_ || !focused->activeInHierarchy()) return;
    revealed_ = focused->id();
    bool moved = false;
    for (ScrollRect* list = ListOf(*focused); list; list = ListOf(list->gameObject())) {
        const Vec2 before = list->normalizedPosition();
        list->Reveal(*focused);
        moved = moved || list->normalizedPosition() != before;
    }
    if (moved) scene().System<UiSystem>().UpdateLayout();
}

void UiFocusNavigator::PlaceFrame() {
    UiSystem& ui = scene().System<UiSystem>();
    const UiNode* node = showing_ && focused && focused->activeInHierarchy() ? ui.NodeOf(*focused) : nullptr;
    Vec4 screenBox(0.f);
    if (node) {
        screenBox = node->frame.screenBounds();
        // Inside the list it is a row of: a row scrolled half out shows half its frame.
        if (node->clipped)
            screenBox = Vec4(glm::max(Vec2(screenBox.x, screenBox.y), Vec2(node->clip.x, node->clip.y)),
                             glm::min(Vec2(screenBox.z, screenBox.w), Vec2(node->clip.z, node->clip.w)));
    }
    const bool shown = node && screenBox.z > screenBox.x && screenBox.w > screenBox.y;
    for (GameObject* bar : bars_)
        if (bar && bar->activeSelf() != shown) bar->SetActive(shown);
    if (!shown) return;
    const Canvas* canvas = gameObject().GetComponent<Canvas>();
    const float scale = canvas ? canvas->ScaleFor(ui.screenSize()) : 1.f;
    const Vec4 box = screenBox / (scale > 0.f ? scale : 1.f);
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
