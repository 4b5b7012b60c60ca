/*
 * Draws a RenderWorld through OpenGL into the window given to Attach, and keeps the finished
 * picture so it can be read back. Render wraps RenderFrame in timings; RenderFrame brings the mesh
 * batches up to date, lets each camera in depth order draw its shadow map, opaque meshes, sky,
 * see-through meshes and particles into one linear-light target, then resolves, post-processes,
 * adds the UI and blits to the window. The passes talk through the Gpu struct: DrawShadowMap
 * leaves the matrix, offset and strength that DrawMeshes reads for the same camera, so their order
 * matters. Pointers to batches in its lists hold until the batcher's next update. GL state such as
 * depth writes, culling and the active texture unit carries over from pass to pass, so each pass
 * sets what it needs or restores what it changed.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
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
#include "platform/render/MeshBatcher.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderMath.h"
#include "platform/render/Shaders.h"
#include "platform/render/UiRenderer.h"
#include "platform/window/FrameProfiler.h"
#include "platform/window/Window.h"

namespace rl {
namespace {

// Samplers are tied to these units once, in BuildPrograms. PostProcess uses units 0 and 1 for its
// own pictures, which is why DrawMeshes binds the shadow map again for each camera.
constexpr GLint kAlbedoUnit = 0;
constexpr GLint kShadowUnit = 1;
constexpr float kShadowCasterReach = 100.f;  // metres toward the sun that casters are looked for
constexpr float kShadowSizeStep = 2.f;       // metres; the shadow box grows and shrinks in these steps
// Triangles whose plane passes this close to the eye are left to the driver to cull: seen
// edge-on, rounding could turn either way.
constexpr float kFacingSlack = 1e-3f;  // metres
// Compared with the dot product of a triangle's normal and a unit direction, so unlike
// kFacingSlack it is not a length.
constexpr float kLightFacingSlack = 1e-4f;

// A batch's vertices, uploaded again whenever the batch's version changes. The indices come
// from the pass being drawn (the stream buffer), already culled.
struct GpuBatch {
    // The vertex array holds the attribute layout; its index binding is set at each draw, because
    // the indices live in a pass's stream buffer.
    GlObject vao, vbo;
    size_t capacity = 0;  // bytes of storage the buffer has
    // All ones means nothing has been uploaded yet, so the first comparison in Upload finds a
    // difference.
    std::uint64_t version = ~std::uint64_t(0);
    // The shadow pass's kept triangles of each caster (litStart: where each begins, one past
    // the last at the end), picked for this version of the batch and this light direction:
    // the light and a static batch seldom change, so most frames only copy them.
    std::uint64_t litVersion = ~std::uint64_t(0);
    Vec3 litToLight{0.f};
    std::vector<std::uint32_t> litIndices;
    // For casters that keep 6, 0 and 9 indices this reads 0, 6, 6, 15: caster i owns the range
    // from entry i up to entry i + 1, and an empty range needs no special case.
    std::vector<std::uint32_t> litStart;
};

// A buffer that only ever grows. Rewriting storage it already has (glBufferSubData) costs a
// copy; new storage (glBufferData) costs a software driver an allocation whose pages the
// kernel must fault in and zero, every time.
void Fill(GLenum target, size_t& capacity, const void* data, size_t bytes, GLenum usage) {
    // The buffer must already be bound to `target`. Growing discards the old contents, so callers
    // pass the whole data, not a part of it. The new capacity is the larger of the need and one
    // and a half times the old: from 1000 bytes, a need of 1100 gives 1500, and a need of 4000
    // gives 4000.
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity + capacity / 2);
        glBufferData(target, GLsizeiptr(capacity), nullptr, usage);
    }
    if (bytes > 0) glBufferSubData(target, 0, GLsizeiptr(bytes), data);
}

// Where a pass's culled indices go: one buffer per pass in a frame, so that no pass
// overwrites indices that an earlier one's draws may still be reading.
struct StreamBuffer {
    GlObject buffer;
    size_t capacity = 0;
};

// A part of the pass's index stream drawn with one call.
struct DrawSpan {
    const MeshBatch* batch = nullptr;
    const GpuBatch* gpu = nullptr;
    // Counted in indices, not bytes or triangles; DrawSpanOf turns `first` into a byte offset.
    std::uint32_t first = 0, count = 0;
};

// A colour texture with its framebuffer.
struct ColorTarget {
    GlObject fbo, texture;
    glm::ivec2 size{0};
};

// Locations in the lit program, looked up once after linking. GL ignores a write to location -1,
// so a uniform the shader does not have does no harm.
struct LitUniforms {
    GLint viewProjection, cameraPos, sunDir, sunColor, ambientSky, ambientGround, reflection, shadowMatrix,
        shadowStrength, shadowNormalOffset, shadowTexel, shadowFade, fog, skyTop, skyHorizon, skyBottom;
};

// These setters write to the program in use, so the matching Use() must come first. glm stores
// matrices column by column as GL expects, hence no transposing.
void SetVec3(GLint location, Vec3 v) { glUniform3f(location, v.x, v.y, v.z); }
void SetVec4(GLint location, Vec4 v) { glUniform4f(location, v.x, v.y, v.z, v.w); }
void SetMat4(GLint location, const Mat4& m) { glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m)); }

// Applies to the texture bound on the active unit, so it is called right after that texture's
// storage is made.
void SetTextureParameters(GLenum minFilter, GLenum magFilter, GLenum wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrap));
}

// Checks whatever is bound to GL_FRAMEBUFFER, so it must run while the new framebuffer is still
// bound. EnsureTargets uses the result to fall back from multisampling to plain drawing.
bool FramebufferComplete(const char* what) {
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    Log::Error(std::string("renderer: the ") + what + " framebuffer is incomplete (status " + std::to_string(status) +
               ")");
    return false;
}

}  // namespace

// Everything that lives in one GL context. It has to be destroyed while that context is current,
// which Detach sees to.
struct Renderer::Gpu {
    bool gles = false;
    // Colour format of the scene, multisampled and bloom targets alike. The multisample resolve
    // copies between two of them, so they must agree.
    GLenum hdrFormat = GL_RGBA16F;
    GLint maxSamples = 0;

    GlProgram lit, shadow, sky, particle, downsample, blur, composite;
    LitUniforms litU{};
    GLint shadowLightViewProjection = -1;
    GLint particleViewProjection = -1, particleCameraRight = -1, particleCameraUp = -1;
    GLint skyInverseViewProjection = -1, skyCameraPos = -1, skySunDir = -1, skySunColor = -1, skyTop = -1,
          skyHorizon = -1, skyBottom = -1;
    GLint downsampleTexel = -1, downsampleThreshold = -1, blurStep = -1;
    GLint compositeBloom = -1, compositeExposure = -1, compositeContrast = -1, compositeSaturation = -1,
          compositeTint = -1, compositeVignette = -1, compositeVignetteSmoothness = -1;
    // Bound for full-screen passes, which read no vertex attributes: a core profile context
    // refuses to draw without a vertex array.
    GlObject emptyVao;
    GlObject particleVao, particleCorners, particleInstances;
    size_t particleCapacity = 0;

    MeshBatcher batcher;
    // Entry i belongs to batch i of the matching list in the batcher. UploadBatches grows these
    // lists and leaves spare entries in place, so their buffers can be used again.
    std::vector<GpuBatch> staticGpu, dynamicGpu, transparentGpu;
    // Keyed by the name Texture builds, which for a checker includes its colour. Entries are not
    // removed while the Gpu lives, so the ids remembered in knownTextures stay valid.
    std::map<std::string, GlObject> textures;
    std::set<std::string> failedTextures;
    GlObject whiteTexture;

    // Frame targets, made again when the size or the sample count changes.
    glm::ivec2 size{0};
    // What was asked for, kept apart from `samples`, what the driver gave. If the two were
    // compared with each other, a request the driver cannot meet would rebuild the targets each
    // frame. -1 forces the first build.
    int requestedSamples = -1;
    int samples = 0;
    GlObject msaaFbo, msaaColor, msaaDepth;
    ColorTarget scene;
    GlObject sceneDepth;
    ColorTarget output;  // the finished picture the window shows
    ColorTarget bloom[3];  // half size, then two at a quarter for the blur's ping-pong
    // Set at the end of a drawn frame and cleared when the targets are made again, since a new
    // output texture holds no picture yet. ReadPixels depends on it.
    bool haveFrame = false;

    GlObject shadowFbo, shadowMap;
    int shadowSize = 0;
    std::unique_ptr<UiRenderer> ui;  // the UI pass over the finished picture
    // Written by DrawShadowMap and read by DrawMeshes for the same camera. The matrix and the
    // offset may be left from an earlier camera; they count for something when shadowStrength is
    // above zero.
    Mat4 shadowMatrix{1.f};
    float shadowNormalOffset = 0.f;
    float shadowStrength = 0.f;

    // Kept from frame to frame so that drawing allocates nothing once warmed up.
    struct Opaque {
        const MeshBatch* batch;
        const GpuBatch* gpu;
        // From the eye to the near side of the batch's bounding sphere, 0 when the eye is inside
        // it.
        float distance;
    };
    struct SeeThrough {
        const MeshBatch* batch;
        const GpuBatch* gpu;
        // Index into the batch's members: see-through meshes are sorted one by one, not by batch.
        std::uint32_t member;
        float distance;
    };
    // A copy of the world's list, so that sorting by depth leaves the world's own order of
    // enabling alone.
    std::vector<Camera*> cameraList;
    std::vector<Opaque> opaqueList;
    std::vector<SeeThrough> seeThroughList;
    std::vector<std::uint32_t> streamIndices;
    std::vector<DrawSpan> spans;
    std::vector<StreamBuffer> streams;
    size_t streamsUsed = 0;  // this frame's
    std::vector<Vec3> shadowPoints;
    // The memory layout is what the GPU reads: Attach describes it as eight floats per instance,
    // with the colour starting after the first four. A change here needs the same change there.
    struct ParticleInstance {
        Vec4 centerSize;
        Vec4 color;
    };
    struct SortedParticle {
        // Measured along the camera's forward axis, not straight from the eye.
        float distance;
        ParticleInstance instance;
    };
    std::vector<SortedParticle> particleSort;
    std::vector<ParticleInstance> particleData;

    void UploadBatches();
    GLuint Texture(const std::string& key, const Material& material);
    // A batch's texture: the few a frame uses are remembered by name and colour, so drawing
    // looks them up without building a cache key string each time.
    GLuint BatchTexture(const MeshBatch& batch);
    struct KnownTexture {
        std::string texture;
        Vec4 checkerColor{0.f};
        // A copy of the id, not ownership: the texture belongs to `textures` or to whiteTexture.
        GLuint id = 0;
    };
    std::vector<KnownTexture> knownTextures;
    bool BuildPrograms();
    void EnsureTargets(glm::ivec2 frame, int wantSamples);
    void EnsureShadowMap(int size);
    ColorTarget MakeColorTarget(glm::ivec2 targetSize, GLenum format, const char* what);
};

// --- resources -----------------------------------------------------------------

bool Renderer::Gpu::BuildPrograms() {
    using namespace shaders;
    // Build stands before `&& ok` in the lines that follow, so the remaining programs are still
    // built after one fails and a single run reports all broken shaders.
    bool ok = lit.Build("lit", LitVertex().c_str(), LitFragment().c_str(), gles);
    ok = shadow.Build("shadow", ShadowVertex().c_str(), ShadowFragment().c_str(), gles) && ok;
    ok = sky.Build("sky", FullscreenVertex().c_str(), SkyFragment().c_str(), gles) && ok;
    ok = particle.Build("particle", ParticleVertex().c_str(), ParticleFragment().c_str(), gles) && ok;
    ok = downsample.Build("downsample", FullscreenVertex().c_str(), DownsampleFragment().c_str(), gles) && ok;
    ok = blur.Build("blur", FullscreenVertex().c_str(), BlurFragment().c_str(), gles) && ok;
    ok = composite.Build("composite", FullscreenVertex().c_str(), CompositeFragment().c_str(), gles) && ok;
    if (!ok) return false;

    const GlProgram& p = lit;
    // Designated initialisers have to follow the order of declaration in LitUniforms. A member
    // left out here would become 0, which can be a real location, rather than the -1 that GL
    // ignores.
    litU = {
        .viewProjection = p.Uniform("uViewProjection"),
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
    shadowLightViewProjection = shadow.Uniform("uLightViewProjection");
    particleViewProjection = particle.Uniform("uViewProjection");
    particleCameraRight = particle.Uniform("uCameraRight");
    particleCameraUp = particle.Uniform("uCameraUp");
    skyInverseViewProjection = sky.Uniform("uInverseViewProjection");
    skyCameraPos = sky.Uniform("uCameraPos");
    skySunDir = sky.Uniform("uSunDir");
    skySunColor = sky.Uniform("uSunColor");
    skyTop = sky.Uniform("uSkyTop");
    skyHorizon = sky.Uniform("uSkyHorizon");
    skyBottom = sky.Uniform("uSkyBottom");
    downsampleTexel = downsample.Uniform("uSourceTexel");
    downsampleThreshold = downsample.Uniform("uThreshold");
    blurStep = blur.Uniform("uStep");
    compositeBloom = composite.Uniform("uBloomIntensity");
    compositeExposure = composite.Uniform("uExposure");
    compositeContrast = composite.Uniform("uContrast");
    compositeSaturation = composite.Uniform("uSaturation");
    compositeTint = composite.Uniform("uTint");
    compositeVignette = composite.Uniform("uVignette");
    compositeVignetteSmoothness = composite.Uniform("uVignetteSmoothness");
    // Sampler units are stored in the program itself, so setting them once is enough, but the
    // program has to be in use while they are set.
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

namespace {

// Brings one batch's vertex buffer up to its version, doing nothing when they match. With the
// buffer at version 7 and a partial batch at 8, only the changed range is sent; with the buffer at
// 6 a change was missed, so all vertices go up. The capacity check makes sure that a partial write
// lands in storage that exists, which also rules out a batch that was never uploaded.
void Upload(GpuBatch& gpu, const MeshBatch& batch, GLenum usage) {
    if (gpu.version == batch.version) return;
    // One step behind a batch whose members moved in place: only their vertices go up.
    const bool partial = batch.partial && gpu.version + 1 == batch.version &&
                         gpu.capacity >= batch.vertices.size() * sizeof(BatchVertex);
    gpu.version = batch.version;
    if (!gpu.vao) {
        gpu.vao = GlObject::Make(GlKind::VertexArray);
        gpu.vbo = GlObject::Make(GlKind::Buffer);
        // glVertexAttribPointer records the buffer bound at the time of the call, so the vertex
        // buffer is bound before the attributes are described. Fill may later give the same buffer
        // new storage without this being repeated.
        glBindVertexArray(gpu.vao.id());
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo.id());
        const auto stride = GLsizei(sizeof(BatchVertex));
        auto attribute = [&](GLuint index, GLint size, size_t offset) {
            glEnableVertexAttribArray(index);
            glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        };
        // The numbers must match the vertex inputs of both the lit and the shadow program, as both
        // draw from this one vertex array.
        attribute(0, 3, offsetof(BatchVertex, position));
        attribute(1, 3, offsetof(BatchVertex, normal));
        attribute(2, 2, offsetof(BatchVertex, uv));
        attribute(3, 4, offsetof(BatchVertex, color));
        attribute(4, 4, offsetof(BatchVertex, surface));
        attribute(5, 3, offsetof(BatchVertex, emission));
        glBindVertexArray(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo.id());
    }
    if (partial) {
        // The offset into the buffer and the offset into the vertices are the same range:
        // [changedFirst, changedEnd) counted in vertices, turned into bytes for GL.
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(batch.changedFirst * sizeof(BatchVertex)),
                        GLsizeiptr((batch.changedEnd - batch.changedFirst) * sizeof(BatchVertex)),
                        batch.vertices.data() + batch.changedFirst);
    } else {
        Fill(GL_ARRAY_BUFFER, gpu.capacity, batch.vertices.data(), batch.vertices.size() * sizeof(BatchVertex),
             usage);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace

// Must run after the batcher's update and before a camera draws, because the culled indices point
// into these vertex buffers. Empty batches are skipped and may have no vertex array; the passes
// skip them too.
void Renderer::Gpu::UploadBatches() {
    auto all = [](const std::vector<MeshBatch>& batches, std::vector<GpuBatch>& gpus, GLenum usage) {
        if (gpus.size() < batches.size()) gpus.resize(batches.size());
        for (size_t i = 0; i < batches.size(); ++i)
            if (!batches[i].empty()) Upload(gpus[i], batches[i], usage);
    };
    all(batcher.staticBatches(), staticGpu, GL_STATIC_DRAW);
    all(batcher.dynamicBatches(), dynamicGpu, GL_STREAM_DRAW);
    all(batcher.transparentBatches(), transparentGpu, GL_STREAM_DRAW);
}

namespace {

// Takes the picture to turn it upside down in place: images are stored from the top row
// down, GL's first row is the bottom one.
GlObject UploadTexture(Image image, bool crisp) {
    GlObject texture = GlObject::Make(GlKind::Texture);
    glBindTexture(GL_TEXTURE_2D, texture.id());
    // Four bytes per pixel with no padding between rows.
    const size_t row = size_t(image.width) * 4;
    // Swaps row y with its mirror row up to the middle. With 5 rows, 0 trades with 4 and 1 with 3,
    // while row 2 stays.
    for (int y = 0; y < image.height / 2; ++y)
        std::swap_ranges(&image.rgba[size_t(y) * row], &image.rgba[size_t(y) * row] + row,
                         &image.rgba[size_t(image.height - 1 - y) * row]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    // Comes after the flip, so the smaller levels are the same way up as the first. The minifying
    // filter set next reads mip levels, and a texture lacking them would count as incomplete in
    // GL.
    UploadMipLevels(image, GL_SRGB8_ALPHA8, true);
    // Crisp textures are enlarged without blending, which keeps the edges of checker squares hard;
    // shrinking blends in both cases.
    SetTextureParameters(GL_LINEAR_MIPMAP_LINEAR, crisp ? GL_NEAREST : GL_LINEAR, GL_REPEAT);
    return texture;
}

}  // namespace

// Finds or makes the texture for a material, with plain white standing in when there is no name or
// the picture cannot be loaded, so there is something to sample in each case. Making one binds it
// to the active unit and leaves it bound.
GLuint Renderer::Gpu::Texture(const std::string& key, const Material& material) {
    if (key.empty()) return whiteTexture.id();
    const bool checker = key == Material::kCheckerTexture;
    std::string cacheKey = key;
    if (checker) {
        const Vec4 c = material.checkerColor;
        // The colour is part of the key, so two checkers of different colour get separate
        // textures. An orange one ends in ":1.000000,0.500000,0.000000,1.000000"; colours that
        // agree to six decimals share a picture.
        cacheKey += ":" + std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.z) + "," +
                    std::to_string(c.w);
    }
    if (auto it = textures.find(cacheKey); it != textures.end()) return it->second.id();
    // A failed load is remembered, otherwise a missing file would be tried again each time the
    // name is looked up.
    if (failedTextures.count(cacheKey)) return whiteTexture.id();

    std::optional<Image> image;
    if (checker) {
        image = MakeChecker(64, 32, Vec4(1.f), material.checkerColor);
    } else {
        std::filesystem::path file(key);
        // Relative names are looked for under the content folder, not the working directory;
        // absolute paths are taken as they are.
        if (file.is_relative()) file = ContentFolder() / file;
        image = LoadImageFile(file.string());
    }
    if (!image) {
        failedTextures.insert(cacheKey);  // logged once by the loader; drawn untextured from now on
        return whiteTexture.id();
    }
    return textures.emplace(cacheKey, UploadTexture(std::move(*image), checker)).first->second.id();
}

// The checker colour takes part in the comparison only for checkers, so batches that share an
// image file but differ in that unused colour share an entry. White for a failed load is
// remembered here as well. The search is linear, which suits a short list.
GLuint Renderer::Gpu::BatchTexture(const MeshBatch& batch) {
    if (batch.texture.empty()) return whiteTexture.id();
    const bool checker = batch.texture == Material::kCheckerTexture;
    for (const KnownTexture& known : knownTextures)
        if (known.texture == batch.texture && (!checker || known.checkerColor == batch.checkerColor)) return known.id;
    const GLuint id = Texture(batch.texture, batch.TextureMaterial());
    knownTextures.push_back({batch.texture, checker ? batch.checkerColor : Vec4(0.f), id});
    return id;
}

ColorTarget Renderer::Gpu::MakeColorTarget(glm::ivec2 targetSize, GLenum format, const char* what) {
    ColorTarget t;
    // Zero-sized textures cannot form a complete framebuffer, so each side is at least 1.
    t.size = glm::max(targetSize, glm::ivec2(1));
    t.texture = GlObject::Make(GlKind::Texture);
    glBindTexture(GL_TEXTURE_2D, t.texture.id());
    const bool half = format == GL_RGBA16F;
    // Even without pixel data, GLES checks that the type fits the internal format, so half floats
    // and bytes are told apart. Formats other than GL_RGBA16F are taken to be byte formats.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), t.size.x, t.size.y, 0, GL_RGBA,
                 half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    SetTextureParameters(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    t.fbo = GlObject::Make(GlKind::Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture.id(), 0);
    FramebufferComplete(what);
    return t;
}

// Makes the size-dependent targets again when the frame size or the requested sample count
// changes, and otherwise returns at once. It ends with framebuffer 0 bound, so callers bind their
// target afterwards.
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
    // For a 1920x1080 frame these are 960x540 and 480x270. The lower limit matters for tiny
    // windows, where integer division would give 0.
    const glm::ivec2 halfSize = glm::max(frame / 2, glm::ivec2(1)), quarter = glm::max(frame / 4, glm::ivec2(1));
    bloom[0] = MakeColorTarget(halfSize, hdrFormat, "bloom");
    bloom[1] = MakeColorTarget(quarter, hdrFormat, "bloom");
    bloom[2] = MakeColorTarget(quarter, hdrFormat, "bloom");

    msaaFbo.Reset();
    msaaColor.Reset();
    msaaDepth.Reset();
    samples = 0;
    // A request for 8 samples where the driver offers 4 becomes 4. Below 2 no multisampled target
    // is made, and `samples` stays 0, which sends the cameras straight to the scene target.
    const int count = std::min(wantSamples, int(maxSamples));
    if (count >= 2) {
        msaaColor = GlObject::Make(GlKind::Renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor.id());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, count, hdrFormat, frame.x, frame.y);
        GLint got = 0;
        // The driver may round the sample count up. The depth buffer is then asked for the count
        // the colour buffer really got, because attachments with different counts make the
        // framebuffer incomplete.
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
            // With `samples` still 0, drawing falls back to the single-sampled scene target.
            msaaFbo.Reset();
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Gpu::EnsureShadowMap(int mapSize) {
    // Called for each shadow pass, so an unchanged size has to cost nothing.
    if (mapSize == shadowSize && shadowMap) return;
    shadowSize = mapSize;
    shadowMap = GlObject::Make(GlKind::Texture);
    glBindTexture(GL_TEXTURE_2D, shadowMap.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, mapSize, mapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    SetTextureParameters(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the result of comparing a reference depth with the stored one instead
    // of the depth itself; linear filtering then blends neighbouring results. The lit shader's
    // shadow sampler relies on this mode.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    shadowFbo = GlObject::Make(GlKind::Framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap.id(), 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so colour output is switched off. The plural call is used
    // because GLES has no glDrawBuffer.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    FramebufferComplete("shadow");
    // Cleared once so that a frame without a shadow pass samples "lit".
    glClear(GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// --- the renderer --------------------------------------------------------------

Renderer::Renderer(Scene& scene) : world_(scene.System<RenderWorld>()) {}

// Goes through Detach so that the GL objects are deleted with their own context current.
Renderer::~Renderer() { Detach(); }

// Builds everything in a local Gpu and stores it, with the window, only at the end. When a shader
// or the UI renderer fails, the renderer is simply left detached, and Render does nothing. The
// window is kept by pointer, so it must outlive the attachment.
bool Renderer::Attach(Window& window) {
    Detach();
    window.MakeCurrent();
    auto gpu = std::make_unique<Gpu>();
    gpu->gles = window.isGles();
    // GLES 3.2 can draw into float textures by itself; earlier versions need the extension. A 3.0
    // context without it therefore gets GL_RGBA8, where values above 1 are cut off.
    if (gpu->gles && window.glVersion() < 32 && !GlHasExtension("GL_EXT_color_buffer_float")) {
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
    // Two triangles covering the square from -1 to 1; each particle instance draws these same six
    // corners.
    const float corners[] = {-1.f, -1.f, 1.f, -1.f, 1.f, 1.f, -1.f, -1.f, 1.f, 1.f, -1.f, 1.f};
    glBindBuffer(GL_ARRAY_BUFFER, gpu->particleCorners.id());
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, gpu->particleInstances.id());
    glEnableVertexAttribArray(1);
    // Attributes 1 and 2 read one ParticleInstance of 32 bytes: position and size at byte 0,
    // colour at byte 16. A divisor of 1 moves them on once per particle rather than once per
    // corner.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    // Made even when shadows are off, so the lit shader's comparison sampler has a fitting
    // texture. The clamp is the same as in DrawShadowMap; a different one would make the map
    // twice.
    gpu->EnsureShadowMap(std::clamp(world_.quality().shadowMapSize, 256, 8192));

    CheckGlErrors("renderer set-up");
    gpu_ = std::move(gpu);
    window_ = &window;
    return true;
}

// Can be called repeatedly, and before any Attach. The window's context is made current first,
// because GL deletes objects in whichever context is current.
void Renderer::Detach() {
    if (!gpu_) return;
    if (window_) window_->MakeCurrent();
    gpu_.reset();
    window_ = nullptr;
}

// Callers use only differences of two readings. Without profiling each reading is 0, so the
// differences are 0 and the clock is not read.
double Renderer::CpuNow() const { return world_.scene().profiling() ? ThreadCpuMilliseconds() : 0.0; }

glm::ivec2 Renderer::frameSize() const { return gpu_ ? gpu_->size : glm::ivec2(0); }

// Statistics start from zero on each call, so they describe one frame, summed over its cameras.
// Wall time and the thread's CPU time are both taken, since time spent waiting shows in the first
// but not in the second.
void Renderer::Render() {
    if (!gpu_ || !window_) return;
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = CpuNow();
    stats_ = {};
    RenderFrame();
    stats_.submitCpuMs = CpuNow() - cpuStart;
    stats_.submitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
}

void Renderer::RenderFrame() {
    Gpu& g = *gpu_;
    window_->MakeCurrent();
    const glm::ivec2 frame = window_->drawableSize();
    // There is nothing to draw into, and zero sides would break the aspect ratio. The earlier
    // output and haveFrame stay, so ReadPixels still returns the last picture.
    if (frame.x <= 0 || frame.y <= 0) return;  // minimised
    const QualitySettings& quality = world_.quality();
    // 1 is turned into 0 so that switching between the two ways of saying "off" does not rebuild
    // the targets.
    g.EnsureTargets(frame, quality.antiAliasing >= 2 ? quality.antiAliasing : 0);
    stats_.msaaSamples = g.samples;

    {
        // The inner block limits the measured time to the batcher's update and leaves the GL
        // uploads out of it.
        const ScopedCpuTime own(stats_.ownCpuMs, world_.scene().profiling());
        g.batcher.Update(world_.meshRenderers());
    }
    // Hands the stream buffers out from the start again; within the frame each pass takes the next
    // one.
    g.streamsUsed = 0;
    g.UploadBatches();
    for (const MeshBatch& b : g.batcher.staticBatches())
        if (!b.empty()) ++stats_.staticBatches;
    stats_.staticMeshes = g.batcher.staticMeshes();
    stats_.staticRebuilds = g.batcher.staticRebuilds();
    stats_.meshesTransformed = g.batcher.meshesTransformed();

    std::vector<Camera*>& cameras = g.cameraList;
    cameras.assign(world_.cameras().begin(), world_.cameras().end());
    // A stable sort keeps cameras of equal depth in the order they were enabled: depths 1, 0, 0
    // draw as second, third, first.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    stats_.cameras = int(cameras.size());

    const GLuint target = g.samples ? g.msaaFbo.id() : g.scene.fbo.id();
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, frame.x, frame.y);
    // Without a camera nothing would clear the target, and the last frame's picture would show
    // through.
    if (cameras.empty()) {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < cameras.size(); ++i) RenderCamera(*cameras[i], i == 0);

    if (g.samples) {
        // Averages the samples into the scene texture, which PostProcess can read; a multisampled
        // renderbuffer cannot be sampled. Both rectangles have the same size, as a multisample
        // resolve requires.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msaaFbo.id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.scene.fbo.id());
        glBlitFramebuffer(0, 0, frame.x, frame.y, 0, 0, frame.x, frame.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    PostProcess();
    // The UI goes on after post-processing, so exposure, bloom and tint leave it alone. Drawing
    // into the output texture rather than the window lets ReadPixels return a picture with the UI
    // in it.
    glBindFramebuffer(GL_FRAMEBUFFER, g.output.fbo.id());
    g.ui->Draw(world_.scene(), frame);
    stats_.ownCpuMs += g.ui->stats().buildCpuMs;
    stats_.uiQuads = g.ui->stats().quads;
    stats_.uiDrawCalls = g.ui->stats().drawCalls;
    stats_.uiCpuMs = g.ui->stats().cpuMs;
    stats_.uiBuildCpuMs = g.ui->stats().buildCpuMs;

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
    // Comes first because it changes the framebuffer, viewport and depth state, which are set
    // again below. There is a single shadow map, refitted for each camera just before its meshes
    // use it.
    DrawShadowMap(camera, aspect);

    glBindFramebuffer(GL_FRAMEBUFFER, g.samples ? g.msaaFbo.id() : g.scene.fbo.id());
    glViewport(0, 0, g.size.x, g.size.y);
    // Clearing obeys the write masks: with depth writes off, the depth clears below would do
    // nothing.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const Mat4 viewProjection = camera.ProjectionMatrix(aspect) * camera.ViewMatrix();
    switch (camera.clearFlags) {
        case CameraClearFlags::SolidColor: {
            // The scene target holds linear light, so the authored sRGB colour is converted before
            // it is used.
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
            // A later camera with Depth draws over everything before it. With Nothing the old
            // depth stays, so its meshes can be hidden by what earlier cameras drew.
            if (camera.clearFlags == CameraClearFlags::Depth || firstCamera) glClear(GL_DEPTH_BUFFER_BIT);
            break;
    }
    DrawMeshes(camera, viewProjection, camera.clearFlags == CameraClearFlags::Sky);
    DrawParticles(camera, viewProjection);
}

namespace {

// Which triangles of a batch a pass needs.
struct Cull {
    // Must be set: the append functions use it without a check.
    const Frustum* frustum = nullptr;
    bool castersOnly = false;
    // Triangles seen from behind from this point are left out (the main pass culls back faces)...
    bool fromEye = false;
    Vec3 eye{0.f};
    // ...or, for the shadow pass, those of solids that face away from the light: a ray from
    // the light meets a solid's near side first, so they never show in the shadow map.
    bool fromLight = false;
    Vec3 toLight{0.f};
};

// Writes the triangles of one member that the pass keeps from its facing test, from `to` on;
// returns the end of what it wrote. Every triangle is copied and the write position moves on
// only past those kept: no branch to mispredict on the facing test.
std::uint32_t* AppendFacing(const MeshBatch& batch, const BatchMember& m, const Cull& cull, std::uint32_t* to) {
    // `planes` holds one entry per triangle, in the order of the index triples, so a member's
    // first index divided by 3 gives its first plane. `to` needs room for all the member's
    // indices, because dropped triangles are written too and then overwritten.
    const std::uint32_t* indices = batch.indices.data();
    const Vec4* planes = batch.planes.data();
    const std::uint32_t firstTriangle = m.firstIndex / 3, triangles = m.indexCount / 3;
    if (cull.fromEye) {
        for (std::uint32_t t = firstTriangle; t < firstTriangle + triangles; ++t) {
            const Vec4& p = planes[t];
            // The signed distance of the eye from the triangle's plane. For a face pointing up at
            // height 2 the plane is (0, 1, 0, 2): an eye at height 5 gives 3 and keeps it, one at
            // height 1 gives -1 and drops it. The test is written as "not behind", so an undefined
            // result keeps the triangle.
            const bool facing = !(p.x * cull.eye.x + p.y * cull.eye.y + p.z * cull.eye.z - p.w < -kFacingSlack);
            const std::uint32_t* from = indices + size_t(t) * 3;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to += facing ? 3 : 0;
        }
    } else if (cull.fromLight && m.closed) {
        for (std::uint32_t t = firstTriangle; t < firstTriangle + triangles; ++t) {
            const Vec4& p = planes[t];
            // The light is a direction, so the plane's offset plays no part. With the light
            // straight overhead a box's top gives 1 and its sides 0, which are kept, while its
            // underside gives -1 and is left out.
            const bool lit = !(p.x * cull.toLight.x + p.y * cull.toLight.y + p.z * cull.toLight.z < -kLightFacingSlack);
            const std::uint32_t* from = indices + size_t(t) * 3;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to += lit ? 3 : 0;
        }
    } else {
        // Open meshes in the shadow pass end up here with all their triangles: a face turned away
        // from the light may be the only one there to cast.
        to = std::copy(indices + m.firstIndex, indices + m.firstIndex + m.indexCount, to);
    }
    return to;
}

// Appends the kept triangles of the members in view to the pass's index stream; counts the
// members kept and those out of view.
void AppendVisible(const MeshBatch& batch, size_t firstMember, size_t endMember, const Cull& cull,
                   std::vector<std::uint32_t>& out, int& kept, int& dropped) {
    // Room for every index of the members first, then written through a pointer and cut back
    // to what was kept: one size check per batch rather than one per triangle.
    size_t room = 0;
    for (size_t i = firstMember; i < endMember; ++i) room += batch.members[i].indexCount;
    const size_t start = out.size();
    out.resize(start + room);
    // Taken after the resize, which may move the vector's storage.
    std::uint32_t* to = out.data() + start;
    for (size_t i = firstMember; i < endMember; ++i) {
        const BatchMember& m = batch.members[i];
        if (!cull.frustum->IntersectsSphere(m.center, m.radius)) {
            ++dropped;
            continue;
        }
        ++kept;
        to = AppendFacing(batch, m, cull, to);
    }
    out.resize(size_t(to - out.data()));
}

// An exact comparison on purpose: the smallest turn of the light has the kept triangles picked
// again, so they never belong to another direction.
bool SameDirection(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The shadow pass's AppendVisible for a batch whose casters' lit triangles are kept in `gpu`
// (worked out again when the batch or the light changed): the same triangles in the same order.
void AppendLitCasters(const MeshBatch& batch, GpuBatch& gpu, const Cull& cull, std::vector<std::uint32_t>& out,
                      int& kept, int& dropped) {
    // A batch's casters stand at the front of its members, so the first casterMembers entries are
    // all the shadow pass needs.
    const size_t casters = batch.casterMembers;
    // The kept list depends on the batch and the light but not on the frustum, so several cameras
    // can share it in one frame. The size check also covers a batch with no list yet.
    if (gpu.litVersion != batch.version || !SameDirection(gpu.litToLight, cull.toLight) ||
        gpu.litStart.size() != casters + 1) {
        size_t room = 0;
        for (size_t i = 0; i < casters; ++i) room += batch.members[i].indexCount;
        gpu.litIndices.resize(room);
        gpu.litStart.resize(casters + 1);
        std::uint32_t* const first = gpu.litIndices.data();
        std::uint32_t* to = first;
        for (size_t i = 0; i < casters; ++i) {
            gpu.litStart[i] = std::uint32_t(to - first);
            to = AppendFacing(batch, batch.members[i], cull, to);
        }
        // The closing entry gives the last caster an end, so the copy below can read entry i + 1
        // for each caster.
        gpu.litStart[casters] = std::uint32_t(to - first);
        gpu.litIndices.resize(size_t(to - first));
        gpu.litVersion = batch.version;
        gpu.litToLight = cull.toLight;
    }
    const size_t start = out.size();
    out.resize(start + gpu.litIndices.size());
    std::uint32_t* to = out.data() + start;
    for (size_t i = 0; i < casters; ++i) {
        const BatchMember& m = batch.members[i];
        // View culling is still done each time, as the shadow box moves with the camera even when
        // the kept triangles stay the same.
        if (!cull.frustum->IntersectsSphere(m.center, m.radius)) {
            ++dropped;
            continue;
        }
        ++kept;
        to = std::copy(gpu.litIndices.data() + gpu.litStart[i], gpu.litIndices.data() + gpu.litStart[i + 1], to);
    }
    out.resize(size_t(to - out.data()));
}

// Closes the span a batch's triangles were appended for (merging it into the last one when
// that is the same batch).
void EndSpan(std::vector<DrawSpan>& spans, const MeshBatch* batch, const GpuBatch* gpu, size_t first, size_t end) {
    // A batch whose triangles were all culled gets no span, so it costs no draw call.
    if (end == first) return;
    // Helps see-through meshes, which are appended one at a time: a span of 30 indices from 0
    // followed by the same batch's 30 to 48 becomes one span of 48. Triangles keep their order
    // within a draw call, so blending is unaffected.
    if (!spans.empty() && spans.back().batch == batch && spans.back().first + spans.back().count == first) {
        spans.back().count += std::uint32_t(end - first);
        return;
    }
    spans.push_back({batch, gpu, std::uint32_t(first), std::uint32_t(end - first)});
}

// Sends a pass's index stream to the driver in one go, into the frame's next stream buffer;
// returns that buffer.
GLuint UploadStream(std::vector<StreamBuffer>& streams, size_t& used, const std::vector<std::uint32_t>& indices) {
    // The pool grows to the largest number of passes a frame has needed and then stays; `used` is
    // set back to 0 by RenderFrame.
    if (used == streams.size()) streams.push_back({GlObject::Make(GlKind::Buffer), 0});
    StreamBuffer& stream = streams[used++];
#ifdef __EMSCRIPTEN__
    // WebGL fixes a buffer's use at its first binding: an index buffer is only ever bound as
    // one. The binding belongs to the vertex array bound, so none is (WebGL has a default).
    glBindVertexArray(0);
    const GLenum target = GL_ELEMENT_ARRAY_BUFFER;
#else
    // Filled apart from any vertex array's index binding.
    const GLenum target = GL_COPY_WRITE_BUFFER;
#endif
    glBindBuffer(target, stream.buffer.id());
    Fill(target, stream.capacity, indices.data(), indices.size() * sizeof(std::uint32_t), GL_STREAM_DRAW);
    glBindBuffer(target, 0);
    return stream.buffer.id();
}

// One draw call for a span; the batch's vertex array reads its indices from the stream.
void DrawSpanOf(const DrawSpan& span, GLuint stream, RenderStats& stats) {
    // The index buffer binding is part of the vertex array, so the array is bound first and the
    // stream then attached to it. Indices count from the start of the batch's vertex buffer, so no
    // base vertex is needed.
    glBindVertexArray(span.gpu->vao.id());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stream);
    glDrawElements(GL_TRIANGLES, GLsizei(span.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(size_t(span.first) * sizeof(std::uint32_t)));
    ++stats.drawCalls;
    stats.triangles += int(span.count / 3);
}

}  // namespace

void Renderer::DrawShadowMap(Camera& camera, float aspect) {
    Gpu& g = *gpu_;
    // Zero until the map is finished, so a return below leaves this camera without shadows rather
    // than with another camera's.
    g.shadowStrength = 0.f;
    const Light* sun = world_.sun();
    if (!world_.quality().shadows || !sun || !sun->shadows || sun->shadowStrength <= 0.f) return;

    const int mapSize = std::clamp(world_.quality().shadowMapSize, 256, 8192);
    g.EnsureShadowMap(mapSize);
    double ownStart = CpuNow();
    // Shadows end at the shadow distance or the far plane, whichever is nearer, but cover at least
    // 1 metre: a distance of 60 with a far plane at 40 gives 40.
    const float reach = std::max(std::min(world_.settings().shadowDistance, camera.farClipPlane), 1.f);
    const auto corners = ViewSliceCorners(camera.transform().position(), camera.transform().rotation(),
                                          camera.fieldOfView, aspect, camera.nearClipPlane, reach);

    // Shadows only matter where something can take them: fit the shadow box to the part of
    // the view slice between the lowest and highest receiver in it (the road, the ground and
    // what stands on them, not the sky above), so that its texels are spent where they show.
    const float nearClip = std::max(camera.nearClipPlane, 1e-4f);
    const Frustum slice = Frustum::FromViewProjection(
        glm::perspective(glm::radians(std::clamp(camera.fieldOfView, 1e-3f, 179.f)), std::max(aspect, 1e-4f),
                         nearClip, std::max(reach, nearClip * 1.001f)) *
        camera.ViewMatrix());
    // Starts inside out, so the first receiver sets both ends: one reaching from -1 to 3 makes the
    // band -1 to 3, and others widen it.
    float yMin = std::numeric_limits<float>::max(), yMax = -std::numeric_limits<float>::max();
    auto band = [&](const std::vector<MeshBatch>& batches) {
        for (const MeshBatch& b : batches) {
            // The batch's sphere is tested before its members, so a batch outside the slice costs
            // one test.
            if (b.empty() || !camera.DrawsLayer(b.layer) || !slice.IntersectsSphere(b.center, b.radius)) continue;
            for (const BatchMember& m : b.members) {
                if (!m.receivesShadows || !slice.IntersectsSphere(m.center, m.radius)) continue;
                yMin = std::min(yMin, m.boundsMin.y);
                yMax = std::max(yMax, m.boundsMax.y);
            }
        }
    };
    band(g.batcher.staticBatches());
    band(g.batcher.dynamicBatches());
    // See-through meshes can take shadows, so they widen the band, though below they are not drawn
    // as casters.
    band(g.batcher.transparentBatches());
    ClipSliceToHeights(corners, yMin, yMax, g.shadowPoints);
    // When clipping leaves no points, the box is fitted to the whole slice instead. mapSize is the
    // clamped size, since snapping to texels must use the map's real resolution.
    const ShadowFit fit =
        g.shadowPoints.empty()
            ? FitDirectionalShadow(corners, sun->transform().rotation(), mapSize, kShadowCasterReach)
            : FitDirectionalShadowToPoints(g.shadowPoints, sun->transform().rotation(), mapSize, kShadowCasterReach,
                                           kShadowSizeStep);
    const Frustum lightFrustum = Frustum::FromViewProjection(fit.viewProjection);
    stats_.ownCpuMs += CpuNow() - ownStart;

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
    // Pushes the stored depth away from the light, by a part that grows with the surface's slope
    // and a constant part, so lit surfaces do not shadow themselves. A bias of 1 gives 1.5 and 2;
    // a bias of 0 turns it off.
    glPolygonOffset(1.5f * bias, 2.f * bias);

    g.shadow.Use();
    SetMat4(g.shadowLightViewProjection, fit.viewProjection);
    ownStart = CpuNow();
    Cull cull;
    cull.frustum = &lightFrustum;
    cull.castersOnly = true;
    cull.fromLight = true;
    // The light's direction points the way the light travels; the facing test wants the way back
    // to it, at unit length.
    cull.toLight = -glm::normalize(sun->direction());
    g.streamIndices.clear();
    g.spans.clear();
    // Casters outside the shadow box are not added to meshesCulled, which describes the main view.
    int ignored = 0;
    // The static batches keep their casters' lit triangles between frames; the dynamic ones
    // change too often for that to pay.
    auto casters = [&](const std::vector<MeshBatch>& batches, std::vector<GpuBatch>& gpus, bool keepLit) {
        for (size_t i = 0; i < batches.size(); ++i) {
            const MeshBatch& b = batches[i];
            // Layers this camera does not draw cast no shadows for it either. Batches without
            // casters, empty ones included, are skipped here.
            if (b.casterMembers == 0 || !camera.DrawsLayer(b.layer) || !lightFrustum.IntersectsSphere(b.center, b.radius))
                continue;
            const size_t first = g.streamIndices.size();
            if (keepLit)
                AppendLitCasters(b, gpus[i], cull, g.streamIndices, stats_.shadowCasters, ignored);
            else
                AppendVisible(b, 0, b.casterMembers, cull, g.streamIndices, stats_.shadowCasters, ignored);
            EndSpan(g.spans, &b, &gpus[i], first, g.streamIndices.size());
        }
    };
    casters(g.batcher.staticBatches(), g.staticGpu, true);
    casters(g.batcher.dynamicBatches(), g.dynamicGpu, false);
    stats_.ownCpuMs += CpuNow() - ownStart;
    // With no casters the map stays cleared, which reads as lit, and the values below are still
    // set.
    if (!g.spans.empty()) {
        const GLuint stream = UploadStream(g.streams, g.streamsUsed, g.streamIndices);
        for (const DrawSpan& span : g.spans) DrawSpanOf(span, stream, stats_);
    }
    glBindVertexArray(0);
    // Left on, the offset would shift the depth of the meshes drawn next.
    glDisable(GL_POLYGON_OFFSET_FILL);

    // Clip space to texture space: [-1, 1] -> [0, 1] on every axis.
    const Mat4 toTexture = glm::translate(Mat4(1.f), Vec3(0.5f)) * glm::scale(Mat4(1.f), Vec3(0.5f));
    // Scales by a half, then shifts by a half: -1 goes to -0.5 and then 0, and 1 goes to 1. Depth
    // is mapped too, so it can be compared with the map's stored values.
    g.shadowMatrix = toTexture * fit.viewProjection;
    // Tied to the texel size, so it grows as the shadow box gets coarser: texels of 0.04 m with a
    // bias of 1 give 0.06 m.
    g.shadowNormalOffset = fit.worldTexelSize * 1.5f * bias;
    g.shadowStrength = std::clamp(sun->shadowStrength, 0.f, 1.f);
    stats_.shadowsDrawn = true;
}

namespace {

// The defaults serve a world without a sun: the direction is still a valid unit vector, and black
// light adds nothing.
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
    // Less-or-equal matters: a cleared pixel holds the far depth, which the sky's own depth
    // equals, so a strict test would reject it.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    g.sky.Use();
    SetMat4(g.skyInverseViewProjection, glm::inverse(viewProjection));
    SetVec3(g.skyCameraPos, camera.transform().position());
    SetVec3(g.skySunDir, sun.toSun);
    SetVec3(g.skySunColor, sun.color);
    SetVec3(g.skyTop, SrgbToLinear(camera.skyTopColor));
    SetVec3(g.skyHorizon, SrgbToLinear(camera.skyHorizonColor));
    SetVec3(g.skyBottom, SrgbToLinear(camera.skyBottomColor));
    glBindVertexArray(g.emptyVao.id());
    // Three vertices with no buffers behind them: the vertex shader makes one triangle that covers
    // the screen.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void Renderer::DrawMeshes(Camera& camera, const Mat4& viewProjection, bool sky) {
    Gpu& g = *gpu_;
    double ownStart = CpuNow();
    const Frustum frustum = Frustum::FromViewProjection(viewProjection);
    const Vec3 eye = camera.transform().position();

    // Whole batches first: out of view or on a hidden layer, none of their meshes is looked at.
    g.opaqueList.clear();
    g.seeThroughList.clear();
    // The count and the distance are per batch here. AppendVisible looks at single members later,
    // for the batches that got through.
    auto gather = [&](const std::vector<MeshBatch>& batches, const std::vector<GpuBatch>& gpus) {
        for (size_t i = 0; i < batches.size(); ++i) {
            const MeshBatch& b = batches[i];
            if (b.empty()) continue;
            if (!camera.DrawsLayer(b.layer) || !frustum.IntersectsSphere(b.center, b.radius)) {
                stats_.meshesCulled += int(b.members.size());
                continue;
            }
            // A batch 50 m away with a radius of 20 m counts as 30 m. Measuring to the near side
            // puts large batches around the camera first.
            g.opaqueList.push_back({&b, &gpus[i], std::max(glm::length(b.center - eye) - b.radius, 0.f)});
        }
    };
    gather(g.batcher.staticBatches(), g.staticGpu);
    gather(g.batcher.dynamicBatches(), g.dynamicGpu);
    const std::vector<MeshBatch>& seeThrough = g.batcher.transparentBatches();
    for (size_t i = 0; i < seeThrough.size(); ++i) {
        const MeshBatch& b = seeThrough[i];
        for (size_t m = 0; m < b.members.size(); ++m) {
            const BatchMember& member = b.members[m];
            if (!camera.DrawsLayer(b.layer) || !frustum.IntersectsSphere(member.center, member.radius)) {
                ++stats_.meshesCulled;
                continue;
            }
            g.seeThroughList.push_back(
                {&b, &g.transparentGpu[i], std::uint32_t(m), glm::length(member.center - eye)});
        }
    }
    // Opaque near to far, so that hidden pixels fail the depth test early. See-through far to near.
    std::sort(g.opaqueList.begin(), g.opaqueList.end(),
              [](const Gpu::Opaque& a, const Gpu::Opaque& b) { return a.distance < b.distance; });
    // Sorted across batches, since blending gives the right result only when farther surfaces are
    // drawn first.
    std::sort(g.seeThroughList.begin(), g.seeThroughList.end(),
              [](const Gpu::SeeThrough& a, const Gpu::SeeThrough& b) { return a.distance > b.distance; });
    stats_.ownCpuMs += CpuNow() - ownStart;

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
    // Fog that is off is sent as a density of 0, so the shader needs no separate switch.
    SetVec4(u.fog,
            settings.fog ? Vec4(SrgbToLinear(settings.fogColor), std::max(settings.fogDensity, 0.f)) : Vec4(0.f));
    SetMat4(u.shadowMatrix, g.shadowMatrix);
    glUniform1f(u.shadowStrength, g.shadowStrength);
    glUniform1f(u.shadowNormalOffset, g.shadowNormalOffset);
    glUniform1f(u.shadowTexel, g.shadowSize > 0 ? 1.f / float(g.shadowSize) : 0.f);
    const float reach = std::min(settings.shadowDistance, camera.farClipPlane);
    // The start and end of the fade: a reach of 60 m gives 48 and 60, so shadows thin out before
    // the map's coverage ends.
    glUniform2f(u.shadowFade, reach * 0.8f, reach);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, g.shadowMap ? g.shadowMap.id() : 0);
    // Back to the albedo unit: the texture binds below, and any upload made on first use, act on
    // the active unit.
    glActiveTexture(GL_TEXTURE0 + kAlbedoUnit);

    // The whole pass's indices go up in one stream: opaque batches near to far, then the
    // see-through meshes one by one far to near.
    ownStart = CpuNow();
    Cull cull;
    cull.frustum = &frustum;
    cull.fromEye = true;
    cull.eye = eye;
    // The shadow pass has already sent its indices to a buffer of its own, so the same vectors can
    // be filled again.
    g.streamIndices.clear();
    g.spans.clear();
    for (const Gpu::Opaque& item : g.opaqueList) {
        const size_t first = g.streamIndices.size();
        AppendVisible(*item.batch, 0, item.batch->members.size(), cull, g.streamIndices, stats_.meshesDrawn,
                      stats_.meshesCulled);
        EndSpan(g.spans, item.batch, item.gpu, first, g.streamIndices.size());
    }
    // Marks where the see-through spans begin. No span crosses it, because the two groups come
    // from separate batch lists and EndSpan merges only within one batch.
    const size_t opaqueSpans = g.spans.size();
    // These members passed the same sphere test when they were gathered, so nothing is dropped
    // here.
    int unused = 0;
    for (const Gpu::SeeThrough& item : g.seeThroughList) {
        const size_t first = g.streamIndices.size();
        AppendVisible(*item.batch, item.member, item.member + 1, cull, g.streamIndices, stats_.meshesDrawn, unused);
        EndSpan(g.spans, item.batch, item.gpu, first, g.streamIndices.size());
    }
    stats_.ownCpuMs += CpuNow() - ownStart;
    // Without spans nothing is drawn, so the 0 is never used as a buffer.
    const GLuint stream = g.spans.empty() ? 0 : UploadStream(g.streams, g.streamsUsed, g.streamIndices);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Clockwise counts as front because eye space mirrors the world's forward axis, as
    // RenderMath.h explains.
    glFrontFace(GL_CW);  // batches wind mirrored meshes back round
    // Matches no real texture, so the first draw binds its own.
    GLuint boundTexture = ~0u;
    auto draw = [&](const DrawSpan& span) {
        const MeshBatch& b = *span.batch;
        const GLuint texture = g.BatchTexture(b);
        if (texture != boundTexture) glBindTexture(GL_TEXTURE_2D, texture);
        boundTexture = texture;
        DrawSpanOf(span, stream, stats_);
    };
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (size_t i = 0; i < opaqueSpans; ++i) draw(g.spans[i]);
    // After the opaque meshes, so covered pixels are skipped, and before the see-through ones,
    // which must blend over the sky.
    if (sky) {
        DrawSky(camera, viewProjection);
        // DrawSky leaves its own program in use and culling off; the see-through draws need both
        // put back.
        g.lit.Use();
        glEnable(GL_CULL_FACE);
        boundTexture = ~0u;
    }
    if (g.spans.size() > opaqueSpans) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // See-through meshes are still hidden by opaque ones, but write no depth, so they cannot
        // cut away each other or the particles drawn later.
        glDepthMask(GL_FALSE);
        for (size_t i = opaqueSpans; i < g.spans.size(); ++i) draw(g.spans[i]);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
}

void Renderer::DrawParticles(Camera& camera, const Mat4& viewProjection) {
    Gpu& g = *gpu_;
    const Vec3 eye = camera.transform().position();
    const Vec3 forward = camera.transform().forward();
    const RenderSettings& settings = world_.settings();
    const SunLight sun = SunOf(world_);
    // One light value for all particles: the sky ambient plus half the sun, without regard to
    // direction or shadow.
    const Vec3 lighting =
        SrgbToLinear(settings.ambientColor) * std::max(settings.ambientIntensity, 0.f) + sun.color * 0.5f;

    const double ownStart = CpuNow();
    std::vector<Gpu::SortedParticle>& all = g.particleSort;
    all.clear();
    for (ParticleSystem* ps : world_.particleSystems()) {
        if (!camera.DrawsLayer(ps->gameObject().layer()) || ps->particles().empty()) continue;
        const Mat4 toWorld = ps->transform().localToWorldMatrix();
        for (const Particle& p : ps->particles()) {
            // Particles simulated locally are stored in the object's space and brought to the
            // world here, so they follow the object as it moves.
            const Vec3 at = ps->worldSpace ? p.position : Vec3(toWorld * Vec4(p.position, 1.f));
            const Vec4 srgb = ps->ColorOf(p);
            Vec3 color = SrgbToLinear(Vec3(srgb));
            if (ps->lit) color *= lighting;
            // Alpha is passed on as it is, since it is a coverage and not an sRGB colour. The
            // distance runs along the view axis, which orders quads that face the camera by their
            // depth.
            all.push_back({glm::dot(at - eye, forward), {Vec4(at, ps->SizeOf(p)), Vec4(color, srgb.w)}});
        }
    }
    // Added up over the cameras, so a particle drawn by two of them counts twice.
    stats_.particles += int(all.size());
    if (all.empty()) return;
    // All systems are sorted together, so that smoke from two overlapping sources blends in the
    // right order.
    std::sort(all.begin(), all.end(),
              [](const Gpu::SortedParticle& a, const Gpu::SortedParticle& b) { return a.distance > b.distance; });
    std::vector<Gpu::ParticleInstance>& instances = g.particleData;
    instances.clear();
    // Drops the distances, leaving the tightly packed array that the vertex attributes describe.
    for (const Gpu::SortedParticle& s : all) instances.push_back(s.instance);
    stats_.ownCpuMs += CpuNow() - ownStart;

    glBindBuffer(GL_ARRAY_BUFFER, g.particleInstances.id());
    const size_t bytes = instances.size() * sizeof(Gpu::ParticleInstance);
    // At least doubles when it grows, so a slowly rising particle count does not change the size
    // each frame.
    if (bytes > g.particleCapacity) g.particleCapacity = std::max(bytes, g.particleCapacity * 2);
    // Fresh storage each frame, so the driver need not wait for the last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.particleCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances.data());

    g.particle.Use();
    SetMat4(g.particleViewProjection, viewProjection);
    SetVec3(g.particleCameraRight, camera.transform().right());
    SetVec3(g.particleCameraUp, camera.transform().up());
    glEnable(GL_DEPTH_TEST);
    // Particles are hidden by meshes but not by one another. The depth function is the one
    // DrawMeshes set.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(g.particleVao.id());
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(instances.size()));
    ++stats_.drawCalls;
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

    // Draws a full-screen triangle from `source` into `target` with the program and uniforms
    // already set. The two must be different textures, as reading the one being written is
    // undefined in GL.
    auto pass = [&](const ColorTarget& target, GLuint source) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo.id());
        glViewport(0, 0, target.size.x, target.size.y);
        glBindTexture(GL_TEXTURE_2D, source);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    };

    // Without bloom the scene itself is bound in its place; the intensity is then sent as 0.
    GLuint bloomTexture = g.scene.texture.id();
    const bool bloom = post.bloomIntensity > 0.f;
    if (bloom) {
        g.downsample.Use();
        const GLint texel = g.downsampleTexel;
        const GLint threshold = g.downsampleThreshold;
        // Half a texel of the picture being read, not of the one written: 0.5 / 1920 across for a
        // scene 1920 wide.
        glUniform2f(texel, 0.5f / float(g.scene.size.x), 0.5f / float(g.scene.size.y));
        glUniform1f(threshold, std::max(post.bloomThreshold, 0.f));
        pass(g.bloom[0], g.scene.texture.id());
        glUniform2f(texel, 0.5f / float(g.bloom[0].size.x), 0.5f / float(g.bloom[0].size.y));
        // The brightness threshold was applied in the first step. The second gets -1, a value that
        // the clamped threshold above can never have.
        glUniform1f(threshold, -1.f);
        pass(g.bloom[1], g.bloom[0].texture.id());
        g.blur.Use();
        const GLint step = g.blurStep;
        // Two rounds, each blurring across into bloom[2] and down back into bloom[1], so the
        // result ends in bloom[1]. Splitting the directions takes far fewer samples than a square
        // blur of the same width.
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
    glUniform1f(g.compositeBloom, bloom ? post.bloomIntensity : 0.f);
    // Stops are powers of two: 1 doubles the light, -1 halves it and 0 leaves it as it is.
    glUniform1f(g.compositeExposure, std::exp2(post.exposure));
    glUniform1f(g.compositeContrast, std::max(post.contrast, 0.f));
    glUniform1f(g.compositeSaturation, std::max(post.saturation, 0.f));
    SetVec3(g.compositeTint, glm::max(post.tint, Vec3(0.f)));
    glUniform1f(g.compositeVignette, std::clamp(post.vignetteIntensity, 0.f, 1.f));
    glUniform1f(g.compositeVignetteSmoothness, post.vignetteSmoothness);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloomTexture);
    // `pass` binds its source on the active unit, so without this line the scene would replace the
    // bloom picture on unit 1.
    glActiveTexture(GL_TEXTURE0);
    pass(g.output, g.scene.texture.id());
    glBindVertexArray(0);
    // Depth clears obey this mask, and RenderFrame's clear for a world without cameras does not
    // set it first.
    glDepthMask(GL_TRUE);
}

// Returns the last finished picture, UI included, stored from the top row down. The image is empty
// when detached, before the first frame, or after the targets were remade and not yet drawn to.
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
    // GL returns the bottom row first, so row 0 of 3 goes to row 2 of the image.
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
