#pragma once
// The renderer's UI pass: after the 3D picture is finished (post-processing included), the
// UI system's draw list is drawn over it in screen space with alpha blending: one vertex
// buffer per frame, one draw call per batch, clip rectangles as scissor boxes. Font atlas
// pages are uploaded when they change, pictures and icons once when first used.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/render/Gl.h"
#include "platform/ui/UiDrawList.h"

namespace rl {

class Scene;

struct UiRenderStats {
    int quads = 0;
    int drawCalls = 0;
    double buildCpuMs = 0.0;  // laying out the draw list (this thread's CPU time), the GL calls left out
    double cpuMs = 0.0;       // the whole UI pass, its GL calls included
};

class UiRenderer {
public:
    // Builds its GL objects on the current context; ok() tells whether the shader built.
    explicit UiRenderer(bool gles);
    bool ok() const { return ok_; }

    // Draws the scene's UI (if it has one) into the bound framebuffer of this size.
    void Draw(Scene& scene, glm::ivec2 frame);
    const UiRenderStats& stats() const { return stats_; }

private:
    GLuint TextureFor(const std::string& key);

    struct AtlasTexture {
        GlObject texture;
        int version = -1;
    };
    bool ok_ = false;
    GlProgram program_;
    GLint screenUniform_ = -1;
    GlObject vao_, vbo_;
    size_t capacity_ = 0;
    std::vector<AtlasTexture> atlas_;
    std::map<std::string, GlObject> textures_;
    std::set<std::string> failed_;
    GlObject white_;
    UiDrawList list_;
    UiRenderStats stats_;
};

}  // namespace rl
