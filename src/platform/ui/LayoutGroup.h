#pragma once
// Automatic placing of a widget's children in a column or a row (chat lines, list entries),
// and sizes that follow the content.
//
// A vertical group stacks its active children from the top down, `spacing` apart, inside its
// padding. Along the stacking axis each child takes its preferred size when the group
// controls it (a LayoutElement's, a layout group's, a text's, else its current one); across
// it the child stretches to the group's inner width when the group controls that. A
// horizontal group does the same from left to right. A ContentSizeFitter sizes its own
// object to its preferred size (a scroll list's content grows with its entries).
#include "platform/core/Component.h"

namespace rl {

class LayoutElement : public Component {
    RL_COMPONENT(LayoutElement)
    float preferredWidth = -1.f;   // below 0: not set
    float preferredHeight = -1.f;
    bool ignoreLayout = false;

    template <class V>
    void Fields(V& v) {
        v("preferredWidth", preferredWidth);
        v("preferredHeight", preferredHeight);
        v("ignoreLayout", ignoreLayout);
    }
};

class LayoutGroup : public Component {
public:
    static constexpr const char* kTypeName = "LayoutGroup";
    float paddingLeft = 0.f, paddingRight = 0.f, paddingTop = 0.f, paddingBottom = 0.f;
    float spacing = 0.f;
    bool childControlWidth = true;
    bool childControlHeight = true;

    // Places the children inside this object's current rectangle.
    void Apply();
    // What this group needs along an axis (0 x, 1 y), given the size across it.
    float Preferred(int axis, float across) const;

protected:
    explicit LayoutGroup(int stackAxis) : stackAxis_(stackAxis) {}
    template <class V>
    void GroupFields(V& v) {
        v("paddingLeft", paddingLeft);
        v("paddingRight", paddingRight);
        v("paddingTop", paddingTop);
        v("paddingBottom", paddingBottom);
        v("spacing", spacing);
        v("childControlWidth", childControlWidth);
        v("childControlHeight", childControlHeight);
    }

private:
    int stackAxis_;  // 1: a column, 0: a row
};

class VerticalLayoutGroup : public LayoutGroup {
    RL_COMPONENT(VerticalLayoutGroup)
    VerticalLayoutGroup() : LayoutGroup(1) {}
    template <class V>
    void Fields(V& v) {
        GroupFields(v);
    }
};

class HorizontalLayoutGroup : public LayoutGroup {
    RL_COMPONENT(HorizontalLayoutGroup)
    HorizontalLayoutGroup() : LayoutGroup(0) {}
    template <class V>
    void Fields(V& v) {
        GroupFields(v);
    }
};

class ContentSizeFitter : public Component {
    RL_COMPONENT(ContentSizeFitter)
    bool horizontalFit = false;
    bool verticalFit = true;

    template <class V>
    void Fields(V& v) {
        v("horizontalFit", horizontalFit);
        v("verticalFit", verticalFit);
    }
    void Apply();
};

// An object's preferred size along an axis (0 x, 1 y), given its size across it.
float PreferredSize(GameObject& object, int axis, float across);

}  // namespace rl
