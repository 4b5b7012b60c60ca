/*
 * Turns the scene's UI draw list into GL triangles. The constructor makes the shader, the vertex
 * layout and a white fallback texture; Draw then has the UI system build its list, sends changed
 * atlas pages and the vertices, and draws batch by batch. The list comes before the atlas upload
 * because glyphs may be rasterised while it is built. Textures and failed keys found by TextureFor
 * are kept as long as the renderer lives.
 */
#include "platform/render/UiRenderer.h"

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <optional>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/render/Image.h"
#include "platform/ui/FontCache.h"
#include "platform/ui/UiIcons.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/FrameProfiler.h"

namespace rl {
namespace {

constexpr int kIconPixels = 128;

// Positions arrive in screen pixels and y is not flipped, so y = 0 is the bottom edge. On a 1280
// pixel wide screen x = 320 becomes 320 / 1280 * 2 - 1 = -0.5.
const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalfSize;
layout(location = 5) in vec2 aRadiusMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalfSize;
out vec2 vRadiusMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vHalfSize = aHalfSize;
    vRadiusMode = aRadiusMode;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Rounded corners come from a signed distance to the rectangle's edge, negative inside, turned
// into about one pixel of soft alpha. With half size (50, 20) and radius 8, the point (50, 0)
// gives q = (8, -12) and d = 0, so alpha is halved; the corner (50, 20) gives q = (8, 8) and d =
// 3.3, which is cut away when fwidth is 1.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalfSize;
in vec2 vRadiusMode;
layout(location = 0) out vec4 outColor;
uniform sampler2D uTexture;
void main() {
    vec4 t = texture(uTexture, vUv);
    // Mode 1: the texture is coverage (glyphs, and the white block solid fills use).
    vec4 c = vRadiusMode.y > 0.5 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
    float radius = vRadiusMode.x;
    if (radius > 0.0) {
        vec2 q = abs(vLocal) - vHalfSize + radius;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        c.a *= clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0);
    }
    outColor = c;
}
)";

// Acts on the texture bound at the moment. Atlas pages have a single level, so they must pass
// false: a mipmap filter would leave such a texture incomplete.
void Filtering(bool mipmaps) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlObject Upload(const Image& image) {
    GlObject t = GlObject::Make(GlKind::Texture);
    glBindTexture(GL_TEXTURE_2D, t.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows stay top down: v = 0 is the picture's top, as the draw list's uvs say.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    // The trilinear filter set next reads these levels, so pictures drawn smaller than their file
    // do not shimmer.
    UploadMipLevels(image, GL_RGBA8, false);
    Filtering(true);
    return t;
}

}  // namespace

// When the shader does not build, no other GL object is made and ok_ stays false, which makes Draw
// return early.
UiRenderer::UiRenderer(bool gles) {
    ok_ = program_.Build("ui", kVertex, kFragment, gles);
    if (!ok_) return;
    program_.Use();
    glUniform1i(program_.Uniform("uTexture"), 0);
    screenUniform_ = program_.Uniform("uScreen");
    glUseProgram(0);

    vao_ = GlObject::Make(GlKind::VertexArray);
    vbo_ = GlObject::Make(GlKind::Buffer);
    glBindVertexArray(vao_.id());
    // The vertex array records the buffer bound while each attribute pointer is set, so vbo_ has
    // to be bound before the calls below.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
    const auto stride = GLsizei(sizeof(UiVertex));
    auto attribute = [&](GLuint index, GLint count, GLenum type, GLboolean normalized, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, type, normalized, stride, reinterpret_cast<void*>(offset));
    };
    attribute(0, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, position));
    attribute(1, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, uv));
    // Normalized bytes reach the shader as 0 to 1: 255 becomes 1.0 and 51 becomes 0.2.
    attribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UiVertex, color));
    attribute(3, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, local));
    attribute(4, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, halfSize));
    attribute(5, 2, GL_FLOAT, GL_FALSE, offsetof(UiVertex, radius));  // radius and mode sit side by side
    glBindVertexArray(0);
    // Attribute 5 reads two floats starting at radius, so moving mode away would feed another
    // field into vRadiusMode.y.
    static_assert(offsetof(UiVertex, mode) == offsetof(UiVertex, radius) + sizeof(float));

    // White leaves the vertex colour unchanged in both shader modes, so a batch without its
    // picture becomes a plain fill.
    white_ = Upload(Image{1, 1, {255, 255, 255, 255}});
}

