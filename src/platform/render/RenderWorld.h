#pragma once
// What the renderer draws, kept without any GL so that game code can reach it in headless
// runs too: the scene's cameras, lights, mesh renderers, post-processing volumes and
// particle systems (each registers itself while enabled), the look of the world (ambient
// light, fog) and the quality switches the graphic settings change (shadows,
// anti-aliasing, target frame rate).
#include <algorithm>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/Types.h"

namespace rl {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class PostProcessVolume;

struct RenderSettings {
    Vec3 ambientColor{0.58f, 0.64f, 0.74f};  // sRGB; the sky side of a hemisphere ambient
    float ambientIntensity = 0.55f;
    Vec3 groundAmbientColor{0.36f, 0.33f, 0.30f};  // sRGB; what light bouncing off the ground adds
    float reflectionIntensity = 1.f;  // strength of the sky reflected by shiny materials
    bool fog = false;
    Vec3 fogColor{0.74f, 0.80f, 0.88f};  // sRGB
    float fogDensity = 0.004f;           // per metre, exponential squared
    float shadowDistance = 60.f;         // metres from the camera that shadows cover
};

struct QualitySettings {
    bool shadows = true;
    int antiAliasing = 2;      // MSAA samples; 0 or 1 turns it off
    int targetFrameRate = 60;  // 0 or less: as fast as possible
    bool postProcessing = true;  // off: the volumes are left out and the picture goes through untouched
    int shadowMapSize = 2048;
};

class RenderWorld : public SceneSystem {
public:
    explicit RenderWorld(Scene& scene) : scene_(scene) {}

    Scene& scene() const { return scene_; }
    RenderSettings& settings() { return settings_; }
    const RenderSettings& settings() const { return settings_; }
    QualitySettings& quality() { return quality_; }
    const QualitySettings& quality() const { return quality_; }

    // Enabled components in the order they were enabled.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<MeshRenderer*>& meshRenderers() const { return meshRenderers_; }
    const std::vector<PostProcessVolume*>& volumes() const { return volumes_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particleSystems_; }

    // The first enabled camera tagged "MainCamera"; failing that the enabled camera with the
    // lowest depth; null when there is none.
    Camera* mainCamera() const;
    // The directional light that lights the world: the brightest enabled one.
    Light* sun() const;

    void Add(Camera& c) { AddTo(cameras_, &c); }
    void Remove(Camera& c) { std::erase(cameras_, &c); }
    void Add(Light& c) { AddTo(lights_, &c); }
    void Remove(Light& c) { std::erase(lights_, &c); }
    void Add(MeshRenderer& c) { AddTo(meshRenderers_, &c); }
    void Remove(MeshRenderer& c) { std::erase(meshRenderers_, &c); }
    void Add(PostProcessVolume& c) { AddTo(volumes_, &c); }
    void Remove(PostProcessVolume& c) { std::erase(volumes_, &c); }
    void Add(ParticleSystem& c) { AddTo(particleSystems_, &c); }
    void Remove(ParticleSystem& c) { std::erase(particleSystems_, &c); }

private:
    template <class T>
    static void AddTo(std::vector<T*>& list, T* c) {
        if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
    }

    Scene& scene_;
    RenderSettings settings_;
    QualitySettings quality_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<MeshRenderer*> meshRenderers_;
    std::vector<PostProcessVolume*> volumes_;
    std::vector<ParticleSystem*> particleSystems_;
};

// Colours are authored in sRGB, as a colour picker shows them; lighting works in linear light.
float SrgbToLinear(float c);
Vec3 SrgbToLinear(Vec3 c);
Vec4 SrgbToLinear(Vec4 c);  // alpha stays as it is

}  // namespace rl
