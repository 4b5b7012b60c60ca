#include "platform/ui/ScrollRect.h"

#include <algorithm>

#include "platform/json/FieldIO.h"
#include "platform/ui/UiTree.h"

namespace rl {

RectTransform* ScrollRect::Content() const {
    if (content) return content;
    return FindChildComponent<RectTransform>(gameObject(), "Content");
}

bool ScrollRect::Measure(Bounds& b) const {
    RectTransform* c = Content();
    // Without content the bounds keep their defaults, so callers must test the result before using
    // them.
    if (!c) return false;
    const UiFrame view = viewport ? viewport->frame() : FrameOf(gameObject());
    const UiFrame inner = c->frame();
    b.viewMin = view.rect.min;
    b.viewMax = view.rect.max();
    // Content corners go through the screen into the viewport's units, so that both rectangles can
    // be compared. All four are needed, since under rotation any of them may be the extreme one.
    const glm::mat3 toView = glm::inverse(view.toScreen) * inner.toScreen;
    const Vec2 a = inner.rect.min, z = inner.rect.max();
    const Vec2 corners[4] = {a, {a.x, z.y}, z, {z.x, a.y}};
    b.contentMin = b.contentMax = Vec2(toView * glm::vec3(corners[0], 1.f));
    for (const Vec2& p : corners) {
        const Vec2 q(toView * glm::vec3(p, 1.f));
        b.contentMin = glm::min(b.contentMin, q);
        b.contentMax = glm::max(b.contentMax, q);
    }
    return true;
}

Vec2 ScrollRect::contentSize() const {
    Bounds b;
    return Measure(b) ? b.contentMax - b.contentMin : Vec2(0.f);
}

Vec2 ScrollRect::viewportSize() const {
    Bounds b;
    return Measure(b) ? b.viewMax - b.viewMin : Vec2(0.f);
}

namespace {

// 1 at the top (right) edge, 0 at the bottom (left); content that fits shows from its top.
float Normalized(float viewMin, float viewMax, float contentMin, float contentMax, bool topIsOne) {
    const float range = (contentMax - contentMin) - (viewMax - viewMin);
    if (range <= 0.f) return topIsOne ? 1.f : 0.f;
    // With a view of 0 to 100 and content of -200 to 100, the range is 200 and (0 + 200) / 200 =
    // 1, the top. Content at 0 to 300 gives 0.
    return std::clamp((viewMin - contentMin) / range, 0.f, 1.f);
}

}  // namespace

float ScrollRect::verticalNormalizedPosition() const {
    Bounds b;
    if (!Measure(b)) return 1.f;
    return Normalized(b.viewMin.y, b.viewMax.y, b.contentMin.y, b.contentMax.y, true);
}

float ScrollRect::horizontalNormalizedPosition() const {
    Bounds b;
    if (!Measure(b)) return 0.f;
    return Normalized(b.viewMin.x, b.viewMax.x, b.contentMin.x, b.contentMax.x, false);
}

void ScrollRect::setVerticalNormalizedPosition(float t) {
    Bounds b;
    if (!Measure(b)) return;
    const float range = std::max((b.contentMax.y - b.contentMin.y) - (b.viewMax.y - b.viewMin.y), 0.f);
    // The inverse of Normalized: for a view starting at 0, a range of 200 and t = 0.25, the
    // content's lower edge belongs at -50. If the content fits, the range is 0 and Clamp settles
    // the place.
    const float wantMin = b.viewMin.y - std::clamp(t, 0.f, 1.f) * range;
    MoveContent({0.f, wantMin - b.contentMin.y});
}

void ScrollRect::setHorizontalNormalizedPosition(float t) {
    Bounds b;
    if (!Measure(b)) return;
    const float range = std::max((b.contentMax.x - b.contentMin.x) - (b.viewMax.x - b.viewMin.x), 0.f);
    const float wantMin = b.viewMin.x - std::clamp(t, 0.f, 1.f) * range;
    MoveContent({wantMin - b.contentMin.x, 0.f});
}

void ScrollRect::Reveal(const GameObject& row) {
    Bounds b;
    if (!Measure(b)) return;
    const UiFrame view = viewport ? viewport->frame() : FrameOf(gameObject());
    const UiFrame target = FrameOf(row);
    const glm::mat3 toView = glm::inverse(view.toScreen) * target.toScreen;
    Vec2 lo(toView * glm::vec3(target.rect.min, 1.f)), hi = lo;
    for (const Vec2& p : {Vec2(target.rect.min.x, target.rect.max().y), target.rect.max(), Vec2(target.rect.max().x, target.rect.min.y)}) {
        const Vec2 q(toView * glm::vec3(p, 1.f));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    // A little of what is beyond comes along (the next row's edge, the list's padding), so
    // the row does not sit flush against the mask. A row taller than the viewport shows its
    // top (its left): where its words start.
    constexpr float kMargin = 8.f;
    lo -= kMargin;
    hi += kMargin;
    auto shift = [](float lo, float hi, float viewLo, float viewHi, bool fromTop) {
        if (hi - lo > viewHi - viewLo) return fromTop ? viewHi - hi : viewLo - lo;
        if (lo < viewLo) return viewLo - lo;
        if (hi > viewHi) return viewHi - hi;
        return 0.f;
    };
    Vec2 by(0.f);
    if (horizontal) by.x = shift(lo.x, hi.x, b.viewMin.x, b.viewMax.x, false);
    if (vertical) by.y = shift(lo.y, hi.y, b.viewMin.y, b.viewMax.y, true);
    if (by != Vec2(0.f)) MoveContent(by);
}

void ScrollRect::MoveContent(Vec2 by) {
    RectTransform* c = Content();
    if (!c) return;
    // Compared with the position after clamping, so a drag against an edge that moves nothing
    // raises no event.
    const Vec2 before = normalizedPosition();
    // The content's parent is the viewport (or sits unscaled inside it): units match.
    c->anchoredPosition += by;
    Clamp();
    const Vec2 after = normalizedPosition();
    if (after != before) onValueChanged.Invoke(after);
}

void ScrollRect::Clamp() {
    RectTransform* c = Content();
    Bounds b;
    if (!c || !Measure(b)) return;
    auto axis = [&](int i, bool on, bool topAligned) {
        const float view = b.viewMax[i] - b.viewMin[i], size = b.contentMax[i] - b.contentMin[i];
        float shift = 0.f;
        if (size <= view || !on) {
            if (!on) return;
            // Content that fits sits at the top (vertical) or the left (horizontal).
            shift = topAligned ? b.viewMax[i] - b.contentMax[i] : b.viewMin[i] - b.contentMin[i];
        } else if (b.contentMax[i] < b.viewMax[i]) {
            // The content is larger than the view here, so at most one edge can leave a gap. View
            // 0 to 100 with content -230 to 70 shifts by 30.
            shift = b.viewMax[i] - b.contentMax[i];
        } else if (b.contentMin[i] > b.viewMin[i]) {
            shift = b.viewMin[i] - b.contentMin[i];
        }
        c->anchoredPosition[i] += shift;
    };
    axis(0, horizontal, false);
    axis(1, vertical, true);
}

void ScrollRect::OnDrag(const PointerEvent& e) {
    const UiFrame view = viewport ? viewport->frame() : FrameOf(gameObject());
    // The zero third component drops the translation: a delta is a direction, not a point.
    Vec2 local = Vec2(glm::inverse(view.toScreen) * glm::vec3(e.delta, 0.f));
    if (!horizontal) local.x = 0.f;
    if (!vertical) local.y = 0.f;
    MoveContent(local);
}

void ScrollRect::OnScroll(const PointerEvent& e) {
    // Turning the wheel up shows what is above: the content moves down.
    Vec2 by(0.f);
    if (vertical) {
        by.y = -e.scrollDelta * scrollSensitivity;
    } else if (horizontal) {
        by.x = e.scrollDelta * scrollSensitivity;
    }
    MoveContent(by);
}

void ScrollRect::LateUpdate() { Clamp(); }

RL_REGISTER_COMPONENT(ScrollRect)

}  // namespace rl
