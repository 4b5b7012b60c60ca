/*
 * Builds UI objects in code by stacking helpers: the box helper makes a child object with its
 * rectangle, the panel and the label each add a graphic to such a box, and the button is a panel
 * with a label as its child. Each call creates a new object in the parent's scene, so calling
 * twice with one name makes two.
 */
#include "platform/ui/UiBuilder.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace rl {

GameObject& MakeUiBox(GameObject& parent, const std::string& name, const UiBox& box) {
    GameObject& object = parent.scene().CreateGameObject(name, &parent.transform());
    RectTransform& rt = object.AddComponent<RectTransform>();
    // Both anchors and the pivot share one point, so the size stays fixed and the box lines up by
    // that same point: anchor (1, 1) puts its top right corner at the parent's, moved by the
    // position.
    rt.anchorMin = rt.anchorMax = rt.pivot = box.anchor;
    rt.anchoredPosition = box.position;
    rt.sizeDelta = box.size;
    return object;
}

GameObject& MakeUiFill(GameObject& parent, const std::string& name) {
    GameObject& object = parent.scene().CreateGameObject(name, &parent.transform());
    RectTransform& rt = object.AddComponent<RectTransform>();
    rt.anchorMin = Vec2(0.f);
    rt.anchorMax = Vec2(1.f);
    rt.sizeDelta = Vec2(0.f);
    return object;
}

GameObject& MakeUiPanel(GameObject& parent, const std::string& name, const UiBox& box, Vec4 color, float radius) {
    GameObject& object = MakeUiBox(parent, name, box);
    UiImage& image = object.AddComponent<UiImage>();
    image.color = color;
    image.cornerRadius = radius;
    image.raycastTarget = true;
    return object;
}

Text& MakeUiLabel(GameObject& parent, const std::string& name, const UiBox& box, const std::string& text,
                  float fontSize, Vec4 color) {
    GameObject& object = MakeUiBox(parent, name, box);
    Text& label = object.AddComponent<Text>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    label.alignment = TextAnchor::MiddleCenter;
    label.raycastTarget = false;
    label.shadowColor = Vec4(0.f, 0.f, 0.f, 0.6f);
    return label;
}

Button& MakeUiButton(GameObject& parent, const std::string& name, const UiBox& box, const std::string& label,
                     Vec4 color, std::function<void()> onClick) {
    GameObject& object = MakeUiPanel(parent, name, box, color, box.size.y * 0.5f);
    Button& button = object.AddComponent<Button>();
    // An empty function is not added, because invoking an empty std::function throws.
    if (onClick) button.onClick.AddListener(std::move(onClick));
    // Text size follows the button's height: 100 units high gives 42.
    Text& text = MakeUiLabel(object, "Label", UiBox{Vec2(0.5f), Vec2(0.f), box.size}, label, box.size.y * 0.42f);
    text.fontStyle = FontStyle::Bold;
    text.wrap = false;
    return button;
}

}  // namespace rl
