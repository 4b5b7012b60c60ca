#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Gl.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderMath.h"
#include "platform/render/Shaders.h"
#include "platform/render/UiRenderer.h"
#include "platform/window/Window.h"

namespace rl {
namespace {

constexpr GLint kAlbedoUnit = 0;
constexpr GLint kShadowUnit = 1;
constexpr float kShadowCasterReach = 100.f;  // metres toward the sun that casters are looked for

struct GpuMesh {
    GlObject vao, vbo, ibo;
    GLsizei indexCount = 0;
};

// A colour texture with its framebuffer.
struct ColorTarget {
    GlObject fbo, texture;
    glm::ivec2 size{0};
};

struct LitUniforms {
    GLint model, normalMatrix, viewProjection, baseColor, uvScale, metallic, roughness, clearCoat, emission, cameraPos,
        sunDir, sunColor, ambientSky, ambientGround, reflection, shadowMatrix, shadowStrength, shadowNormalOffset,
        shadowTexel, shadowFade, fog, skyTop, skyHorizon, skyBottom;
};

void SetVec3(GLint location, Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }
void SetVec4(GLint location, Vec4 v) { glUniform4f(location, v.x, v.y, v.z, v.w); }
void SetMat4(GLint location, const Mat4& m) { glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m)); }

void SetTextureParameters(GLenum minFilter, GLenum magFilter, GLenum wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrap));
}

bool FramebufferComplete(const char* what) {
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    Log::Error(std::string("renderer: the ") + what + " framebuffer is incomplete (status " + std::to_string(status) +
               ")");
    return false;
}

}  // namespace

struct Renderer::Gpu {
    bool gles = false;
    GLenum hdrFormat = GL_RGBA16F;
    GLint maxSamples = 0;

    GlProgram lit, shadow, sky, particle, downsample, blur, composite;
    LitUniforms litU{};
    GlObject emptyVao;
    GlObject particleVao, particleCorners, particleInstances;
    size_t particleCapacity = 0;

    std::vector<std::pair<MeshShape, std::unique_ptr<GpuMesh>>> meshes;
    std::map<std::string, GlObject> textures;
    std::set<std::string> failedTextures;
    GlObject whiteTexture;

    // Frame targets, made again when the size or the sample count changes.
    glm::ivec2 size{0};
    int requestedSamples = -1;
    int samples = 0;
    GlObject msaaFbo, msaaColor, msaaDepth;
    ColorTarget scene;
    GlObject sceneDepth;
    ColorTarget output;  // the finished picture the window shows
    ColorTarget bloom[3];  // half size, then two at a quarter for the blur's ping-pong
    bool haveFrame = false;

    GlObject shadowFbo, shadowMap;
    int shadowSize = 0;
    std::unique_ptr<UiRenderer> ui;  // the UI pass over the finished picture
    Mat4 shadowMatrix{1.f};
    float shadowNormalOffset = 0.f;
    float shadowStrength = 0.f;

    const GpuMesh& Mesh(const MeshShape& shape);
    GLuint Texture(const std::string& key, const Material& material);
    bool BuildPrograms();
    void EnsureTargets(glm::ivec2 frame, int wantSamples);
    void EnsureShadowMap(int size);
    ColorTarget MakeColorTarget(glm::ivec2 targetSize, GLenum format, const char* what);
};

// --- resources -----------------------------------------------------------------