// Looks in the finished textures first, then in the failed keys, and only then makes an icon or
// reads a file. Loading happens in the middle of Draw, on first use, and leaves the new texture
// bound.
GLuint UiRenderer::TextureFor(const std::string& key) {
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.id();
    if (failed_.count(key)) return white_.id();
    std::optional<Image> image;
    if (key.rfind("icon:", 0) == 0) {
        image = MakeUiIcon(std::string_view(key).substr(5), kIconPixels);
        if (!image) Log::Error("ui: no icon named \"" + key.substr(5) + "\"");
    } else {
        // A key such as "ui/panel" is looked up in the content folder and becomes "ui/panel.png"
        // when no file has the bare name; absolute paths skip the folder.
        std::filesystem::path file(key);
        if (file.is_relative()) file = ContentFolder() / file;
        // Content names its pictures without an extension; they are PNG files.
        if (std::error_code e; !std::filesystem::exists(file, e)) file += ".png";
        image = LoadImageFile(file.string());
    }
    if (!image) {
        failed_.insert(key);  // said once; drawn as a plain fill from now on
        return white_.id();
    }
    return textures_.emplace(key, Upload(*image)).first->second.id();
}

void UiRenderer::Draw(Scene& scene, glm::ivec2 frame) {
    // Cleared before the early returns, so a frame without UI reports zero quads and draw calls.
    stats_ = {};
    const ScopedCpuTime whole(stats_.cpuMs, scene.profiling());
    UiSystem* ui = scene.FindSystem<UiSystem>();
    if (!ok_ || !ui || frame.x <= 0 || frame.y <= 0) return;
    // The size goes in before the list is built, because the vertices must be in the same pixels
    // that uScreen divides by.
    ui->setScreenSize(Vec2(frame));
    {
        const ScopedCpuTime build(stats_.buildCpuMs, scene.profiling());
        ui->BuildDrawList(list_);
    }
    if (list_.vertices().empty()) return;

    // Atlas pages that changed since they were last sent.
    const std::vector<AtlasPage>& pages = ui->fonts().pages();
    // Grows but does not shrink: after an atlas reset the extra textures wait here for later
    // pages.
    if (atlas_.size() < pages.size()) atlas_.resize(pages.size());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0; i < pages.size(); ++i) {
        AtlasTexture& a = atlas_[i];
        // Entries start at version -1 and page versions count up from 1, so a new entry is sent at
        // least once.
        if (a.version == pages[i].version) continue;
        if (!a.texture) {
            a.texture = GlObject::Make(GlKind::Texture);
            glBindTexture(GL_TEXTURE_2D, a.texture.id());
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, pages[i].size, pages[i].size, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
            Filtering(false);
        }
        glBindTexture(GL_TEXTURE_2D, a.texture.id());
        // The whole page is sent even for one new glyph; the storage above is allocated once,
        // which relies on pages keeping their size.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pages[i].size, pages[i].size, GL_RED, GL_UNSIGNED_BYTE,
                        pages[i].pixels.data());
        a.version = pages[i].version;
    }

    const std::vector<UiVertex>& vertices = list_.vertices();
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
    const size_t bytes = vertices.size() * sizeof(UiVertex);
    if (bytes > capacity_) {
        // At least doubling keeps reallocations rare: from 1000 bytes, a need of 1100 gives 2000,
        // and a need of 5000 gives 5000.
        capacity_ = std::max(bytes, capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices.data());

    glViewport(0, 0, frame.x, frame.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5 = 1,
    // where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.Use();
    glUniform2f(screenUniform_, float(frame.x), float(frame.y));
    glBindVertexArray(vao_.id());
    glActiveTexture(GL_TEXTURE0);
    const size_t prefix = std::char_traits<char>::length(UiDrawList::kAtlasPrefix);
    for (const UiBatch& b : list_.batches()) {
        if (b.vertexCount <= 0) continue;
        GLuint texture = white_.id();
        if (b.texture.rfind(UiDrawList::kAtlasPrefix, 0) == 0) {
            // Atlas keys are the prefix followed by the page number; a page without a texture
            // falls back to white.
            const size_t page = size_t(std::stoi(b.texture.substr(prefix)));
            if (page < atlas_.size() && atlas_[page].texture) texture = atlas_[page].texture.id();
        } else {
            texture = TextureFor(b.texture);
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        if (b.clipped) {
            // Rounded outwards so partly covered pixels stay: 10.4 to 20.2 becomes 10 to 21, a
            // width of 11. Both clip and glScissor count y from the bottom, so nothing is flipped.
            const int x0 = int(std::floor(b.clip.x)), y0 = int(std::floor(b.clip.y));
            const int x1 = int(std::ceil(b.clip.z)), y1 = int(std::ceil(b.clip.w));
            // An empty clip shows nothing, and a negative size would be a GL error.
            if (x1 <= x0 || y1 <= y0) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, y0, x1 - x0, y1 - y0);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawArrays(GL_TRIANGLES, b.firstVertex, b.vertexCount);
        ++stats_.drawCalls;
    }
    stats_.quads = list_.quadCount();
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Depth writes must be on again, since glClear leaves the depth buffer alone while they are
    // masked. Depth test and culling stay off after this pass.
    glDepthMask(GL_TRUE);
    CheckGlErrors("ui pass");
}

}  // namespace rl
