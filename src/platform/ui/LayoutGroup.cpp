/*
 * Works out how much room widgets need and writes that into their RectTransforms. PreferredSize
 * and LayoutGroup::Preferred call each other down the tree, so a group's need is built up from its
 * children's. Apply then takes the group's current rectangle as given and sets the children's
 * anchors, pivot, position and size, while ContentSizeFitter goes the other way and resizes its
 * own object to what it needs. Since Apply reads frames as they stand, a rectangle changed later
 * needs another Apply.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

#include "platform/json/FieldIO.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rl {
namespace {

// Tests activeSelf, the child's own switch, so a group under an inactive parent still measures its
// children. A disabled LayoutElement cannot take a child out of the layout.
bool TakesPart(GameObject& child) {
    if (!child.activeSelf() || !child.GetComponent<RectTransform>()) return false;
    const LayoutElement* e = child.GetComponent<LayoutElement>();
    return !(e && e->enabled() && e->ignoreLayout);
}

}  // namespace

// The first source that answers wins: a LayoutElement with a value of 0 or more, a group, a text,
// then the size it has now. A negative preference falls through to the next source.
float PreferredSize(GameObject& object, int axis, float across) {
    if (const LayoutElement* e = object.GetComponent<LayoutElement>(); e && e->enabled()) {
        const float p = axis == 0 ? e->preferredWidth : e->preferredHeight;
        if (p >= 0.f) return p;
    }
    if (const LayoutGroup* g = object.GetComponent<LayoutGroup>(); g && g->enabled()) return g->Preferred(axis, across);
    if (Text* t = object.GetComponent<Text>(); t && t->enabled())
        return axis == 0 ? t->preferredWidth() : t->PreferredHeightFor(across);
    return FrameOf(object).rect.size[axis];
}

float LayoutGroup::Preferred(int axis, float across) const {
    const float padAlong = axis == 0 ? paddingLeft + paddingRight : paddingTop + paddingBottom;
    const float padAcross = axis == 0 ? paddingTop + paddingBottom : paddingLeft + paddingRight;
    // Children are measured against the width or height left inside the padding, which matters for
    // a text whose height depends on its width.
    const float innerAcross = std::max(across - padAcross, 0.f);
    float total = 0.f;
    int count = 0;
    for (Transform* t : transform().children()) {
        GameObject& child = t->gameObject();
        if (!TakesPart(child)) continue;
        const float size = PreferredSize(child, axis, innerAcross);
        // Sizes add up along the stack, while across it the largest child decides.
        total = axis == stackAxis_ ? total + size : std::max(total, size);
        ++count;
    }
    // Gaps lie only between children: three of 20 with spacing 5 need 60 + 10 = 70, plus padding.
    if (axis == stackAxis_ && count > 1) total += spacing * float(count - 1);
    return total + padAlong;
}

void LayoutGroup::Apply() {
    const UiRect own = FrameOf(gameObject()).rect;
    const int along = stackAxis_, across = 1 - stackAxis_;
    const bool controlAlong = along == 0 ? childControlWidth : childControlHeight;
    const bool controlAcross = across == 0 ? childControlWidth : childControlHeight;
    // Padding as (start, end) per axis; rows start at the left, columns at the top.
    const Vec2 padStart(paddingLeft, paddingTop), padEnd(paddingRight, paddingBottom);
    const float innerAcross = std::max(own.size[across] - padStart[across] - padEnd[across], 0.f);
    float cursor = padStart[along];
    for (Transform* t : transform().children()) {
        GameObject& child = t->gameObject();
        if (!TakesPart(child)) continue;
        RectTransform& rt = *child.GetComponent<RectTransform>();
        const UiRect current = FrameOf(child).rect;
        const float size = controlAlong ? PreferredSize(child, along, innerAcross) : current.size[along];
        // Placed from the group's top left corner, so the placing does not depend on the group's size.
        rt.pivot = Vec2(0.f, 1.f);
        Vec2 anchorMin(0.f, 1.f), anchorMax(0.f, 1.f), position(0.f), delta(0.f);
        // Y points up, so a column moves down through negative positions.
        position[along] = along == 0 ? cursor : -cursor;
        delta[along] = size;
        position[across] = across == 0 ? padStart.x : -padStart.y;
        if (controlAcross) {
            anchorMin[across] = 0.f;
            anchorMax[across] = 1.f;
            // With the anchors at both edges, size is the parent's plus this delta: a group 200
            // wide with padding 10 and 10 gives 180.
            delta[across] = -(padStart[across] + padEnd[across]);
        } else {
            delta[across] = current.size[across];
        }
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.anchoredPosition = position;
        rt.sizeDelta = delta;
        cursor += size + spacing;
    }
}

void ContentSizeFitter::Apply() {
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const UiRect own = FrameOf(gameObject()).rect;
    if (horizontalFit) rt->SetSizeWithCurrentAnchors(0, PreferredSize(gameObject(), 0, own.size.y));
    // Height comes after width, and the frame is read again, because the new width can change how
    // tall the content is.
    if (verticalFit) {
        const float width = FrameOf(gameObject()).rect.size.x;
        rt->SetSizeWithCurrentAnchors(1, PreferredSize(gameObject(), 1, width));
    }
}

RL_REGISTER_COMPONENT(LayoutElement)
RL_REGISTER_COMPONENT(VerticalLayoutGroup)
RL_REGISTER_COMPONENT(HorizontalLayoutGroup)
RL_REGISTER_COMPONENT(ContentSizeFitter)

}  // namespace rl
