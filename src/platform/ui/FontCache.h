#pragma once
// The UI's fonts: the four DejaVu Sans faces through FreeType, the widths the layout needs
// (in ems, from the unhinted outlines, so a layout is the same at every screen size), and the
// glyph atlas: glyphs rasterised at the size they are shown in pixels, packed into pages of
// coverage that the renderer uploads. Page 0 begins with a white block that solid fills use,
// so panels and text share batches.
//
// A missing Oblique face is made by slanting the regular one, a missing Bold one by
// thickening it; with no font at all text still lays out (with estimated widths) but shows
// nothing, and one error line says why.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/RectTransform.h"

namespace rl {

enum class FontFace { Regular, Bold, Italic, BoldItalic };
inline FontFace FaceFor(bool bold, bool italic) {
    return bold ? (italic ? FontFace::BoldItalic : FontFace::Bold) : (italic ? FontFace::Italic : FontFace::Regular);
}

struct FontMetrics {
    float ascender = 0.76f;    // ems above the baseline
    float descender = 0.24f;   // ems below it
    float lineHeight = 1.16f;  // baseline to baseline
};

struct AtlasGlyph {
    int page = -1;           // -1: nothing to draw (a space, or no font)
    glm::ivec2 origin{0};    // top left texel in the page
    glm::ivec2 size{0};      // texels
    glm::ivec2 bearing{0};   // from the pen: left edge, top edge above the baseline (pixels)
};

struct AtlasPage {
    int size = 0;
    std::vector<std::uint8_t> pixels;  // coverage, rows from the top
    int version = 0;                   // changes whenever pixels change
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
};

class FontCache {
public:
    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPages = 4;

    // Fonts from REVLINE_FONT_DIR when set, else the system's DejaVu folder.
    FontCache();
    explicit FontCache(const std::filesystem::path& folder);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    static std::filesystem::path DefaultFolder();
    bool hasFont() const;
    // Whether a face is a real file (not made from the regular one).
    bool hasRealFace(FontFace face) const;

    const FontMetrics& metrics() const { return metrics_; }
    // Advance width of a character in ems.
    float Advance(FontFace face, char32_t c);
    // The glyph rasterised at this many pixels per em (atlas full: the atlas starts afresh).
    const AtlasGlyph& Glyph(FontFace face, int pixelsPerEm, char32_t c);

    const std::vector<AtlasPage>& pages() const { return pages_; }
    // The centre of the white block, for solid fills.
    UiRect whiteUv() const;
    int resets() const { return resets_; }

private:
    struct Impl;
    bool Pack(glm::ivec2 size, int& page, glm::ivec2& origin);
    void ResetAtlas();

    std::unique_ptr<Impl> impl_;
    FontMetrics metrics_;
    std::vector<AtlasPage> pages_;
    int resets_ = 0;
    int versionCounter_ = 0;  // page versions never repeat, even across resets
};

}  // namespace rl
