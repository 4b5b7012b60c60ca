/*
 * Reads the interface as a player meets it: first the words that can be seen, then the controls
 * that would answer a finger at their middle. The constructor does all the reading, and the
 * queries afterwards search just the stored texts and controls. These are a snapshot, so later
 * changes on screen need a new reader, and a control's object pointer must not be followed once
 * that object is gone. Search words go through the same Flatten as the stored ones, so both sides
 * compare in one form.
 */
#include "platform/ui/UiScreenReader.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace rl {
namespace {

// Below this a fading panel no longer counts as seen.
constexpr float kVisibleAlpha = 0.05f;

// Boxes are left, bottom, right, top. The strict comparisons mean that sharing an edge is no
// overlap: a box ending at x = 100 misses one starting there.
bool Overlaps(Vec4 a, Vec4 b) { return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w; }

bool OnScreen(const UiNode& node, Vec2 screen) {
    Vec4 box = node.frame.screenBounds();
    if (!Overlaps(box, Vec4(0.f, 0.f, screen.x, screen.y))) return false;
    return !node.clipped || Overlaps(box, node.clip);
}

bool Inside(const UiNode& node, Vec2 point) {
    return !node.clipped || (point.x >= node.clip.x && point.y >= node.clip.y && point.x <= node.clip.z &&
                             point.y <= node.clip.w);
}

// The readable words of a node's label, or empty.
std::string ReadText(const UiNode& node, Vec2 screen) {
    const Text* text = node.object->GetComponent<Text>();
    // The three alphas multiply, so values that are each visible can be unreadable together: 0.5 *
    // 0.3 * 0.3 gives 0.045, under the limit of 0.05.
    if (!text || !text->enabled() || node.alpha * text->color.w * text->tint.w < kVisibleAlpha) return {};
    if (!OnScreen(node, screen)) return {};
    return UiScreenReader::Flatten(text->text, text->richText);
}

bool TakesFinger(const GameObject& object) {
    if (!HasPointerHandler(object)) return false;
    const Selectable* control = object.GetComponent<Selectable>();
    return !control || (control->enabled() && control->IsInteractable());
}

// The listener a finger at `point` would press, as the UI system picks it.
const GameObject* PressedAt(const UiSystem& ui, Vec2 point) {
    // The hit may be a mere picture, so the walk goes up to the first listener. A picture from
    // another branch that covers a button yields its own listener or null, not the button.
    for (GameObject* hit = ui.Raycast(point); hit;) {
        if (HasPointerHandler(*hit)) return hit;
        Transform* parent = hit->transform().parent();
        hit = parent ? &parent->gameObject() : nullptr;
    }
    return nullptr;
}

bool TakesRaycasts(const GameObject& object) {
    for (const auto& c : object.components())
        if (const auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget && g->enabled()) return true;
    return false;
}

// The nearest object from `object` up that listens to pointers: the one its presses go to.
const GameObject* ListenerOf(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (HasPointerHandler(t->gameObject())) return &t->gameObject();
    return nullptr;
}

Vec4 Union(Vec4 a, Vec4 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)}; }

}  // namespace

std::string UiScreenReader::Flatten(std::string_view text, bool richText) {
    const std::string plain = richText ? PlainText(text) : std::string(text);
    std::string out;
    bool space = false;
    for (char c : plain) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            // The space is only remembered here and written before the next visible character,
            // which drops it at both ends: "  Play \n now " becomes "Play now".
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

UiScreenReader::UiScreenReader(UiSystem& ui) {
    ui.UpdateLayout();
    const Vec2 screen = ui.screenSize();
    const std::vector<UiNode>& nodes = ui.nodes();
    std::vector<std::string> nodeText(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Kept per node too, repeats included, because the labels below are joined from it.
        nodeText[i] = ReadText(nodes[i], screen);
        if (!nodeText[i].empty() && std::find(texts_.begin(), texts_.end(), nodeText[i]) == texts_.end())
            texts_.push_back(nodeText[i]);
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        const UiNode& node = nodes[i];
        GameObject& object = *node.object;
        if (!node.interactable || !node.blocksRaycasts || node.alpha < kVisibleAlpha || !TakesFinger(object)) continue;
        const Vec2 center = node.frame.ToScreen(node.frame.rect.center());
        // A control can be partly on screen while its middle is cut off by a mask, so the middle
        // is tested on its own.
        if (!OnScreen(node, screen) || !Inside(node, center) || PressedAt(ui, center) != &object) continue;
        VisibleControl control;
        control.object = &object;
        control.center = center;
        // The parts that take a finger for it: itself when it is drawn, and what is drawn under it.
        bool touched = false;
        // The nodes of a branch follow its root in drawing order.
        for (size_t j = i; j < nodes.size(); ++j) {
            if (j > i && !nodes[j].object->transform().IsChildOf(object.transform())) break;
            if (nodes[j].blocksRaycasts && TakesRaycasts(*nodes[j].object) && ListenerOf(*nodes[j].object) == &object) {
                const Vec4 box = nodes[j].frame.screenBounds();
                // The first box replaces the default one; a union with its zeros would stretch the
                // touch box to the screen's origin.
                control.touchBox = touched ? Union(control.touchBox, box) : box;
                touched = true;
            }
            if (nodeText[j].empty()) continue;
            if (!control.label.empty()) control.label += ' ';
            control.label += nodeText[j];
        }
        controls_.push_back(std::move(control));
    }
}

const VisibleControl* UiScreenReader::FindControl(std::string_view part) const {
    const std::string wanted = Flatten(part);
    const VisibleControl* found = nullptr;
    for (const VisibleControl& c : controls_) {
        if (c.label.find(wanted) == std::string::npos) continue;
        // Parents come before their children in the list, so a nested match is met later and
        // replaces the one around it; a match elsewhere leaves the first in place.
        if (!found || c.object->transform().IsChildOf(found->object->transform())) found = &c;
    }
    return found;
}

bool UiScreenReader::HasText(std::string_view part) const {
    const std::string wanted = Flatten(part);
    // The words must lie within a single text, while FindControl can match across the several
    // texts joined in a label.
    return std::any_of(texts_.begin(), texts_.end(), [&](const std::string& t) { return t.find(wanted) != std::string::npos; });
}

std::string UiScreenReader::Describe() const {
    if (texts_.empty()) return "nothing";
    std::string out;
    for (const std::string& t : texts_) out += (out.empty() ? "\"" : ", \"") + t + "\"";
    return out;
}

}  // namespace rl
