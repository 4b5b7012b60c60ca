#pragma once
// A label: rich text (see RichText.h) in DejaVu Sans, laid out in its rectangle with
// wrapping and alignment, and the preferred sizes that layouts and chat bubbles grow from.
// Labels do not catch touches unless raycastTarget is set.
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace rl {

enum class FontStyle { Normal, Bold, Italic, BoldItalic };

class Text : public Graphic {
    RL_COMPONENT(Text)
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 24.f;  // canvas units
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1.f;
    Vec4 shadowColor{0.f};  // a drop shadow when its alpha is above 0
    Vec2 shadowOffset{1.5f, -1.5f};
    bool showCaret = false;  // a text field's caret after the last character; not saved

    template <class V>
    void Fields(V& v) {
        v("text", text);
        v("fontSize", fontSize);
        v("fontStyle", fontStyle);
        v("alignment", alignment);
        v("wrap", wrap);
        v("richText", richText);
        v("lineSpacing", lineSpacing);
        GraphicFields(v);
        v("shadowColor", shadowColor);
        v("shadowOffset", shadowOffset);
    }

    // The width of the longest line without wrapping, and the height at the current width
    // (or at a given one).
    float preferredWidth();
    float preferredHeight();
    float PreferredHeightFor(float width);
    // The lines as laid out in the current rectangle.
    const TextLayout& layout();

    void Draw(UiDrawContext& context) override;

private:
    struct Key {
        std::string text;
        float fontSize;
        FontStyle fontStyle;
        TextAnchor alignment;
        bool wrap, richText;
        float lineSpacing;
        Vec2 box;
        bool operator==(const Key&) const = default;
    };
    struct Cache {
        Key key{};
        bool valid = false;
        TextLayout layout;
    };
    // Slot 0: the rectangle; 1: the preferred width; 2: the preferred height.
    const TextLayout& LayoutFor(Vec2 box, bool wrapping, int slot = 0);
    FontCache& fonts() const;
    Cache caches_[3];
};

}  // namespace rl