bool Renderer::Gpu::BuildPrograms() {
    using namespace shaders;
    bool ok = lit.Build("lit", LitVertex().c_str(), LitFragment().c_str(), gles);
    ok = shadow.Build("shadow", ShadowVertex().c_str(), ShadowFragment().c_str(), gles) && ok;
    ok = sky.Build("sky", FullscreenVertex().c_str(), SkyFragment().c_str(), gles) && ok;
    ok = particle.Build("particle", ParticleVertex().c_str(), ParticleFragment().c_str(), gles) && ok;
    ok = downsample.Build("downsample", FullscreenVertex().c_str(), DownsampleFragment().c_str(), gles) && ok;
    ok = blur.Build("blur", FullscreenVertex().c_str(), BlurFragment().c_str(), gles) && ok;
    ok = composite.Build("composite", FullscreenVertex().c_str(), CompositeFragment().c_str(), gles) && ok;
    if (!ok) return false;

    const GlProgram& p = lit;
    litU = {
        .model = p.Uniform("uModel"),
        .normalMatrix = p.Uniform("uNormalMatrix"),
        .viewProjection = p.Uniform("uViewProjection"),
        .baseColor = p.Uniform("uBaseColor"),
        .uvScale = p.Uniform("uUvScale"),
        .metallic = p.Uniform("uMetallic"),
        .roughness = p.Uniform("uRoughness"),
        .clearCoat = p.Uniform("uClearCoat"),
        .emission = p.Uniform("uEmission"),
        .cameraPos = p.Uniform("uCameraPos"),
        .sunDir = p.Uniform("uSunDir"),
        .sunColor = p.Uniform("uSunColor"),
        .ambientSky = p.Uniform("uAmbientSky"),
        .ambientGround = p.Uniform("uAmbientGround"),
        .reflection = p.Uniform("uReflection"),
        .shadowMatrix = p.Uniform("uShadowMatrix"),
        .shadowStrength = p.Uniform("uShadowStrength"),
        .shadowNormalOffset = p.Uniform("uShadowNormalOffset"),
        .shadowTexel = p.Uniform("uShadowTexel"),
        .shadowFade = p.Uniform("uShadowFade"),
        .fog = p.Uniform("uFog"),
        .skyTop = p.Uniform("uSkyTop"),
        .skyHorizon = p.Uniform("uSkyHorizon"),
        .skyBottom = p.Uniform("uSkyBottom"),
    };
    lit.Use();
    glUniform1i(lit.Uniform("uAlbedo"), kAlbedoUnit);
    glUniform1i(lit.Uniform("uShadowMap"), kShadowUnit);
    for (const GlProgram* post : {&downsample, &blur}) {
        post->Use();
        glUniform1i(post->Uniform("uSource"), 0);
    }
    composite.Use();
    glUniform1i(composite.Uniform("uScene"), 0);
    glUniform1i(composite.Uniform("uBloom"), 1);
    glUseProgram(0);
    return true;
}

const GpuMesh& Renderer::Gpu::Mesh(const MeshShape& shape) {
    for (const auto& [key, mesh] : meshes)
        if (key == shape) return *mesh;
    const MeshData data = BuildMesh(shape);
    auto mesh = std::make_unique<GpuMesh>();
    mesh->vao = GlObject::Make(GlKind::VertexArray);
    mesh->vbo = GlObject::Make(GlKind::Buffer);
    mesh->ibo = GlObject::Make(GlKind::Buffer);
    mesh->indexCount = GLsizei(data.indices.size());
    glBindVertexArray(mesh->vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, mesh->vbo.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->ibo.id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glBindVertexArray(0);
    meshes.emplace_back(shape, std::move(mesh));
    return *meshes.back().second;
}

namespace {

GlObject UploadTexture(const Image& image, bool crisp) {
    GlObject texture = GlObject::Make(GlKind::Texture);
    glBindTexture(GL_TEXTURE_2D, texture.id());
    // Images are stored from the top row down; GL's first row is the bottom one.
    std::vector<std::uint8_t> flipped(image.rgba.size());
    const size_t row = size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.rgba[size_t(y) * row], row, &flipped[size_t(image.height - 1 - y) * row]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    SetTextureParameters(GL_LINEAR_MIPMAP_LINEAR, crisp ? GL_NEAREST : GL_LINEAR, GL_REPEAT);
    return texture;
}

}  // namespace

GLuint Renderer::Gpu::Texture(const std::string& key, const Material& material) {
    if (key.empty()) return whiteTexture.id();
    const bool checker = key == Material::kCheckerTexture;
    std::string cacheKey = key;
    if (checker) {
        const Vec4 c = material.checkerColor;
        cacheKey += ":" + std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.z) + "," +
                    std::to_string(c.w);
    }
    if (auto it = textures.find(cacheKey); it != textures.end()) return it->second.id();
    if (failedTextures.count(cacheKey)) return whiteTexture.id();

    std::optional<Image> image;
    if (checker) {
        image = MakeChecker(64, 32, Vec4(1.f), material.checkerColor);
    } else {
        std::filesystem::path file(key);
        if (file.is_relative()) file = ContentFolder() / file;
        image = LoadImageFile(file.string());
    }
    if (!image) {
        failedTextures.insert(cacheKey);  // logged once by the loader; drawn untextured from now on
        return whiteTexture.id();
    }
    return textures.emplace(cacheKey, UploadTexture(*image, checker)).first->second.id();
}

