#pragma once
// What a player sees on the interface right now: the texts on screen and the controls a
// finger could use, each with the words written on it. The scripted player finds its targets
// and checks its expectations with it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"

namespace rl {

class GameObject;
class UiSystem;

struct VisibleControl {
    GameObject* object = nullptr;
    std::string label;  // every visible text on and under it, tags removed, spaces folded
    Vec2 center{0.f};   // screen pixels, origin at the bottom left
    // What a finger can press: the drawn parts of it and under it that hand their presses to
    // it, as one box in screen pixels (left, bottom, right, top).
    Vec4 touchBox{0.f};
};

class UiScreenReader {
public:
    // Lays the interface out as it is now, then reads it.
    explicit UiScreenReader(UiSystem& ui);

    // Texts a player can read: on an active object, not faded out, at least partly on screen
    // and inside the masks above it. In drawing order, without repeats.
    const std::vector<std::string>& texts() const { return texts_; }
    // Controls that would take a finger at their middle: enabled, interactable, on screen and
    // not covered by something else there. In drawing order.
    const std::vector<VisibleControl>& controls() const { return controls_; }

    // The first control whose label holds `part`, or null. A control inside it whose own label
    // holds it too wins: a list that scrolls carries its rows' words, but the finger is meant
    // for the row's button.
    const VisibleControl* FindControl(std::string_view part) const;
    bool HasText(std::string_view part) const;
    // "\"A\", \"B\"" for messages; "nothing" when empty.
    std::string Describe() const;

    // Tags removed (rich text) and every run of white space made one space, trimmed.
    static std::string Flatten(std::string_view text, bool richText = true);

private:
    std::vector<std::string> texts_;
    std::vector<VisibleControl> controls_;
};

}  // namespace rl
