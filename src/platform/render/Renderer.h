#pragma once
// The forward renderer. Each frame (in EndFrame, after every LateUpdate) it draws every
// enabled camera in order of depth: the sun's shadow map, the sky or clear colour, opaque
// meshes, see-through meshes and particles back to front, into a multisampled target when
// anti-aliasing is on; then the post-processing pass (bloom, exposure, tone mapping, colour
// grade, vignette) into the picture that the window shows and screenshots read; last the
// UI pass draws the canvases over it (UiRenderer.h).
//
// It exists only with a window: headless runs never make one, and nothing in the game needs
// it. What the game changes (ambient light, quality switches, the main camera) lives in the
// RenderWorld, which headless runs have too.
#include <memory>
#include <string>

#include "platform/core/Scene.h"
#include "platform/render/Image.h"
#include "platform/render/RenderWorld.h"

namespace rl {

class Camera;
class Window;

struct RenderStats {
    int cameras = 0;
    int meshesDrawn = 0;
    int meshesCulled = 0;  // outside a camera's view or on a layer it hides
    int shadowCasters = 0;
    int particles = 0;
    int msaaSamples = 0;  // what the driver gave for the frame, 0 when off
    bool shadowsDrawn = false;
    bool bloomDrawn = false;
    int uiQuads = 0;      // drawn by the UI pass over the picture
    int uiDrawCalls = 0;
    double uiCpuMs = 0.0;       // the UI pass, its GL calls included
    double uiBuildCpuMs = 0.0;  // of that, building the draw list
    int drawCalls = 0;
    int triangles = 0;  // sent to the driver, every pass
    int staticBatches = 0;   // merged batches of meshes that stay put
    int staticMeshes = 0;    // meshes drawn from them
    int staticRebuilds = 0;  // static batches built again this frame (a member moved, changed or went)
    int meshesTransformed = 0;  // meshes whose vertices were placed in world space again this frame
    // What Render took: wall time (waits for the driver included) and this thread's CPU time,
    // of which ownCpuMs went on the renderer's own work (batching, culling, sorting, laying out
    // the UI) and the rest on GL calls: the driver's share (a software driver shades vertices,
    // sets up and bins triangles, and copies buffers on this thread).
    double submitMs = 0.0;
    double submitCpuMs = 0.0;
    double ownCpuMs = 0.0;
};

class Renderer : public SceneSystem {
public:
    explicit Renderer(Scene& scene);  // made by scene.System<Renderer>(); draws once attached
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Makes the GL resources on the window's context. False (with error lines) when the
    // shaders cannot be built. Detach before the window closes.
    bool Attach(Window& window);
    void Detach();
    bool attached() const { return gpu_ != nullptr; }

    void EndFrame() override { Render(); }
    // Draws the frame and copies it to the window (which the caller then swaps).
    void Render();

    // Run-time switches; they write the world's quality settings.
    void SetShadows(bool on) { world_.quality().shadows = on; }
    bool shadows() const { return world_.quality().shadows; }
    void SetMsaa(bool on) { world_.quality().antiAliasing = on ? 2 : 0; }
    bool msaa() const { return world_.quality().antiAliasing >= 2; }

    RenderWorld& world() { return world_; }
    RenderSettings& settings() { return world_.settings(); }
    Camera* mainCamera() const { return world_.mainCamera(); }
    const RenderStats& stats() const { return stats_; }
    glm::ivec2 frameSize() const;

    // The last frame drawn, rows from the top; empty before the first frame.
    Image ReadPixels() const;
    bool SaveScreenshot(const std::string& path) const;

private:
    // This thread's CPU time while the scene is profiled; 0 (and no clock asked) otherwise.
    double CpuNow() const;
    struct Gpu;
    void RenderFrame();
    void RenderCamera(Camera& camera, bool firstCamera);
    void DrawShadowMap(Camera& camera, float aspect);
    void DrawSky(Camera& camera, const Mat4& viewProjection);
    void DrawMeshes(Camera& camera, const Mat4& viewProjection, bool sky);
    void DrawParticles(Camera& camera, const Mat4& viewProjection);
    void PostProcess();

    RenderWorld& world_;
    Window* window_ = nullptr;
    std::unique_ptr<Gpu> gpu_;
    RenderStats stats_;
};

}  // namespace rl
