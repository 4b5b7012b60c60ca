#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/json/FieldIO.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"

namespace rl {

std::array<Vec2, 4> UiFrame::screenCorners() const {
    const Vec2 a = rect.min, b = rect.max();
    return {ToScreen(a), ToScreen({a.x, b.y}), ToScreen(b), ToScreen({b.x, a.y})};
}

Vec4 UiFrame::screenBounds() const {
    const auto c = screenCorners();
    // A rotated widget's corners can be in any order, so all four are compared.
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x, hi.y};
}

UiFrame ChildFrame(const UiFrame& parent, const RectTransform* rt, const Transform& transform, float extraScale) {
    UiFrame f;
    f.canvasScale = parent.canvasScale;
    Vec2 anchorMin(0.f), anchorMax(1.f), pivot(0.5f), position(0.f), delta(0.f);
    if (rt) {
        anchorMin = rt->anchorMin;
        anchorMax = rt->anchorMax;
        pivot = rt->pivot;
        position = rt->anchoredPosition;
        delta = rt->sizeDelta;
    }
    const Vec2 parentSize = parent.rect.size;
    f.rect.size = (anchorMax - anchorMin) * parentSize + delta;
    f.rect.min = -pivot * f.rect.size;
    const Vec2 anchorLo = parent.rect.min + anchorMin * parentSize;
    const Vec2 anchorHi = parent.rect.min + anchorMax * parentSize;
    const Vec2 at = anchorLo + (anchorHi - anchorLo) * pivot + position;

    const Vec3 scale = transform.localScale() * extraScale;
    const Quat q = transform.localRotation();
    // Only the turn about the screen's axis matters for a flat widget.
    const float sinPart = 2.f * (q.w * q.z + q.x * q.y), cosPart = 1.f - 2.f * (q.y * q.y + q.z * q.z);
    // Most widgets are not turned: atan2(+-0, x > 0) is that same zero, whose cosine is 1 and
    // sine itself, so the three calls are left out with the very same result.
    float c = 1.f, s = sinPart;
    if (sinPart != 0.f || !(cosPart > 0.f)) {
        const float angle = std::atan2(sinPart, cosPart);
        c = std::cos(angle);
        s = std::sin(angle);
    }
    glm::mat3 local(1.f);
    local[0] = glm::vec3(c * scale.x, s * scale.x, 0.f);
    local[1] = glm::vec3(-s * scale.y, c * scale.y, 0.f);
    local[2] = glm::vec3(at, 1.f);
    f.toScreen = parent.toScreen * local;
    return f;
}

namespace {

// The frame of a root canvas on the current screen.
UiFrame CanvasFrame(const Canvas& canvas) {
    const UiSystem* ui = canvas.scene().FindSystem<UiSystem>();
    const Vec2 screen = ui ? ui->screenSize() : UiSystem::kDefaultScreen;
    return UiSystem::CanvasFrame(canvas, screen);
}

}  // namespace

UiFrame FrameOf(const GameObject& object) {
    // A canvas that is not a root is laid out like any other child.
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->isRoot()) return CanvasFrame(*canvas);
    const Transform* parent = object.transform().parent();
    if (!parent) {
        // Not under any canvas: the screen itself is the parent, at one pixel per unit.
        const UiSystem* ui = object.scene().FindSystem<UiSystem>();
        UiFrame screen;
        screen.rect.size = ui ? ui->screenSize() : UiSystem::kDefaultScreen;
        return ChildFrame(screen, object.GetComponent<RectTransform>(), object.transform());
    }
    const UiFrame p = FrameOf(parent->gameObject());
    return ChildFrame(p, object.GetComponent<RectTransform>(), object.transform(), UiSystem::ShowScaleOf(object));
}

UiRect RectTransform::rect() const { return frame().rect; }

UiFrame RectTransform::frame() const { return FrameOf(gameObject()); }

void RectTransform::setOffsetMin(Vec2 v) {
    const Vec2 max = offsetMax();
    // The size must change first, as the position uses it. With offsets 10 and 60 and pivot 0.5, a
    // new minimum of 20 gives size 40 and position 40, which leaves the maximum at 60.
    sizeDelta = max - v;
    anchoredPosition = v + sizeDelta * pivot;
}

void RectTransform::setOffsetMax(Vec2 v) {
    const Vec2 min = offsetMin();
    sizeDelta = v - min;
    anchoredPosition = min + sizeDelta * pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    axis = std::clamp(axis, 0, 1);
    const Transform* parent = transform().parent();
    const float parentSize = parent ? FrameOf(parent->gameObject()).rect.size[axis] : 0.f;
    // Takes off what the anchors already span: in a parent 300 wide with anchors 0 and 1, a size
    // of 200 stores -100. The position is untouched, so the pivot point stays where it is.
    sizeDelta[axis] = size - (anchorMax[axis] - anchorMin[axis]) * parentSize;
}

RL_REGISTER_COMPONENT(RectTransform)

}  // namespace rl
