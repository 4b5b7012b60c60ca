/*
 * The runs are flattened into one list of characters, broken into lines, measured, and then placed
 * from the top down with y pointing up. Measuring comes before placing because vertical alignment
 * needs the total height. Characters and lines point at styles in the caller's runs and base,
 * which must outlive the call; the result copies what it needs.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>

namespace rl {
namespace {

struct Char {
    char32_t c;
    const TextStyle* style;
    float advance;
};

struct Line {
    size_t begin = 0, end = 0;  // characters [begin, end)
    const TextStyle* emptyStyle = nullptr;  // the size an empty line takes
    float width = 0.f, ascent = 0.f, descent = 0.f, height = 0.f;
};

}  // namespace

TextLayout LayoutText(FontCache& fonts, const std::vector<TextRun>& runs, const TextLayoutSettings& settings,
                      Vec2 box, const TextStyle& base) {
    const FontMetrics& m = fonts.metrics();
    std::vector<Char> chars;
    for (const TextRun& run : runs) {
        const FontFace face = FaceFor(run.style.bold, run.style.italic);
        for (char32_t c : run.text) {
            const float advance = c == U'\n' ? 0.f : fonts.Advance(face, c == U'\t' ? U' ' : c) * run.style.size;
            chars.push_back({c, &run.style, advance});
        }
    }

    // Break into lines.
    std::vector<Line> lines;
    const bool wrap = settings.wrap && box.x > 0.f;
    size_t start = 0;
    // Index of the latest space in the current line, or -1 if it has none.
    long lastSpace = -1;
    float width = 0.f;
    auto close = [&](size_t end, const TextStyle* style) {
        Line l;
        l.begin = start;
        l.end = end;
        l.emptyStyle = style;
        lines.push_back(l);
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        const Char& ch = chars[i];
        if (ch.c == U'\n') {
            close(i, ch.style);
            start = i + 1;
            width = 0.f;
            lastSpace = -1;
            continue;
        }
        // Spaces may hang past the edge, and i > start gives a character wider than the box its
        // own line. With advances of 10 and a box of 50, "aaa bbb" overflows at the second b and
        // breaks at the space.
        if (wrap && ch.c != U' ' && i > start && width + ch.advance > box.x) {
            if (lastSpace >= long(start)) {
                close(size_t(lastSpace), ch.style);
                start = size_t(lastSpace) + 1;
            } else {
                close(i, ch.style);
                start = i;
            }
            lastSpace = -1;
            width = 0.f;
            // Characters after the break were already passed, so their width is carried into the
            // new line.
            for (size_t k = start; k < i; ++k) width += chars[k].advance;
        }
        width += ch.advance;
        if (ch.c == U' ') lastSpace = long(i);
    }
    // Runs even for empty text or after a final newline, so there is at least one line and the
    // caret has a place.
    close(chars.size(), chars.empty() ? &base : chars.back().style);

    // Measure them.
    TextLayout out;
    float total = 0.f;
    for (Line& l : lines) {
        size_t visibleEnd = l.end;
        while (visibleEnd > l.begin && chars[visibleEnd - 1].c == U' ') --visibleEnd;  // trailing spaces do not count
        float maxSize = 0.f;
        for (size_t k = l.begin; k < l.end; ++k) {
            if (k < visibleEnd) l.width += chars[k].advance;
            // Trailing spaces still count towards the line's height, though not its width.
            maxSize = std::max(maxSize, chars[k].style->size);
        }
        if (l.begin == l.end) maxSize = l.emptyStyle->size;
        l.ascent = m.ascender * maxSize;
        l.descent = m.descender * maxSize;
        l.height = m.lineHeight * maxSize * std::max(settings.lineSpacing, 0.f);
        total += l.height;
        out.size.x = std::max(out.size.x, l.width);
    }
    out.size.y = total;
    out.lines = int(lines.size());

    // Place them.
    const int column = int(settings.alignment) % 3, row = int(settings.alignment) / 3;
    float top = box.y;
    // A box 100 high with 60 of text starts at 80 and ends at 20.
    if (row == 1) top = box.y * 0.5f + total * 0.5f;
    if (row == 2) top = total;
    for (const Line& l : lines) {
        // Extra line height is split evenly above and below; tight spacing makes it negative and
        // draws lines together.
        const float leading = (l.height - l.ascent - l.descent) * 0.5f;
        const float baseline = top - leading - l.ascent;
        float x = 0.f;
        if (column == 1) x = (box.x - l.width) * 0.5f;
        if (column == 2) x = box.x - l.width;
        for (size_t k = l.begin; k < l.end; ++k) {
            const Char& ch = chars[k];
            if (ch.c != U' ' && ch.c != U'\t')
                out.glyphs.push_back(
                    {ch.c, FaceFor(ch.style->bold, ch.style->italic), ch.style->size, {x, baseline}, ch.style->color});
            x += ch.advance;
        }
        // Overwritten by each line, so the last one wins; x includes trailing spaces, so the caret
        // follows them.
        out.caret = {x, baseline};
        out.caretAscent = l.ascent;
        out.caretDescent = l.descent;
        top -= l.height;
    }
    return out;
}

}  // namespace rl
