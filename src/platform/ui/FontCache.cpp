/*
 * Turns characters into advance widths for layout and coverage bitmaps for drawing, both worked
 * out on first request and then cached. The constructor loads up to four faces and fills gaps with
 * borrowed ones, sheared or thickened. A glyph is rasterised at its pixel size, given a place by a
 * shelf packer on the newest page, and copied there under a new page version. When no page has
 * room, the atlas and the glyph cache are emptied together, so a glyph reference must not be kept
 * across later glyph requests.
 */
#include "platform/ui/FontCache.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

namespace rl {
namespace {

constexpr const char* kFaceFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                       "DejaVuSans-BoldOblique.ttf"};
constexpr int kWhiteBlock = 4;
constexpr float kSyntheticBoldEm = 0.04f;
constexpr FT_Fixed kSlant = 0x3333;  // 0.2 in 16.16: about 11 degrees, as oblique faces lean

// The constructor fills slots by position, so the order of these fields matters.
struct FaceSlot {
    FT_Face face = nullptr;
    bool owned = false;      // this slot opened the face (else it borrows the regular one)
    bool slant = false;      // made oblique by shearing
    bool embolden = false;   // made bold by thickening
};

}  // namespace

struct FontCache::Impl {
    FT_Library library = nullptr;
    FaceSlot faces[4];
    // FreeType reads a memory face for as long as it lives; read through the bounded reader,
    // so a font folder from the environment cannot hand us a pipe or a device.
    std::vector<std::uint8_t> fontBytes[4];
    std::unordered_map<std::uint32_t, float> advances;
    std::unordered_map<std::uint64_t, AtlasGlyph> glyphs;

    // Only the slot that opened a face closes it, since borrowed slots hold the same pointer.
    // Faces go before the library, and both before the member vectors with the font bytes are
    // destroyed.
    ~Impl() {
        for (FaceSlot& f : faces)
            if (f.owned && f.face) FT_Done_Face(f.face);
        if (library) FT_Done_FreeType(library);
    }
};

std::filesystem::path FontCache::DefaultFolder() {
    if (const char* env = std::getenv("REVLINE_FONT_DIR"); env && *env) return env;
    return "/usr/share/fonts/truetype/dejavu";
}

FontCache::FontCache() : FontCache(DefaultFolder()) {}

FontCache::FontCache(const std::filesystem::path& folder) : impl_(std::make_unique<Impl>()) {
    ResetAtlas();
    // The setup call above counted as a reset; it comes first so that a page exists even when
    // FreeType fails.
    resets_ = 0;
    if (FT_Init_FreeType(&impl_->library) != 0) {
        Log::Error("ui: FreeType could not start; texts will not show");
        impl_->library = nullptr;
        return;
    }
    for (int i = 0; i < 4; ++i) {
        std::vector<std::uint8_t>& bytes = impl_->fontBytes[i];
        FT_Face face = nullptr;
        if (std::string why; ReadBinaryFile(folder / kFaceFiles[i], kMaxContentFileBytes, bytes, why) &&
            FT_New_Memory_Face(impl_->library, bytes.data(), FT_Long(bytes.size()), 0, &face) == 0) {
            impl_->faces[i] = {face, true, false, false};
        }
    }
    FaceSlot* faces = impl_->faces;
    if (!faces[0].face) {
        Log::Error("ui: no font at " + (folder / kFaceFiles[0]).string() + "; texts will not show");
        return;
    }
    // Noted before slot 1 is filled, because afterwards its face is set either way. Bold italic
    // then shears a real bold face, or shears and thickens the regular one.
    const bool bold = faces[1].face != nullptr;
    if (!bold) faces[1] = {faces[0].face, false, false, true};
    if (!faces[2].face) faces[2] = {faces[0].face, false, true, false};
    if (!faces[3].face) faces[3] = bold ? FaceSlot{faces[1].face, false, true, false} : FaceSlot{faces[0].face, false, true, true};
    const FT_Face regular = faces[0].face;
    const float em = float(regular->units_per_EM);
    // Font units become ems, with the descender's sign flipped: -512 of 2048 units gives 0.25. A
    // face without an em size keeps the default metrics.
    if (em > 0.f) {
        metrics_.ascender = float(regular->ascender) / em;
        metrics_.descender = float(-regular->descender) / em;
        metrics_.lineHeight = float(regular->height) / em;
    }
}

FontCache::~FontCache() = default;

bool FontCache::hasFont() const { return impl_->faces[0].face != nullptr; }

bool FontCache::hasRealFace(FontFace face) const { return impl_->faces[int(face)].owned; }

