#pragma once
// Small screens put together in code (overlays that several scenes share: the pause panel,
// the settings screen, hints), with the same widgets a scene file would name.
#include <functional>
#include <string>

#include "platform/core/Types.h"

namespace rl {

class Button;
class GameObject;
class Text;
class Transform;

struct UiBox {
    Vec2 anchor{0.5f};     // where on the parent (0..1), also the pivot
    Vec2 position{0.f};    // canvas units from the anchor
    Vec2 size{100.f};
};

// An empty rectangle under `parent`.
GameObject& MakeUiBox(GameObject& parent, const std::string& name, const UiBox& box);
// A rectangle that fills its parent.
GameObject& MakeUiFill(GameObject& parent, const std::string& name);
// A rounded panel of one colour; it takes the touches that land on it.
GameObject& MakeUiPanel(GameObject& parent, const std::string& name, const UiBox& box, Vec4 color, float radius);
// A label.
Text& MakeUiLabel(GameObject& parent, const std::string& name, const UiBox& box, const std::string& text,
                  float fontSize, Vec4 color = Vec4(1.f));
// A rounded button with a bold centred label, running `onClick` when tapped.
Button& MakeUiButton(GameObject& parent, const std::string& name, const UiBox& box, const std::string& label,
                     Vec4 color, std::function<void()> onClick);

}  // namespace rl
