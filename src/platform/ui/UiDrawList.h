#pragma once
// What the UI draws in one frame: quads in screen pixels, grouped into batches that share a
// texture and a clip rectangle, in drawing order. Built without GL (so it can be tested and
// timed headless); the renderer's UI pass uploads and draws it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/RectTransform.h"

namespace rl {

struct UiVertex {
    Vec2 position{0.f};  // screen pixels, origin at the bottom left
    Vec2 uv{0.f};
    glm::u8vec4 color{255};  // sRGB with straight alpha
    Vec2 local{0.f};     // position from the quad's centre, for rounded corners
    Vec2 halfSize{0.f};  // of the rounded box; zero for a plain quad
    float radius = 0.f;
    float mode = 0.f;  // 0: texture colour, 1: coverage from the red channel (text and solid fills)
};

struct UiBatch {
    std::string texture;  // kAtlasPrefix + page, an icon name "icon:..." or a content path
    Vec4 clip{0.f};       // min x, min y, max x, max y in screen pixels
    bool clipped = false;
    int firstVertex = 0;
    int vertexCount = 0;
};

class UiDrawList {
public:
    static constexpr const char* kAtlasPrefix = "@atlas";
    static std::string AtlasKey(int page) { return kAtlasPrefix + std::to_string(page); }

    void Clear() {
        vertices_.clear();
        batches_.clear();
    }
    // A rectangle in a frame's local space with its texture rectangle (uv.min at the top
    // left of the picture). A radius above 0 rounds the corners (local units).
    void Quad(const std::string& texture, const glm::mat3& toScreen, UiRect local, UiRect uv, Vec4 color, float mode,
              float radius, const Vec4* clip);
    // A quad whose corners are already in screen pixels (glyphs snapped to the pixel grid).
    void ScreenQuad(const std::string& texture, Vec2 min, Vec2 max, UiRect uv, Vec4 color, float mode, const Vec4* clip);

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<UiBatch>& batches() const { return batches_; }
    int quadCount() const { return int(vertices_.size() / 6); }

private:
    UiBatch& BatchFor(const std::string& texture, const Vec4* clip);
    std::vector<UiVertex> vertices_;
    std::vector<UiBatch> batches_;
};

}  // namespace rl
