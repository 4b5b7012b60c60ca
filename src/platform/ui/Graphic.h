#pragma once
// Something the UI draws on its object's rectangle (pictures, panels, text). A raycast
// target is what a finger can hit; a hit goes to the first listener above it.
#include "platform/core/Component.h"
#include "platform/ui/UiDrawList.h"

namespace rl {

class FontCache;
struct UiNode;

struct UiDrawContext {
    UiDrawList& list;
    FontCache& fonts;
    const UiNode& node;
    Vec4 tint{1.f};  // the graphic's tint times the branch's alpha

    Vec4 Color(Vec4 c) const { return c * tint; }
    const Vec4* clip() const;
};

class Graphic : public Component {
public:
    static constexpr const char* kTypeName = "Graphic";  // named in messages about references
    Vec4 color{1.f};  // sRGB, straight alpha
    bool raycastTarget = true;
    // Set by the control that uses this graphic (pressed and disabled looks); not saved.
    Vec4 tint{1.f};

    virtual void Draw(UiDrawContext& context) = 0;

protected:
    template <class V>
    void GraphicFields(V& v) {
        v("color", color);
        v("raycastTarget", raycastTarget);
    }
};

}  // namespace rl
