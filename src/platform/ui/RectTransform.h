#pragma once
// Where a widget sits: a rectangle placed relative to its parent's rectangle.
//
// Canvas units, +X right, +Y up, origin at the bottom left, as the touches are. The anchors
// (0..1 inside the parent's rectangle) give the reference area; with both anchors equal the
// widget keeps its size, with them apart it stretches with the parent. The pivot (0..1 inside
// the widget) is the point that anchoredPosition places and that scale and rotation turn
// around. size = (anchorMax - anchorMin) * parent size + sizeDelta.
//
// An object under a canvas without a RectTransform fills its parent (a plain grouping node).
// The transform's local scale (x, y) and rotation about Z apply too; its position does not.
#include <array>

#include "platform/core/Component.h"

namespace rl {

struct UiRect {
    Vec2 min{0.f};
    Vec2 size{0.f};

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

// A rectangle as laid out: its own rectangle (pivot at the origin) and the matrix from its
// space to screen pixels.
struct UiFrame {
    UiRect rect;
    glm::mat3 toScreen{1.f};
    float canvasScale = 1.f;  // screen pixels per canvas unit of the canvas it is on

    Vec2 ToScreen(Vec2 local) const { return Vec2(toScreen * glm::vec3(local, 1.f)); }
    Vec2 ToLocal(Vec2 screen) const { return Vec2(glm::inverse(toScreen) * glm::vec3(screen, 1.f)); }
    bool ContainsScreenPoint(Vec2 screen) const { return rect.Contains(ToLocal(screen)); }
    // Corners in screen pixels: bottom left, top left, top right, bottom right.
    std::array<Vec2, 4> screenCorners() const;
    // The screen-aligned box around the corners: min x, min y, max x, max y.
    Vec4 screenBounds() const;
};

class RectTransform : public Component {
    RL_COMPONENT(RectTransform)
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0.f};
    Vec2 sizeDelta{100.f};

    template <class V>
    void Fields(V& v) {
        v("anchorMin", anchorMin);
        v("anchorMax", anchorMax);
        v("pivot", pivot);
        v("anchoredPosition", anchoredPosition);
        v("sizeDelta", sizeDelta);
    }

    // Laid out from the parents as they are now.
    UiRect rect() const;
    Vec2 size() const { return rect().size; }
    UiFrame frame() const;
    bool ContainsScreenPoint(Vec2 screen) const { return frame().ContainsScreenPoint(screen); }

    // Edges relative to the anchors, as stretching layouts write them.
    Vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vec2 offsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1.f) - pivot); }
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);
    // Makes the size along one axis (0 = x, 1 = y) this much, whatever the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Anchors, pivot and size in one go (helpers for code-built widgets).
    void Set(Vec2 anchorMinValue, Vec2 anchorMaxValue, Vec2 pivotValue, Vec2 position, Vec2 delta) {
        anchorMin = anchorMinValue;
        anchorMax = anchorMaxValue;
        pivot = pivotValue;
        anchoredPosition = position;
        sizeDelta = delta;
    }
};

// The layout of one child inside its parent's frame; `rt` null means "fill the parent".
// `extraScale` multiplies the transform's scale (show animations use it).
UiFrame ChildFrame(const UiFrame& parent, const RectTransform* rt, const Transform& transform, float extraScale = 1.f);
// Any object's frame, from the canvas above it (screen-sized at scale 1 when there is none).
UiFrame FrameOf(const GameObject& object);

}  // namespace rl
