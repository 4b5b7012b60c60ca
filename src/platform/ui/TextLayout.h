#pragma once
// Lines of rich text inside a box: wrapping at spaces (a word longer than the line is cut),
// explicit line breaks, line heights from the largest size on each line, and the nine
// alignments. Coordinates are canvas units from the box's bottom left corner.
#include <vector>

#include "platform/ui/FontCache.h"
#include "platform/ui/RichText.h"

namespace rl {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

struct TextLayoutSettings {
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1.f;
};

struct PlacedGlyph {
    char32_t character = 0;
    FontFace face = FontFace::Regular;
    float size = 0.f;
    Vec2 pen{0.f};  // the baseline origin
    Vec4 color{1.f};
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    Vec2 size{0.f};      // widest line, total height
    int lines = 0;
    Vec2 caret{0.f};     // baseline point after the last character
    float caretAscent = 0.f, caretDescent = 0.f;
};

// `box` is the rectangle's size: its width wraps (when wrapping) and aligns, its height aligns.
TextLayout LayoutText(FontCache& fonts, const std::vector<TextRun>& runs, const TextLayoutSettings& settings,
                      Vec2 box, const TextStyle& base);

}  // namespace rl
