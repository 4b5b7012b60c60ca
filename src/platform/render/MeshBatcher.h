#pragma once
// Turns the world's mesh renderers into a few large vertex buffers, so that a frame costs a
// handful of draw calls instead of one or two per mesh (each draw call costs a software GL
// driver far more than the triangles of a small mesh).
//
// Vertices are in world space and carry their material, so one draw covers meshes of any
// colour; only the texture and the layer split batches. Meshes that have not changed (pose,
// shape, material, switches) for kStillFrames frames are merged, per patch of ground, into
// static batches that are built once and rebuilt only when a member moves, changes, is
// disabled or destroyed. The rest (bikes, riders, anything animated) are transformed into
// dynamic batches every frame. See-through meshes go into batches of their own, which the
// renderer draws mesh by mesh from back to front.
//
// No GL here: the renderer uploads what this builds, and tests can look at it headless.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Types.h"
#include "platform/render/Material.h"
#include "platform/render/Primitives.h"

namespace rl {

class MeshRenderer;

struct BatchVertex {
    Vec3 position;  // world space
    Vec3 normal;    // world space: the normal matrix applied, not normalised (the shader does that)
    Vec2 uv;        // texture repeats applied
    Vec4 color;     // linear
    Vec4 surface;   // metallic, roughness, clear coat, 1 when the surface takes shadows
    Vec3 emission;  // linear, intensity applied
};

struct BatchMember {
    std::uint32_t firstIndex = 0, indexCount = 0;
    std::uint32_t firstVertex = 0, vertexCount = 0;
    Vec3 center{0.f};  // bounding sphere in world space, for culling
    float radius = 0.f;
    Vec3 boundsMin{0.f}, boundsMax{0.f};  // world-space box
    bool castsShadows = false;
    bool receivesShadows = false;
    bool closed = false;  // a solid: from outside only the faces turned toward a viewer show
};

struct MeshBatch {
    std::string texture;  // Material::texture
    Vec4 checkerColor{0.f};
    int layer = 0;
    std::vector<BatchVertex> vertices;
    std::vector<std::uint32_t> indices;
    // One plane per triangle (outward unit normal, distance from the origin), so that the
    // renderer can leave out the triangles a viewer sees from behind before the driver
    // spends any time on them.
    std::vector<Vec4> planes;
    std::vector<BatchMember> members;  // shadow casters first
    std::uint32_t casterMembers = 0;
    Vec3 center{0.f};  // a sphere around every member
    float radius = 0.f;
    std::uint64_t version = 0;  // changes whenever vertices or indices do
    // The vertices that changed in the last step of version, when only some did (a member
    // moved in place); the whole batch otherwise.
    std::uint32_t changedFirst = 0, changedEnd = 0;
    bool partial = false;

    bool empty() const { return members.empty(); }
    // The material the texture comes from (its path, or the checker colour).
    Material TextureMaterial() const;
};

class MeshBatcher {
public:
    static constexpr int kStillFrames = 30;  // unchanged this long: merged into a static batch
    static constexpr float kCellSize = 40.f;  // metres; static batches cover one such square of ground

    MeshBatcher();
    ~MeshBatcher();
    MeshBatcher(const MeshBatcher&) = delete;
    MeshBatcher& operator=(const MeshBatcher&) = delete;

    // Once a frame, with every enabled mesh renderer (RenderWorld::meshRenderers()).
    void Update(const std::vector<MeshRenderer*>& renderers);
    // Forgets everything (the next Update starts from scratch).
    void Clear();

    // Some batches may be empty; skip those.
    const std::vector<MeshBatch>& staticBatches() const { return static_; }
    const std::vector<MeshBatch>& dynamicBatches() const { return dynamic_; }
    const std::vector<MeshBatch>& transparentBatches() const { return transparent_; }
    int staticMeshes() const { return staticMeshes_; }
    int staticRebuilds() const { return staticRebuilds_; }  // static batches rebuilt by the last Update
    // Meshes whose vertices the last Update transformed (static rebuilds included).
    int meshesTransformed() const { return transformed_; }

private:
    struct Record;
    struct StaticKey;
    struct CachedMesh;
    const CachedMesh& MeshFor(const MeshShape& shape);
    int StaticBatchFor(const Record& record);
    void Leave(Record& record);
    void Rebuild(MeshBatch& batch, const std::vector<std::uint32_t>& slots);
    void Append(MeshBatch& batch, Record& record);
    // poseOnly: the record only moved since these vertices were written for it.
    void Write(MeshBatch& batch, std::uint32_t firstVertex, std::uint32_t firstIndex, Record& record,
               bool poseOnly);
    size_t GroupFor(std::vector<MeshBatch>& groups, size_t& used, const Record& record);
    void BuildGroups(std::vector<MeshBatch>& groups, std::vector<std::vector<std::uint32_t>>& slots, size_t used);
    void FreeSlot(std::uint32_t slot);

    std::vector<std::pair<MeshShape, std::unique_ptr<CachedMesh>>> meshes_;
    std::vector<Record> records_;
    std::vector<std::uint32_t> freeSlots_;
    std::unordered_map<const MeshRenderer*, std::uint32_t> slotOf_;
    std::vector<std::uint32_t> live_;  // this frame's renderers, in world order

    std::vector<MeshBatch> static_;
    std::vector<StaticKey> staticKeys_;
    std::vector<std::vector<std::uint32_t>> staticSlots_;  // members of each static batch
    std::vector<bool> staticDirty_;

    std::vector<MeshBatch> dynamic_, transparent_;
    // Members of each dynamic and see-through batch, as built last; and this frame's.
    std::vector<std::vector<std::uint32_t>> dynamicSlots_, transparentSlots_, nextSlots_;
    int transformed_ = 0;
    std::uint64_t frame_ = 0;
    int staticMeshes_ = 0;
    int staticRebuilds_ = 0;
};

}  // namespace rl
