/*
 * Turns each visible rectangle into two triangles in screen space and appends them to one shared
 * vertex array. A quad joins the newest batch when texture and clip match and opens a new batch
 * otherwise, so drawing order is kept, and alternating textures cost more batches.
 */
#include "platform/ui/UiDrawList.h"

#include <algorithm>

namespace rl {
namespace {

// Clamped before scaling so that each channel fits a byte; 0.5 becomes 127.5 and rounds to 128.
glm::u8vec4 Pack(Vec4 c) {
    c = glm::clamp(c, Vec4(0.f), Vec4(1.f));
    return glm::u8vec4(glm::round(c * 255.f));
}

}  // namespace

UiBatch& UiDrawList::BatchFor(const std::string& texture, const Vec4* clip) {
    const bool clipped = clip != nullptr;
    const Vec4 box = clip ? *clip : Vec4(0.f);
    if (!batches_.empty()) {
        UiBatch& last = batches_.back();
        if (last.texture == texture && last.clipped == clipped && (!clipped || last.clip == box)) return last;
    }
    UiBatch b;
    b.texture = texture;
    b.clipped = clipped;
    b.clip = box;
    // The batch begins at the present end of the array, so its vertices must be appended before
    // another batch is opened.
    b.firstVertex = int(vertices_.size());
    batches_.push_back(std::move(b));
    return batches_.back();
}

void UiDrawList::Quad(const std::string& texture, const glm::mat3& toScreen, UiRect local, UiRect uv, Vec4 color,
                      float mode, float radius, const Vec4* clip) {
    if (color.w <= 0.f || local.size.x == 0.f || local.size.y == 0.f) return;
    UiBatch& batch = BatchFor(texture, clip);
    const glm::u8vec4 packed = Pack(color);
    const Vec2 half = local.size * 0.5f;
    const Vec2 center = local.min + half;
    // Corners: bottom left, top left, top right, bottom right; v grows downward.
    const Vec2 corner[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    UiVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 offset = corner[i] * half;
        v[i].position = Vec2(toScreen * glm::vec3(center + offset, 1.f));
        v[i].uv = {uv.min.x + (corner[i].x > 0 ? uv.size.x : 0.f), uv.min.y + (corner[i].y > 0 ? 0.f : uv.size.y)};
        v[i].color = packed;
        v[i].local = offset;
        v[i].halfSize = radius > 0.f ? glm::abs(half) : Vec2(0.f);
        // The radius stops at half the shorter side: a 40 by 10 box asking for 8 gets 5. Sizes may
        // be negative, hence the absolute values.
        v[i].radius = radius > 0.f ? std::min({radius, std::abs(half.x), std::abs(half.y)}) : 0.f;
        v[i].mode = mode;
    }
    for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back(v[i]);
    batch.vertexCount += 6;
}

void UiDrawList::ScreenQuad(const std::string& texture, Vec2 min, Vec2 max, UiRect uv, Vec4 color, float mode,
                            const Vec4* clip) {
    Quad(texture, glm::mat3(1.f), UiRect{min, max - min}, uv, color, mode, 0.f, clip);
}

}  // namespace rl
