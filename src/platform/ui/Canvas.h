#pragma once
// The root of a UI: it covers the screen and scales what is under it from a reference
// resolution, so a layout made for 1280x720 (a landscape phone) fits every screen.
//
// The scale blends, in log space, between fitting the width (matchWidthOrHeight 0) and
// fitting the height (1); or, with screenMatchMode Expand, the whole reference area stays on
// the screen (the screen's spare width or height is extra room), or with Shrink it covers it. Canvases draw over the 3D scene in order of sortingOrder (equal
// orders by creation), and inside a canvas in hierarchy order: later siblings over earlier
// ones, children over their parent. A Canvas below another canvas is a plain node.
#include "platform/core/Component.h"

namespace rl {

// Written as integers: 0 MatchWidthOrHeight, 1 Expand, 2 Shrink.
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class Canvas : public Component {
    RL_COMPONENT(Canvas)
    Vec2 referenceResolution{1280.f, 720.f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;
    bool scaleWithScreenSize = true;
    float scaleFactor = 1.f;  // used as it is when not scaling with the screen
    int sortingOrder = 0;

    template <class V>
    void Fields(V& v) {
        v("referenceResolution", referenceResolution);
        v("screenMatchMode", screenMatchMode);
        v("matchWidthOrHeight", matchWidthOrHeight);
        v("scaleWithScreenSize", scaleWithScreenSize);
        v("scaleFactor", scaleFactor);
        v("sortingOrder", sortingOrder);
    }

    // Screen pixels per canvas unit on a screen of this many pixels.
    float ScaleFor(Vec2 screenPixels) const;
    // Whether this canvas lays out its own tree (it has no canvas above it).
    bool isRoot() const;

    void OnEnable() override;
    void OnDisable() override;
};

// Fades a whole branch, and can make it ignore touches or stop its controls from working.
class CanvasGroup : public Component {
    RL_COMPONENT(CanvasGroup)
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;

    template <class V>
    void Fields(V& v) {
        v("alpha", alpha);
        v("interactable", interactable);
        v("blocksRaycasts", blocksRaycasts);
    }
};

// Clips what is drawn below it to its rectangle (screen-aligned), and touches outside it
// do not reach its children. Scroll lists put one on their viewport.
class RectMask : public Component {
    RL_COMPONENT(RectMask)
    template <class V>
    void Fields(V&) {}
};

}  // namespace rl
