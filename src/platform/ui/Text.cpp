/*
 * Text is parsed and laid out only when something that shapes it changes, then drawn from the
 * cached glyph positions. LayoutFor is the common path for drawing and for the preferred sizes,
 * with a cache slot for each kind of question so that they do not evict one another. Layout
 * positions are relative to the rectangle's lower left corner, and Draw adds that corner and
 * chooses between pixel-aligned and transformed quads.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/json/FieldIO.h"
#include "platform/ui/UiSystem.h"

namespace rl {

FontCache& Text::fonts() const { return scene().System<UiSystem>().fonts(); }

const TextLayout& Text::LayoutFor(Vec2 box, bool wrapping, int slot) {
    Cache& cache = caches_[slot];
    // Holds each setting that affects the layout; a new one must be added here or stale lines
    // would be returned. The graphic's colour is absent because it is applied at drawing. The
    // returned reference shows new contents once its slot is laid out again.
    Key key{text, fontSize, fontStyle, alignment, wrapping, richText, lineSpacing, box};
    if (cache.valid && key == cache.key) return cache.layout;
    TextStyle base;
    base.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldItalic;
    base.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldItalic;
    base.size = std::clamp(fontSize, 1.f, 500.f);
    base.color = Vec4(1.f);  // the graphic's colour (and tint) multiplies it when drawn
    TextLayoutSettings settings{alignment, wrapping, lineSpacing};
    cache.layout = LayoutText(fonts(), ParseRichText(text, base, richText), settings, box, base);
    cache.key = std::move(key);
    cache.valid = true;
    return cache.layout;
}

float Text::preferredWidth() { return LayoutFor(Vec2(0.f), false, 1).size.x; }

// A width of 0 or less turns wrapping off in LayoutText, giving the unwrapped height.
float Text::PreferredHeightFor(float width) { return LayoutFor(Vec2(width, 0.f), wrap, 2).size.y; }

float Text::preferredHeight() { return PreferredHeightFor(FrameOf(gameObject()).rect.size.x); }

const TextLayout& Text::layout() { return LayoutFor(FrameOf(gameObject()).rect.size, wrap); }

void Text::Draw(UiDrawContext& ctx) {
    const UiFrame& frame = ctx.node.frame;
    const TextLayout& laid = LayoutFor(frame.rect.size, wrap);
    FontCache& f = ctx.fonts;
    const std::string atlas0 = UiDrawList::AtlasKey(0);
    const float cs = frame.canvasScale;
    // Glyphs are rasterised at their size on the screen; when the widget is neither turned nor
    // scaled beyond its canvas, they land on whole pixels and stay crisp.
    const glm::mat3& m = frame.toScreen;
    const bool upright = std::abs(m[0][1]) < 1e-4f && std::abs(m[1][0]) < 1e-4f &&
                         std::abs(m[0][0] - cs) < 1e-3f * cs && std::abs(m[1][1] - cs) < 1e-3f * cs;
    const float pixelScale = std::sqrt(std::abs(glm::determinant(glm::mat2(m))));  // screen px per local unit
    auto drawGlyphs = [&](Vec2 offset, const Vec4* overrideColor) {
        for (const PlacedGlyph& g : laid.glyphs) {
            // Glyphs are rasterised at whole pixel sizes, and k makes up the rest: size 15 at
            // canvas scale 1.1 is 16.5, rastered at 17, with k about 0.97.
            const int px = std::max(1, int(std::lround(g.size * cs)));
            const AtlasGlyph& a = f.Glyph(g.face, px, g.character);
            // Nothing to draw for this glyph; its neighbours keep their places, as the pens were
            // set by the layout.
            if (a.page < 0) continue;
            const Vec4 c = ctx.Color(overrideColor ? *overrideColor : color * g.color);
            const float invPage = 1.f / float(FontCache::kPageSize);
            const UiRect uv{Vec2(a.origin) * invPage, Vec2(a.size) * invPage};
            const std::string key = a.page == 0 ? atlas0 : UiDrawList::AtlasKey(a.page);
            const float k = g.size * cs / float(px);  // raster pixels to screen pixels (about 1)
            const Vec2 pen = frame.rect.min + g.pen + offset;
            if (upright) {
                Vec2 p = frame.ToScreen(pen);
                p = glm::round(p);
                const Vec2 lo(p.x + float(a.bearing.x) * k, p.y + float(a.bearing.y - a.size.y) * k);
                ctx.list.ScreenQuad(key, lo, lo + Vec2(a.size) * k, uv, c, 1.f, ctx.clip());
            } else {
                // The matrix applies the canvas scale itself, so it is divided out here: in the
                // example above, unit is 15 / 17.
                const float unit = k / std::max(cs, 1e-6f);  // raster pixels to local units
                const UiRect local{pen + Vec2(float(a.bearing.x), float(a.bearing.y - a.size.y)) * unit,
                                   Vec2(a.size) * unit};
                ctx.list.Quad(key, m, local, uv, c, 1.f, 0.f, ctx.clip());
            }
        }
    };
    // Drawn first so the text covers it; its colour replaces those of the rich-text runs too.
    if (shadowColor.w > 0.f) {
        const Vec4 shadow = shadowColor;
        drawGlyphs(shadowOffset, &shadow);
    }
    drawGlyphs(Vec2(0.f), nullptr);
    if (showCaret) {
        // At least 2 local units and at least one screen pixel: at a scale of 0.25 it becomes 4
        // units wide.
        const float width = std::max(2.f, 1.f / std::max(pixelScale, 1e-6f));
        const UiRect caret{frame.rect.min + laid.caret + Vec2(1.f, -laid.caretDescent),
                           Vec2(width, laid.caretAscent + laid.caretDescent)};
        ctx.list.Quad(atlas0, m, caret, f.whiteUv(), ctx.Color(color), 1.f, 0.f, ctx.clip());
    }
}

RL_REGISTER_COMPONENT(Text)

}  // namespace rl
