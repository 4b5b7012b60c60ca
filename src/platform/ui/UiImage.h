#pragma once
// A picture or a plain panel on the widget's rectangle: a colour, optionally a picture file
// (content path) or one of the game's own icons (see UiIcons.h), rounded corners, and a fill
// amount for bars (the picture is cut, not squeezed).
//
// (Called UiImage because Image is the engine's pixel buffer.)
#include <string>

#include "platform/ui/Graphic.h"

namespace rl {

enum class ImageFill { None, Horizontal, Vertical };

class UiImage : public Graphic {
    RL_COMPONENT(UiImage)
    std::string texture;  // a picture file under the content folder ("" : none)
    std::string icon;     // an icon name; wins over the texture
    float cornerRadius = 0.f;  // canvas units
    ImageFill fillMethod = ImageFill::None;
    int fillOrigin = 0;  // 0: from the left (bottom), 1: from the right (top)
    float fillAmount = 1.f;

    template <class V>
    void Fields(V& v) {
        GraphicFields(v);
        v("texture", texture);
        v("icon", icon);
        v("cornerRadius", cornerRadius);
        v("fillMethod", fillMethod);
        v("fillOrigin", fillOrigin);
        v("fillAmount", fillAmount);
    }

    // The key the renderer knows the picture by ("" : a solid fill).
    std::string textureKey() const;
    void Draw(UiDrawContext& context) override;

private:
    std::string drawKey_;  // textureKey() as of the last draw, kept so drawing reuses its storage
};

}  // namespace rl
