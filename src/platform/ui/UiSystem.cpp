/*
 * Flattens the active root canvases into one list of nodes, then uses that list both to route
 * fingers and the wheel and to draw. UpdateLayout runs the layout groups and walks each canvas
 * parent first, storing frame, clip, alpha and input flags per object. Drawing goes through the
 * list forwards and Raycast backwards, so what is drawn last is hit first. BeginFrame turns
 * touches into press, drag, release and click events, and reuses the layout of the last draw if
 * nothing has discarded it. Nodes hold plain pointers, so removing a canvas or destroying a listed
 * object empties the list until the next layout.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <functional>

#include "platform/core/CpuTime.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/UiShowAnimation.h"

namespace rl {
namespace {

using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// How far (screen pixels) a finger must travel before a press turns into a list's drag.
constexpr float kDragThreshold = 10.f;

bool HasRaycastTarget(const GameObject& o) {
    for (const auto& c : o.components())
        if (const auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget && g->enabled() && !c->isDestroyed())
            return true;
    return false;
}

// The search starts at `from` itself and climbs to the root; a null `from`, as from a raycast that
// hit nothing, gives null.
template <class Test>
GameObject* FirstUp(GameObject* from, Test test) {
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent())
        if (test(t->gameObject())) return &t->gameObject();
    return nullptr;
}

bool IsSelfOrAncestor(const GameObject& ancestor, const GameObject& of) {
    return of.transform().IsChildOf(ancestor.transform());
}

// Boxes that do not meet give an inverted result, which no point is inside: (0, 0, 100, 100) and
// (150, 0, 200, 100) give left 150 and right 100.
Vec4 Intersect(Vec4 a, Vec4 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)}; }

bool Inside(Vec4 box, Vec2 p) { return p.x >= box.x && p.y >= box.y && p.x <= box.z && p.y <= box.w; }

}  // namespace

UiSystem::UiSystem(Scene& scene) : scene_(scene), input_(scene.System<Input>()) {}

UiSystem::~UiSystem() = default;

// A size with a zero or negative side is ignored and the last usable one stays.
void UiSystem::setScreenSize(Vec2 pixels) {
    if (pixels.x > 0.f && pixels.y > 0.f) screen_ = pixels;
}

FontCache& UiSystem::fonts() {
    if (!fonts_) fonts_ = std::make_unique<FontCache>();
    return *fonts_;
}

void UiSystem::Add(Canvas& canvas) {
    // Adding a canvas twice keeps one entry, as a second would lay out and draw its whole branch
    // again. The flag is dropped because a layout made before this does not contain the canvas.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
    laidOutForDrawing_ = false;
}

void UiSystem::Remove(Canvas& canvas) {
    std::erase(canvases_, &canvas);
    // The nodes may point into the canvas's branch. Until the next layout Raycast and NodeOf find
    // nothing.
    nodes_.clear();
    nodeIndex_.clear();
    laidOutForDrawing_ = false;
}

UiFrame UiSystem::CanvasFrame(const Canvas& canvas, Vec2 screen) {
    UiFrame f;
    const float scale = canvas.ScaleFor(screen);
    f.canvasScale = scale;
    // The root rectangle is in canvas units and toScreen brings it back to pixels: a 1920 x 1080
    // screen at scale 2 gives a rectangle of 960 x 540.
    f.rect = UiRect{Vec2(0.f), screen / scale};
    f.toScreen = glm::mat3(scale, 0.f, 0.f, 0.f, scale, 0.f, 0.f, 0.f, 1.f);
    return f;
}

float UiSystem::ShowScaleOf(const GameObject& object) {
    const UiShowAnimation* a = object.GetComponent<UiShowAnimation>();
    return a && a->enabled() ? a->scale() : 1.f;
}

// --- layout ---------------------------------------------------------------------

namespace {

void RunGroupsBelow(GameObject& o) {
    if (!o.activeInHierarchy()) return;
    // Sizes first (they read the children), then the children's places.
    if (ContentSizeFitter* f = o.GetComponent<ContentSizeFitter>(); f && f->enabled()) f->Apply();
    if (LayoutGroup* g = o.GetComponent<LayoutGroup>(); g && g->enabled()) g->Apply();
    // Children come after the object's own fitter and group, so the layout runs from the top down.
    for (Transform* child : o.transform().children()) RunGroupsBelow(child->gameObject());
}

}  // namespace

void UiSystem::RunLayoutGroups() {
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && c->isRoot()) RunGroupsBelow(c->gameObject());
}

void UiSystem::AddNodes(GameObject& object, int parent, const UiFrame& frame, bool parentMasks) {
    UiNode n;
    n.object = &object;
    n.frame = frame;
    n.parent = parent;
    if (parent >= 0) {
        const UiNode& p = nodes_[size_t(parent)];
        // Alpha and the input flags start from the parent's results, so a group's setting reaches
        // its whole branch: alpha 0.5 inside alpha 0.5 ends as 0.25, and a child cannot switch
        // input back on.
        n.alpha = p.alpha;
        n.interactable = p.interactable;
        n.blocksRaycasts = p.blocksRaycasts;
        // A mask clips what is below it, not itself.
        if (parentMasks) {
            const Vec4 box = p.frame.screenBounds();
            // Nested masks narrow each other, so a node shows only where all the masks above it
            // overlap.
            n.clip = p.clipped ? Intersect(p.clip, box) : box;
            n.clipped = true;
        } else {
            n.clip = p.clip;
            n.clipped = p.clipped;
        }
    }
    if (const CanvasGroup* g = object.GetComponent<CanvasGroup>(); g && g->enabled()) {
        n.alpha *= std::clamp(g->alpha, 0.f, 1.f);
        n.interactable = n.interactable && g->interactable;
        n.blocksRaycasts = n.blocksRaycasts && g->blocksRaycasts;
    }
    if (const UiShowAnimation* a = object.GetComponent<UiShowAnimation>(); a && a->enabled()) n.alpha *= a->alpha();
    const int index = int(nodes_.size());
    nodes_.push_back(n);
    const auto& children = object.transform().children();
    const bool masks = !children.empty() && object.GetComponent<RectMask>();
    for (Transform* t : children) {
        GameObject& child = t->gameObject();
        // An inactive child is left out with its whole branch, so it is neither drawn nor hit.
        if (!child.activeSelf()) continue;
        // The parent is looked up by index each time, because adding a child's nodes can move the
        // vector's storage and would leave a reference dangling.
        const UiFrame childFrame = ChildFrame(nodes_[size_t(index)].frame, child.GetComponent<RectTransform>(),
                                              child.transform(), ShowScaleOf(child));
        AddNodes(child, index, childFrame, masks);
    }
}

void UiSystem::UpdateLayout() {
    const Clock::time_point start = Clock::now();
    RunLayoutGroups();
    const size_t before = nodes_.size();
    nodes_.clear();
    nodes_.reserve(before);
    order_.clear();
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && c->isRoot()) order_.push_back(c);
    // A higher sortingOrder comes later, so it is drawn on top and hit first. The id settles ties,
    // which keeps the order independent of the order in which canvases were added.
    std::stable_sort(order_.begin(), order_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->gameObject().id() < b->gameObject().id();
    });
    for (Canvas* c : order_) AddNodes(c->gameObject(), -1, CanvasFrame(*c, screen_), false);
    IndexNodes();
    stats_.nodes = int(nodes_.size());
    stats_.layoutMicroseconds = MicrosecondsSince(start);
}

void UiSystem::IndexNodes() {
    // The same objects in the same order as the last layout (most frames): the index still holds.
    const bool same = nodeIndex_.size() == nodes_.size() && indexedObjects_.size() == nodes_.size() &&
                      std::equal(nodes_.begin(), nodes_.end(), indexedObjects_.begin(),
                                 [](const UiNode& n, const GameObject* o) { return n.object == o; });
    // The comparison of sizes matters after Remove or OnObjectDestroyed: they empty nodeIndex_ but
    // not indexedObjects_, so the objects alone could look unchanged while the index is gone.
    if (same) return;
    nodeIndex_.clear();
    indexedObjects_.clear();
    nodeIndex_.reserve(nodes_.size());
    indexedObjects_.reserve(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) {
        nodeIndex_.emplace_back(nodes_[i].object, int(i));
        indexedObjects_.push_back(nodes_[i].object);
    }
    std::sort(nodeIndex_.begin(), nodeIndex_.end(), [](const auto& a, const auto& b) {
        // std::less orders pointers to unrelated objects, which a plain < does not promise. NodeOf
        // must search with the same order.
        const std::less<const GameObject*> before;
        return before(a.first, b.first) || (a.first == b.first && a.second < b.second);
    });
}

const UiNode* UiSystem::NodeOf(const GameObject& object) const {
    // The last entry for the object wins, should it have been laid out twice.
    const auto it = std::upper_bound(nodeIndex_.begin(), nodeIndex_.end(), &object,
                                     [](const GameObject* key, const std::pair<const GameObject*, int>& e) {
                                         return std::less<const GameObject*>()(key, e.first);
                                     });
    // The search stops just past the object's entries, so the one before is its last. With (A,0),
    // (B,1), (B,4), (C,2) sorted in that order, B stops at C and yields node 4. The check for
    // begin covers an empty index and an object sorted before all entries.
    if (it == nodeIndex_.begin() || std::prev(it)->first != &object) return nullptr;
    return &nodes_[size_t(std::prev(it)->second)];
}

bool UiSystem::HasNode(const GameObject& object) const { return NodeOf(object) != nullptr; }

// --- pointers -------------------------------------------------------------------

GameObject* UiSystem::Raycast(Vec2 screen) const {
    for (size_t i = nodes_.size(); i-- > 0;) {
        const UiNode& n = nodes_[i];
        if (!n.blocksRaycasts || (n.clipped && !Inside(n.clip, screen))) continue;
        // The result is the topmost target, whether or not it listens to pointers; callers climb
        // from it to find a listener. Objects without a target let the finger through to what lies
        // below.
        if (HasRaycastTarget(*n.object) && n.frame.ContainsScreenPoint(screen)) return n.object;
    }
    return nullptr;
}

// Counts fingers, so a control held by two stays pressed until both have let go.
int UiSystem::pressCount(const GameObject& object) const {
    int count = 0;
    for (const auto& [id, p] : pointers_)
        if (p.pressed == &object) ++count;
    return count;
}

bool UiSystem::IsPressed(const GameObject& object) const { return pressCount(object) > 0; }

bool UiSystem::IsPointerOverUi(int fingerId) const {
    auto it = pointers_.find(fingerId);
    // The hit is taken when the finger goes down and not updated as it moves, so a drag begun on
    // the interface still counts after leaving it.
    return it != pointers_.end() && it->second.hit != nullptr;
}

GameObject* UiSystem::pressedObject(int fingerId) const {
    auto it = pointers_.find(fingerId);
    return it == pointers_.end() ? nullptr : it->second.pressed;
}

void UiSystem::Focus(InputField* field) {
    if (focused_ == field) return;
    InputField* previous = focused_;
    // The new focus is stored before the old field hears of its loss, so a call back into the UI
    // system from there already sees the new state.
    focused_ = field;
    if (previous) previous->FocusLost();
}

PointerEvent UiSystem::EventFor(int id, const Pointer& p, Vec2 delta) const {
    PointerEvent e;
    e.pointerId = id;
    e.position = p.position;
    e.delta = delta;
    e.pressPosition = p.pressPosition;
    return e;
}

void UiSystem::PointerDown(int id, Vec2 at) {
    Pointer p;
    p.position = p.pressPosition = at;
    p.hit = Raycast(at);
    if (p.hit) {
        // The two targets are found separately, so a button in a list can take the press while the
        // list waits for a drag.
        p.pressed = FirstUp(p.hit, [](GameObject& o) { return HasPointerHandler(o); });
        p.dragTarget = FirstUp(p.hit, [](GameObject& o) { return TakesDrag(o); });
    }
    // A touch anywhere but on the focused field ends its edit.
    if (focused_ && (!p.pressed || p.pressed != &focused_->gameObject())) Focus(nullptr);
    // Stored before the event goes out, so that IsPressed is already true for the handler.
    pointers_[id] = p;
    if (p.pressed) SendPointerDown(*p.pressed, EventFor(id, p));
}

void UiSystem::PointerMove(int id, Pointer& p, Vec2 at, Vec2 delta) {
    p.position = at;
    if (delta == Vec2(0.f) || !p.dragTarget) return;
    if (!p.dragging) {
        // An object that takes both press and drag, such as a slider, follows from the first
        // movement; any other drag target must wait for the threshold.
        if (p.dragTarget == p.pressed) {
            // From here on the drag target gets each movement as it comes. What was travelled
            // before the threshold is not made up: a press at (100, 100) moved to (106, 108) is 10
            // pixels away and starts the drag, but the event carries just the last step.
            p.dragging = true;
        } else if (glm::length(at - p.pressPosition) >= kDragThreshold) {
            // The list takes over: the item under the finger is let go without a click.
            p.dragging = true;
            // Clearing `pressed` first means that lifting the finger later sends neither a second
            // release nor a click.
            if (GameObject* released = std::exchange(p.pressed, nullptr)) SendPointerUp(*released, EventFor(id, p));
        }
    }
    if (p.dragging && p.dragTarget) SendDrag(*p.dragTarget, EventFor(id, p, delta));
}

void UiSystem::PointerUp(int id, Pointer& p, Vec2 at, bool cancelled) {
    p.position = at;
    if (GameObject* pressed = p.pressed) {
        const PointerEvent e = EventFor(id, p);
        SendPointerUp(*pressed, e);
        if (!cancelled) {
            GameObject* over = Raycast(at);
            // The release goes out in any case, the click only if the finger is still over the
            // pressed object's branch, so sliding off a button before lifting calls the press off.
            if (over && IsSelfOrAncestor(*pressed, *over)) SendPointerClick(*pressed, e);
        }
    }
}

void UiSystem::RoutePointers(const Input& input) {
    std::vector<int>& seen = seenFingers_;
    seen.clear();
    for (const Touch& t : input.touches()) {
        const int id = t.fingerId;
        seen.push_back(id);
        auto it = pointers_.find(id);
        switch (t.phase) {
            case TouchPhase::Began:
                if (it != pointers_.end()) {  // the same finger id again: the old contact is over
                    PointerUp(id, it->second, it->second.position, true);
                    pointers_.erase(it);
                }
                PointerDown(id, t.position);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                if (it == pointers_.end()) {
                    // A finger first seen in the middle of its contact is treated as pressing
                    // here.
                    PointerDown(id, t.position);
                } else {
                    PointerMove(id, it->second, t.position, t.position - it->second.position);
                }
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (it != pointers_.end()) {
                    // The last step is played as a move first, so it reaches the drag target and
                    // can still turn the press into a drag, which then suppresses the click.
                    PointerMove(id, it->second, t.position, t.position - it->second.position);
                    // The handlers may have touched the map; look the finger up again.
                    if (auto again = pointers_.find(id); again != pointers_.end()) {
                        Pointer p = again->second;
                        // The record goes before the release is sent, so handlers of the release
                        // and click no longer see this finger as pressing.
                        pointers_.erase(again);
                        PointerUp(id, p, t.position, t.phase == TouchPhase::Canceled);
                    }
                }
                break;
        }
    }
    // Fingers that vanished without an end (focus lost, a reset of the input) are cancelled.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (std::find(seen.begin(), seen.end(), it->first) != seen.end()) {
            ++it;
            continue;
        }
        Pointer p = it->second;
        const int id = it->first;
        it = pointers_.erase(it);
        PointerUp(id, p, p.position, true);
    }
}

void UiSystem::RouteScroll(const Input& input) {
    const float amount = input.mouseScroll();
    if (amount == 0.f) return;
    const Vec2 at = input.mousePosition();
    // The wheel acts on the nearest object under the mouse, from the hit upwards, that takes
    // scrolling, so it works over a row inside a list.
    GameObject* target = FirstUp(Raycast(at), [](GameObject& o) { return TakesScroll(o); });
    if (!target) return;
    PointerEvent e;
    e.position = e.pressPosition = at;
    e.scrollDelta = amount;
    SendScroll(*target, e);
}

void UiSystem::BeginFrame() {
    stats_.frameStartCpuMs = 0.0;
    const ScopedCpuTime cpu(stats_.frameStartCpuMs, scene_.profiling());
    // A simulation run draws nothing; the layout only matters there to route fingers. When the
    // last frame was drawn, the layout made for drawing it came after all of that frame's
    // changes and still holds.
    const bool drawnLayout = laidOutForDrawing_;
    // The drawn layout serves one frame start only; without a new draw the next one lays out
    // afresh.
    laidOutForDrawing_ = false;
    // Known fingers keep the routing going even without touches, so that those which vanished
    // still get their cancelled release.
    if (scene_.presentationCulled() && pointers_.empty() && input_.touches().empty()) return;
    if (!drawnLayout) UpdateLayout();
    const Clock::time_point start = Clock::now();
    RoutePointers(input_);
    RouteScroll(input_);
    stats_.eventMicroseconds = MicrosecondsSince(start);
}

void UiSystem::EndFrame() {}

void UiSystem::OnObjectDestroyed(GameObject& object) {
    for (auto& [id, p] : pointers_) {
        // The finger stays known, but its later events no longer go to this object. The focus is
        // likewise dropped without calling FocusLost on a field that is going away.
        if (p.hit == &object) p.hit = nullptr;
        if (p.pressed == &object) p.pressed = nullptr;
        if (p.dragTarget == &object) p.dragTarget = nullptr;
    }
    if (focused_ && &focused_->gameObject() == &object) focused_ = nullptr;
    std::erase_if(canvases_, [&](Canvas* c) { return &c->gameObject() == &object; });
    // The nodes hold plain pointers; when one of them goes, the next layout makes them again.
    if (HasNode(object)) {
        nodes_.clear();
        nodeIndex_.clear();
        laidOutForDrawing_ = false;
    }
}

// --- drawing --------------------------------------------------------------------

void UiSystem::BuildDrawList(UiDrawList& out) {
    // Laid out again because the frame's updates ran after BeginFrame and may have moved, shown or
    // hidden objects.
    UpdateLayout();
    laidOutForDrawing_ = true;
    const Clock::time_point start = Clock::now();
    out.Clear();
    FontCache& f = fonts();
    for (const UiNode& n : nodes_) {
        // Objects with nothing to draw (most groups and rows) are passed over on the kept
        // answer, without a dynamic_cast per component.
        if (n.alpha <= 0.f || !n.object->GetComponent<Graphic>()) continue;
        for (const auto& c : n.object->components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->enabled() || c->isDestroyed()) continue;
            // The node's alpha scales only the tint's fourth part, so a group fades without
            // shifting colours: a tint alpha of 0.8 in a node at 0.5 draws with 0.4.
            UiDrawContext ctx{out, f, n, g->tint * Vec4(1.f, 1.f, 1.f, n.alpha)};
            g->Draw(ctx);
        }
    }
    stats_.quads = out.quadCount();
    stats_.batches = int(out.batches().size());
    stats_.drawListMicroseconds = MicrosecondsSince(start);
}

}  // namespace rl