ColorTarget Renderer::Gpu::MakeColorTarget(glm::ivec2 targetSize, GLenum format, const char* what) {
    ColorTarget t;
    t.size = glm::max(targetSize, glm::ivec2(1));
    t.texture = GlObject::Make(GlKind::Texture);
    glBindTexture(GL_TEXTURE_2D, t.texture.id());
    const bool half = format == GL_RGBA16F;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), t.size.x, t.size.y, 0, GL_RGBA,
                 half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    SetTextureParameters(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    t.fbo = GlObject::Make(GlKind::Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture.id(), 0);
    FramebufferComplete(what);
    return t;
}

void Renderer::Gpu::EnsureTargets(glm::ivec2 frame, int wantSamples) {
    if (frame == size && wantSamples == requestedSamples) return;
    size = frame;
    requestedSamples = wantSamples;
    haveFrame = false;

    scene = MakeColorTarget(frame, hdrFormat, "scene");
    sceneDepth = GlObject::Make(GlKind::Renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth.id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, frame.x, frame.y);
    glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo.id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth.id());
    FramebufferComplete("scene");

    output = MakeColorTarget(frame, GL_RGBA8, "output");
    const glm::ivec2 halfSize = glm::max(frame / 2, glm::ivec2(1)), quarter = glm::max(frame / 4, glm::ivec2(1));
    bloom[0] = MakeColorTarget(halfSize, hdrFormat, "bloom");
    bloom[1] = MakeColorTarget(quarter, hdrFormat, "bloom");
    bloom[2] = MakeColorTarget(quarter, hdrFormat, "bloom");

    msaaFbo.Reset();
    msaaColor.Reset();
    msaaDepth.Reset();
    samples = 0;
    const int count = std::min(wantSamples, int(maxSamples));
    if (count >= 2) {
        msaaColor = GlObject::Make(GlKind::Renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor.id());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, count, hdrFormat, frame.x, frame.y);
        GLint got = 0;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &got);
        msaaDepth = GlObject::Make(GlKind::Renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth.id());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, got, GL_DEPTH_COMPONENT24, frame.x, frame.y);
        msaaFbo = GlObject::Make(GlKind::Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo.id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor.id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth.id());
        if (FramebufferComplete("multisampled")) {
            samples = got;
        } else {
            msaaFbo.Reset();
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Gpu::EnsureShadowMap(int mapSize) {
    if (mapSize == shadowSize && shadowMap) return;
    shadowSize = mapSize;
    shadowMap = GlObject::Make(GlKind::Texture);
    glBindTexture(GL_TEXTURE_2D, shadowMap.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, mapSize, mapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    SetTextureParameters(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    shadowFbo = GlObject::Make(GlKind::Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap.id(), 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    FramebufferComplete("shadow");
    // Cleared once so that a frame without a shadow pass samples "lit".
    glClear(GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// --- the renderer --------------------------------------------------------------

Renderer::Renderer(Scene& scene) : world_(scene.System<RenderWorld>()) {}

Renderer::~Renderer() { Detach(); }

bool Renderer::Attach(Window& window) {
    Detach();
    window.MakeCurrent();
    auto gpu = std::make_unique<Gpu>();
    gpu->gles = window.isGles();
    if (gpu->gles && window.glVersion() < 32 && !epoxy_has_gl_extension("GL_EXT_color_buffer_float")) {
        gpu->hdrFormat = GL_RGBA8;  // no float targets: bloom works from what fits in 8 bits
    }
    glGetIntegerv(GL_MAX_SAMPLES, &gpu->maxSamples);
    if (!gpu->BuildPrograms()) return false;
    gpu->ui = std::make_unique<UiRenderer>(gpu->gles);
    if (!gpu->ui->ok()) return false;

    gpu->emptyVao = GlObject::Make(GlKind::VertexArray);
    gpu->whiteTexture = UploadTexture(Image{1, 1, {255, 255, 255, 255}}, false);

    gpu->particleVao = GlObject::Make(GlKind::VertexArray);
    gpu->particleCorners = GlObject::Make(GlKind::Buffer);
    gpu->particleInstances = GlObject::Make(GlKind::Buffer);
    glBindVertexArray(gpu->particleVao.id());
    const float corners[] = {-1.f, -1.f, 1.f, -1.f, 1.f, 1.f, -1.f, -1.f, 1.f, 1.f, -1.f, 1.f};
    glBindBuffer(GL_ARRAY_BUFFER, gpu->particleCorners.id());
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, gpu->particleInstances.id());
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    gpu->EnsureShadowMap(std::clamp(world_.quality().shadowMapSize, 256, 8192));

    CheckGlErrors("renderer set-up");
    gpu_ = std::move(gpu);
    window_ = &window;
    return true;
}

void Renderer::Detach() {
    if (!gpu_) return;
    if (window_) window_->MakeCurrent();
    gpu_.reset();
    window_ = nullptr;
}

glm::ivec2 Renderer::frameSize() const { return gpu_ ? gpu_->size : glm::ivec2(0); }

void Renderer::Render() {
    if (!gpu_ || !window_) return;
    Gpu& g = *gpu_;
    stats_ = {};
    window_->MakeCurrent();
    const glm::ivec2 frame = window_->drawableSize();
    if (frame.x <= 0 || frame.y <= 0) return;  // minimised
    const QualitySettings& quality = world_.quality();
    g.EnsureTargets(frame, quality.antiAliasing >= 2 ? quality.antiAliasing : 0);
    stats_.msaaSamples = g.samples;

    std::vector<Camera*> cameras(world_.cameras().begin(), world_.cameras().end());
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    stats_.cameras = int(cameras.size());

    const GLuint target = g.samples ? g.msaaFbo.id() : g.scene.fbo.id();
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, frame.x, frame.y);
    if (cameras.empty()) {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < cameras.size(); ++i) RenderCamera(*cameras[i], i == 0);

    if (g.samples) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msaaFbo.id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.scene.fbo.id());
        glBlitFramebuffer(0, 0, frame.x, frame.y, 0, 0, frame.x, frame.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    PostProcess();
    glBindFramebuffer(GL_FRAMEBUFFER, g.output.fbo.id());
    g.ui->Draw(world_.scene(), frame);
    stats_.uiQuads = g.ui->stats().quads;
    stats_.uiDrawCalls = g.ui->stats().drawCalls;

    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.output.fbo.id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, frame.x, frame.y, 0, 0, frame.x, frame.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    g.haveFrame = true;
    CheckGlErrors("frame");
}

void Renderer::RenderCamera(Camera& camera, bool firstCamera) {
    Gpu& g = *gpu_;
    const float aspect = float(g.size.x) / float(g.size.y);
    DrawShadowMap(camera, aspect);

    glBindFramebuffer(GL_FRAMEBUFFER, g.samples ? g.msaaFbo.id() : g.scene.fbo.id());
    glViewport(0, 0, g.size.x, g.size.y);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const Mat4 viewProjection = camera.ProjectionMatrix(aspect) * camera.ViewMatrix();
    switch (camera.clearFlags) {
        case CameraClearFlags::SolidColor: {
            const Vec4 c = SrgbToLinear(camera.backgroundColor);
            glClearColor(c.x, c.y, c.z, 1.f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Sky:
            glClear(GL_DEPTH_BUFFER_BIT);  // the sky is drawn behind the opaque meshes, where they left room
            break;
        case CameraClearFlags::Depth:
        case CameraClearFlags::Nothing:
            // Whatever an earlier camera drew stays; the very first one has nothing to keep.
            if (firstCamera) {
                glClearColor(0.f, 0.f, 0.f, 1.f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            if (camera.clearFlags == CameraClearFlags::Depth || firstCamera) glClear(GL_DEPTH_BUFFER_BIT);
            break;
    }
    DrawMeshes(camera, viewProjection, camera.clearFlags == CameraClearFlags::Sky);
    DrawParticles(camera, viewProjection);
}

void Renderer::DrawShadowMap(Camera& camera, float aspect) {
    Gpu& g = *gpu_;
    g.shadowStrength = 0.f;
    const Light* sun = world_.sun();
    if (!world_.quality().shadows || !sun || !sun->shadows || sun->shadowStrength <= 0.f) return;

    const int mapSize = std::clamp(world_.quality().shadowMapSize, 256, 8192);
    g.EnsureShadowMap(mapSize);
    const float reach = std::min(world_.settings().shadowDistance, camera.farClipPlane);
    const auto corners = ViewSliceCorners(camera.transform().position(), camera.transform().rotation(),
                                          camera.fieldOfView, aspect, camera.nearClipPlane, std::max(reach, 1.f));
    const ShadowFit fit = FitDirectionalShadow(corners, sun->transform().rotation(), mapSize, kShadowCasterReach);
    const Frustum lightFrustum = Frustum::FromViewProjection(fit.viewProjection);

    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo.id());
    glViewport(0, 0, mapSize, mapSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Casters are drawn from both sides, so thin planes and open meshes cast too.
    glDisable(GL_CULL_FACE);
    const float bias = std::max(sun->shadowBias, 0.f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f * bias, 2.f * bias);

    g.shadow.Use();
    SetMat4(g.shadow.Uniform("uLightViewProjection"), fit.viewProjection);
    const GLint modelLocation = g.shadow.Uniform("uModel");
    for (MeshRenderer* r : world_.meshRenderers()) {
        if (!r->castShadows || r->material.transparent() || !camera.DrawsLayer(r->gameObject().layer())) continue;
        Vec3 center;
        float radius;
        r->WorldBoundingSphere(center, radius);
        if (!lightFrustum.IntersectsSphere(center, radius)) continue;
        const GpuMesh& mesh = g.Mesh(r->shape());
        SetMat4(modelLocation, r->localToWorld());
        glBindVertexArray(mesh.vao.id());
        glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.shadowCasters;
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // Clip space to texture space: [-1, 1] -> [0, 1] on every axis.
    const Mat4 toTexture = glm::translate(Mat4(1.f), Vec3(0.5f)) * glm::scale(Mat4(1.f), Vec3(0.5f));
    g.shadowMatrix = toTexture * fit.viewProjection;
    g.shadowNormalOffset = fit.worldTexelSize * 1.5f * bias;
    g.shadowStrength = std::clamp(sun->shadowStrength, 0.f, 1.f);
    stats_.shadowsDrawn = true;
}

namespace {

struct SunLight {
    Vec3 toSun{0.f, 1.f, 0.f};
    Vec3 color{0.f};  // linear, intensity included
};

SunLight SunOf(const RenderWorld& world) {
    SunLight s;
    if (const Light* sun = world.sun()) {
        s.toSun = -glm::normalize(sun->direction());
        s.color = SrgbToLinear(sun->color) * std::max(sun->intensity, 0.f);
    }
    return s;
}

}  // namespace

void Renderer::DrawSky(Camera& camera, const Mat4& viewProjection) {
    Gpu& g = *gpu_;
    const SunLight sun = SunOf(world_);
    // At the far plane, so only pixels no mesh has covered pay for it.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    g.sky.Use();
    SetMat4(g.sky.Uniform("uInverseViewProjection"), glm::inverse(viewProjection));
    SetVec3(g.sky.Uniform("uCameraPos"), camera.transform().position());
    SetVec3(g.sky.Uniform("uSunDir"), sun.toSun);
    SetVec3(g.sky.Uniform("uSunColor"), sun.color);
    SetVec3(g.sky.Uniform("uSkyTop"), SrgbToLinear(camera.skyTopColor));
    SetVec3(g.sky.Uniform("uSkyHorizon"), SrgbToLinear(camera.skyHorizonColor));
    SetVec3(g.sky.Uniform("uSkyBottom"), SrgbToLinear(camera.skyBottomColor));
    glBindVertexArray(g.emptyVao.id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void Renderer::DrawMeshes(Camera& camera, const Mat4& viewProjection, bool sky) {
    Gpu& g = *gpu_;
    const Frustum frustum = Frustum::FromViewProjection(viewProjection);
    const Vec3 eye = camera.transform().position();

    struct Item {
        const MeshRenderer* renderer;
        Mat4 model;
        const GpuMesh* mesh;
        GLuint texture;
        float distance;
    };
    std::vector<Item> opaque, blended;
    for (MeshRenderer* r : world_.meshRenderers()) {
        Vec3 center;
        float radius;
        r->WorldBoundingSphere(center, radius);
        if (!camera.DrawsLayer(r->gameObject().layer()) || !frustum.IntersectsSphere(center, radius)) {
            ++stats_.meshesCulled;
            continue;
        }
        Item item{r, r->localToWorld(), &g.Mesh(r->shape()), g.Texture(r->material.texture, r->material),
                  glm::length(center - eye)};
        (r->material.transparent() ? blended : opaque).push_back(item);
    }
    // Opaque near to far, so that hidden pixels fail the depth test early. See-through far to near.
    std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.distance < b.distance; });
    std::sort(blended.begin(), blended.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });

    const RenderSettings& settings = world_.settings();
    const SunLight sun = SunOf(world_);
    const LitUniforms& u = g.litU;
    g.lit.Use();
    SetMat4(u.viewProjection, viewProjection);
    SetVec3(u.cameraPos, eye);
    SetVec3(u.sunDir, sun.toSun);
    SetVec3(u.sunColor, sun.color);
    const float ambient = std::max(settings.ambientIntensity, 0.f);
    SetVec3(u.ambientSky, SrgbToLinear(settings.ambientColor) * ambient);
    SetVec3(u.ambientGround, SrgbToLinear(settings.groundAmbientColor) * ambient);
    glUniform1f(u.reflection, std::max(settings.reflectionIntensity, 0.f));
    SetVec3(u.skyTop, SrgbToLinear(camera.skyTopColor));
    SetVec3(u.skyHorizon, SrgbToLinear(camera.skyHorizonColor));
    SetVec3(u.skyBottom, SrgbToLinear(camera.skyBottomColor));
    SetVec4(u.fog,
            settings.fog ? Vec4(SrgbToLinear(settings.fogColor), std::max(settings.fogDensity, 0.f)) : Vec4(0.f));
    SetMat4(u.shadowMatrix, g.shadowMatrix);
    glUniform1f(u.shadowNormalOffset, g.shadowNormalOffset);
    glUniform1f(u.shadowTexel, g.shadowSize > 0 ? 1.f / float(g.shadowSize) : 0.f);
    const float reach = std::min(settings.shadowDistance, camera.farClipPlane);
    glUniform2f(u.shadowFade, reach * 0.8f, reach);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, g.shadowMap ? g.shadowMap.id() : 0);
    glActiveTexture(GL_TEXTURE0 + kAlbedoUnit);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    auto draw = [&](const Item& item) {
        const Material& m = item.renderer->material;
        const glm::mat3 linear(item.model);
        // A mirrored transform turns the winding round.
        glFrontFace(glm::determinant(linear) < 0.f ? GL_CCW : GL_CW);
        SetMat4(u.model, item.model);
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        SetVec4(u.baseColor, SrgbToLinear(m.color));
        glUniform2f(u.uvScale, m.textureScale.x, m.textureScale.y);
        glUniform1f(u.metallic, std::clamp(m.metallic, 0.f, 1.f));
        glUniform1f(u.roughness, std::clamp(m.roughness, 0.f, 1.f));
        glUniform1f(u.clearCoat, std::clamp(m.clearCoat, 0.f, 1.f));
        SetVec3(u.emission, SrgbToLinear(m.emissionColor) * std::max(m.emissionIntensity, 0.f));
        glUniform1f(u.shadowStrength, item.renderer->receiveShadows ? g.shadowStrength : 0.f);
        glBindTexture(GL_TEXTURE_2D, item.texture);
        glBindVertexArray(item.mesh->vao.id());
        glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.meshesDrawn;
    };
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const Item& item : opaque) draw(item);
    if (sky) {
        DrawSky(camera, viewProjection);
        g.lit.Use();
        glEnable(GL_CULL_FACE);
    }
    if (!blended.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Item& item : blended) draw(item);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glFrontFace(GL_CW);
}

void Renderer::DrawParticles(Camera& camera, const Mat4& viewProjection) {
    Gpu& g = *gpu_;
    struct Instance {
        Vec4 centerSize;
        Vec4 color;
    };
    struct Sorted {
        float distance;
        Instance instance;
    };
    const Vec3 eye = camera.transform().position();
    const Vec3 forward = camera.transform().forward();
    const RenderSettings& settings = world_.settings();
    const SunLight sun = SunOf(world_);
    const Vec3 lighting =
        SrgbToLinear(settings.ambientColor) * std::max(settings.ambientIntensity, 0.f) + sun.color * 0.5f;

    std::vector<Sorted> all;
    for (ParticleSystem* ps : world_.particleSystems()) {
        if (!camera.DrawsLayer(ps->gameObject().layer()) || ps->particles().empty()) continue;
        const Mat4 toWorld = ps->transform().localToWorldMatrix();
        for (const Particle& p : ps->particles()) {
            const Vec3 at = ps->worldSpace ? p.position : Vec3(toWorld * Vec4(p.position, 1.f));
            const Vec4 srgb = ps->ColorOf(p);
            Vec3 color = SrgbToLinear(Vec3(srgb));
            if (ps->lit) color *= lighting;
            all.push_back({glm::dot(at - eye, forward), {Vec4(at, ps->SizeOf(p)), Vec4(color, srgb.w)}});
        }
    }
    stats_.particles += int(all.size());
    if (all.empty()) return;
    std::sort(all.begin(), all.end(), [](const Sorted& a, const Sorted& b) { return a.distance > b.distance; });
    std::vector<Instance> instances;
    instances.reserve(all.size());
    for (const Sorted& s : all) instances.push_back(s.instance);

    glBindBuffer(GL_ARRAY_BUFFER, g.particleInstances.id());
    const size_t bytes = instances.size() * sizeof(Instance);
    if (bytes > g.particleCapacity) {
        g.particleCapacity = std::max(bytes, g.particleCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.particleCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances.data());

    g.particle.Use();
    SetMat4(g.particle.Uniform("uViewProjection"), viewProjection);
    SetVec3(g.particle.Uniform("uCameraRight"), camera.transform().right());
    SetVec3(g.particle.Uniform("uCameraUp"), camera.transform().up());
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(g.particleVao.id());
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(instances.size()));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void Renderer::PostProcess() {
    Gpu& g = *gpu_;
    const PostProcessSettings post = PostProcessVolume::Evaluate(world_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(g.emptyVao.id());
    glActiveTexture(GL_TEXTURE0);

    auto pass = [&](const ColorTarget& target, GLuint source) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo.id());
        glViewport(0, 0, target.size.x, target.size.y);
        glBindTexture(GL_TEXTURE_2D, source);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    };

    GLuint bloomTexture = g.scene.texture.id();
    const bool bloom = post.bloomIntensity > 0.f;
    if (bloom) {
        g.downsample.Use();
        const GLint texel = g.downsample.Uniform("uSourceTexel");
        const GLint threshold = g.downsample.Uniform("uThreshold");
        glUniform2f(texel, 0.5f / float(g.scene.size.x), 0.5f / float(g.scene.size.y));
        glUniform1f(threshold, std::max(post.bloomThreshold, 0.f));
        pass(g.bloom[0], g.scene.texture.id());
        glUniform2f(texel, 0.5f / float(g.bloom[0].size.x), 0.5f / float(g.bloom[0].size.y));
        glUniform1f(threshold, -1.f);
        pass(g.bloom[1], g.bloom[0].texture.id());
        g.blur.Use();
        const GLint step = g.blur.Uniform("uStep");
        for (int i = 0; i < 2; ++i) {
            glUniform2f(step, 1.f / float(g.bloom[1].size.x), 0.f);
            pass(g.bloom[2], g.bloom[1].texture.id());
            glUniform2f(step, 0.f, 1.f / float(g.bloom[1].size.y));
            pass(g.bloom[1], g.bloom[2].texture.id());
        }
        bloomTexture = g.bloom[1].texture.id();
        stats_.bloomDrawn = true;
    }

    g.composite.Use();
    glUniform1f(g.composite.Uniform("uBloomIntensity"), bloom ? post.bloomIntensity : 0.f);
    glUniform1f(g.composite.Uniform("uExposure"), std::exp2(post.exposure));
    glUniform1f(g.composite.Uniform("uContrast"), std::max(post.contrast, 0.f));
    glUniform1f(g.composite.Uniform("uSaturation"), std::max(post.saturation, 0.f));
    SetVec3(g.composite.Uniform("uTint"), glm::max(post.tint, Vec3(0.f)));
    glUniform1f(g.composite.Uniform("uVignette"), std::clamp(post.vignetteIntensity, 0.f, 1.f));
    glUniform1f(g.composite.Uniform("uVignetteSmoothness"), post.vignetteSmoothness);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloomTexture);
    glActiveTexture(GL_TEXTURE0);
    pass(g.output, g.scene.texture.id());
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

Image Renderer::ReadPixels() const {
    Image image;
    if (!gpu_ || !gpu_->haveFrame) return image;
    const Gpu& g = *gpu_;
    if (window_) window_->MakeCurrent();
    image.width = g.output.size.x;
    image.height = g.output.size.y;
    std::vector<std::uint8_t> bottomUp(size_t(image.width) * size_t(image.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.output.fbo.id());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    image.rgba.resize(bottomUp.size());
    const size_t row = size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&bottomUp[size_t(y) * row], row, &image.rgba[size_t(image.height - 1 - y) * row]);
    return image;
}

bool Renderer::SaveScreenshot(const std::string& path) const {
    const Image image = ReadPixels();
    if (image.empty()) {
        Log::Error("screenshot \"" + path + "\": nothing has been drawn yet");
        return false;
    }
    return SavePng(image, path);
}

}  // namespace rl
