#pragma once
// The UI's engine service: it lays out every canvas, finds what each finger touches and
// hands the presses, releases, clicks, drags and wheel turns to the widgets, keeps the
// focused text field, and builds the frame's draw list for the renderer's UI pass.
//
// Fingers are the Input's touches (a desktop mouse is one of them). At pointer-down a
// finger takes the topmost raycast target under it, and the first object from there up that
// listens to pointers becomes its pressed object until the finger lifts; several fingers
// hold several controls at once. A finger that drags a slider keeps the slider wherever it
// goes; one that drags a list item far enough lets go of the item and scrolls the list.
//
// It runs first in each frame (after Input) and again before drawing, so game code reads
// a layout that is at most one change old. Headless runs lay out and route touches the same.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawList.h"

namespace rl {

class Canvas;
class FontCache;
class Graphic;
class InputField;
class Input;

// One laid-out object, in drawing order.
struct UiNode {
    GameObject* object = nullptr;
    UiFrame frame;
    int parent = -1;       // index of the parent's node, -1 for a canvas
    float alpha = 1.f;     // canvas groups and show animations above and on it
    Vec4 clip{0.f};        // screen-pixel box that masks above it leave visible
    bool clipped = false;
    bool interactable = true;
    bool blocksRaycasts = true;
};

struct UiStats {
    int nodes = 0;
    int quads = 0;
    int batches = 0;
    double layoutMicroseconds = 0.0;  // the last layout pass
    double eventMicroseconds = 0.0;   // the last pointer routing
    double drawListMicroseconds = 0.0;
    double frameStartCpuMs = 0.0;  // this thread's CPU time in the last BeginFrame (layout and routing)
};

class UiSystem : public SceneSystem {
public:
    static constexpr Vec2 kDefaultScreen{1280.f, 720.f};

    explicit UiSystem(Scene& scene);
    ~UiSystem() override;

    Scene& scene() const { return scene_; }
    // Pixels of the picture the UI covers; the renderer keeps it up to date.
    Vec2 screenSize() const { return screen_; }
    void setScreenSize(Vec2 pixels);

    // Lays every canvas out now (layout groups, size fitters, then every frame).
    void UpdateLayout();
    const std::vector<UiNode>& nodes() const { return nodes_; }
    const UiNode* NodeOf(const GameObject& object) const;

    // The topmost raycast target under a screen point, or null.
    GameObject* Raycast(Vec2 screen) const;
    // True while any finger holds this object as its pressed object.
    bool IsPressed(const GameObject& object) const;
    int pressCount(const GameObject& object) const;
    // Fingers down right now (on the UI or not).
    int activePointers() const { return int(pointers_.size()); }
    // Whether this finger came down on the UI (so game code can leave it alone), and what it holds.
    bool IsPointerOverUi(int fingerId) const;
    GameObject* pressedObject(int fingerId) const;

    // The text field that takes typed text; the window shows the keyboard while there is one.
    InputField* focusedField() const { return focused_; }
    void Focus(InputField* field);
    bool wantsTextInput() const { return focused_ != nullptr; }

    // The frame's quads, for the renderer.
    void BuildDrawList(UiDrawList& out);
    FontCache& fonts();
    const UiStats& stats() const { return stats_; }

    // Canvases register while enabled.
    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);
    static UiFrame CanvasFrame(const Canvas& canvas, Vec2 screen);
    // The scale a show animation puts on an object right now (1 without one).
    static float ShowScaleOf(const GameObject& object);

    void BeginFrame() override;
    void EndFrame() override;
    void OnObjectDestroyed(GameObject& object) override;

private:
    struct Pointer {
        GameObject* hit = nullptr;       // what it came down on
        GameObject* pressed = nullptr;   // the listener that got pointer-down
        GameObject* dragTarget = nullptr;
        Vec2 pressPosition{0.f};
        Vec2 position{0.f};
        bool dragging = false;
    };

    void RunLayoutGroups();
    // parentMasks: the parent has a RectMask, asked once for all its children.
    void AddNodes(GameObject& object, int parent, const UiFrame& parentFrame, bool parentMasks);
    void IndexNodes();
    void RoutePointers(const Input& input);
    void PointerDown(int id, Vec2 at);
    void PointerMove(int id, Pointer& p, Vec2 at, Vec2 delta);
    void PointerUp(int id, Pointer& p, Vec2 at, bool cancelled);
    void RouteScroll(const Input& input);
    PointerEvent EventFor(int id, const Pointer& p, Vec2 delta = Vec2(0.f)) const;

    Scene& scene_;
    Input& input_;
    Vec2 screen_ = kDefaultScreen;
    std::vector<Canvas*> canvases_;
    std::vector<UiNode> nodes_;
    // Each node's object and index, sorted by object: rebuilt with the nodes every frame
    // without touching the heap once it has grown, which a hash map's nodes would.
    std::vector<std::pair<const GameObject*, int>> nodeIndex_;
    std::vector<const GameObject*> indexedObjects_;  // the nodes' objects, in order, when nodeIndex_ was made
    std::vector<Canvas*> order_;  // the root canvases in drawing order, reused each layout
    std::vector<int> seenFingers_;
    bool HasNode(const GameObject& object) const;
    bool laidOutForDrawing_ = false;  // the layout was made by BuildDrawList, after the frame's changes
    std::map<int, Pointer> pointers_;
    InputField* focused_ = nullptr;
    std::unique_ptr<FontCache> fonts_;
    UiStats stats_;
};

}  // namespace rl