float FontCache::Advance(FontFace face, char32_t c) {
    const std::uint32_t key = (std::uint32_t(face) << 22) | (std::uint32_t(c) & 0x3FFFFF);
    if (auto it = impl_->advances.find(key); it != impl_->advances.end()) return it->second;
    float advance = c == U' ' ? 0.32f : 0.6f;  // a guess when there is no font
    const FaceSlot& slot = impl_->faces[int(face)];
    if (slot.face) {
        const FT_UInt index = FT_Get_Char_Index(slot.face, FT_ULong(c));
        // Unscaled loading gives font units whatever pixel size Glyph last set: 1024 of 2048 units
        // is 0.5 em. If loading fails the guess stands, and it is cached too.
        if (FT_Load_Glyph(slot.face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
            advance = float(slot.face->glyph->advance.x) / float(slot.face->units_per_EM);
        if (slot.embolden) advance += kSyntheticBoldEm;
    }
    impl_->advances.emplace(key, advance);
    return advance;
}

void FontCache::ResetAtlas() {
    pages_.clear();
    AtlasPage first;
    first.size = kPageSize;
    first.pixels.assign(size_t(kPageSize) * kPageSize, 0);
    for (int y = 0; y < kWhiteBlock; ++y)
        for (int x = 0; x < kWhiteBlock; ++x) first.pixels[size_t(y) * kPageSize + size_t(x)] = 255;
    first.shelfX = kWhiteBlock + 1;
    first.shelfHeight = kWhiteBlock + 1;
    // The counter carries on through a reset, so the new page 0 cannot be mistaken for the old
    // one.
    first.version = ++versionCounter_;
    pages_.push_back(std::move(first));
    // Cached glyphs point into the pages just dropped.
    if (impl_) impl_->glyphs.clear();
    ++resets_;
}

UiRect FontCache::whiteUv() const {
    const float texel = 1.f / float(kPageSize);
    return UiRect{Vec2(1.5f * texel), Vec2(texel)};
}

// Places glyphs left to right on shelves, on the last page only; earlier pages are not revisited.
// The extra texel keeps neighbours apart. On a fresh page 0 a 20x30 glyph lands at (5, 0), moves
// shelfX to 26 and raises the shelf to 31, where the next shelf begins.
bool FontCache::Pack(glm::ivec2 size, int& pageIndex, glm::ivec2& origin) {
    const glm::ivec2 padded = size + glm::ivec2(1);
    if (padded.x > kPageSize || padded.y > kPageSize) return false;
    AtlasPage* page = &pages_.back();
    if (page->shelfX + padded.x > page->size) {
        page->shelfY += page->shelfHeight;
        page->shelfX = 0;
        page->shelfHeight = 0;
    }
    if (page->shelfY + padded.y > page->size) {
        if (int(pages_.size()) >= kMaxPages) return false;
        AtlasPage next;
        next.size = kPageSize;
        next.pixels.assign(size_t(kPageSize) * kPageSize, 0);
        next.version = ++versionCounter_;
        pages_.push_back(std::move(next));
        page = &pages_.back();
    }
    origin = {page->shelfX, page->shelfY};
    page->shelfX += padded.x;
    page->shelfHeight = std::max(page->shelfHeight, padded.y);
    pageIndex = int(pages_.size()) - 1;
    return true;
}

const AtlasGlyph& FontCache::Glyph(FontFace face, int pixelsPerEm, char32_t c) {
    pixelsPerEm = std::clamp(pixelsPerEm, 2, 512);
    // Face from bit 40, size from bit 24, character below; the clamp keeps the size within its 16
    // bits.
    const std::uint64_t key =
        (std::uint64_t(face) << 40) | (std::uint64_t(pixelsPerEm) << 24) | (std::uint64_t(c) & 0xFFFFFF);
    if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) return it->second;
    AtlasGlyph glyph;
    const FaceSlot& slot = impl_->faces[int(face)];
    if (slot.face && c != U' ' && c != U'\n' && c != U'\t') {
        FT_Face f = slot.face;
        FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixelsPerEm));
        FT_Matrix shear{0x10000, kSlant, 0, 0x10000};
        // The transform stays on the face, which several slots may share, so it is set on each use
        // and cleared before leaving.
        FT_Set_Transform(f, slot.slant ? &shear : nullptr, nullptr);
        const FT_Int32 flags = slot.slant ? FT_LOAD_NO_HINTING : FT_LOAD_TARGET_LIGHT;
        const FT_UInt index = FT_Get_Char_Index(f, FT_ULong(c));
        if (FT_Load_Glyph(f, index, flags) == 0) {
            if (slot.embolden) FT_GlyphSlot_Embolden(f->glyph);
            if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& bm = f->glyph->bitmap;
                const glm::ivec2 size(int(bm.width), int(bm.rows));
                int page = 0;
                glm::ivec2 origin(0);
                if (size.x > 0 && size.y > 0) {
                    if (!Pack(size, page, origin)) {
                        // Full: start again; glyphs of this frame come back as they are drawn.
                        FT_Set_Transform(f, nullptr, nullptr);
                        ResetAtlas();
                        return Glyph(face, pixelsPerEm, c);
                    }
                    AtlasPage& p = pages_[size_t(page)];
                    for (int y = 0; y < size.y; ++y) {
                        // A negative pitch means the rows are stored bottom up: with pitch -8 and
                        // 10 rows, the top row starts at byte 72.
                        const unsigned char* row = bm.buffer + (bm.pitch >= 0 ? y * bm.pitch : (size.y - 1 - y) * -bm.pitch);
                        std::copy_n(row, size.x, &p.pixels[size_t(origin.y + y) * size_t(p.size) + size_t(origin.x)]);
                    }
                    p.version = ++versionCounter_;
                    glyph.page = page;
                    glyph.origin = origin;
                    glyph.size = size;
                    glyph.bearing = {f->glyph->bitmap_left, f->glyph->bitmap_top};
                }
            }
        }
        FT_Set_Transform(f, nullptr, nullptr);
    }
    // Blank and failed glyphs are cached too, with page -1, so they are not tried again until a
    // reset. Growing the map leaves the returned reference valid; a reset does not.
    return impl_->glyphs.emplace(key, glyph).first->second;
}

}  // namespace rl
