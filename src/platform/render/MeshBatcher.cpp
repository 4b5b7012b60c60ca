#include "platform/render/MeshBatcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"

namespace rl {

struct MeshBatcher::Record {
    const MeshRenderer* renderer = nullptr;
    bool used = false;
    std::uint64_t stamp = 0;
    // What was drawn last: the batches are built from these copies, never from the
    // component (which may be gone by the time its batch is rebuilt).
    Mat4 model{1.f};
    MeshShape shape;
    Material material;
    bool castShadows = false, receiveShadows = false;
    int layer = 0;
    const MeshData* mesh = nullptr;
    Vec3 center{0.f};
    float radius = 0.f;
    Vec3 boundsMin{0.f}, boundsMax{0.f};
    int stillFrames = 0;
    int staticBatch = -1;

    bool transparent() const { return material.transparent(); }
    bool SameTexture(const std::string& texture, Vec4 checker, int otherLayer) const {
        return layer == otherLayer && material.texture == texture &&
               (texture != Material::kCheckerTexture || material.checkerColor == checker);
    }
};

struct MeshBatcher::StaticKey {
    int cellX = 0, cellZ = 0, layer = 0;
    std::string texture;
    Vec4 checkerColor{0.f};
};

Material MeshBatch::TextureMaterial() const {
    Material m;
    m.texture = texture;
    m.checkerColor = checkerColor;
    return m;
}

MeshBatcher::MeshBatcher() = default;
MeshBatcher::~MeshBatcher() = default;

void MeshBatcher::Clear() {
    records_.clear();
    freeSlots_.clear();
    slotOf_.clear();
    live_.clear();
    static_.clear();
    staticKeys_.clear();
    staticSlots_.clear();
    staticDirty_.clear();
    dynamic_.clear();
    transparent_.clear();
    staticMeshes_ = 0;
    staticRebuilds_ = 0;
}

const MeshData& MeshBatcher::MeshFor(const MeshShape& shape) {
    for (const auto& [key, data] : meshes_)
        if (key == shape) return *data;
    meshes_.emplace_back(shape, std::make_unique<MeshData>(BuildMesh(shape)));
    return *meshes_.back().second;
}

void MeshBatcher::FreeSlot(std::uint32_t slot) {
    Record& r = records_[slot];
    slotOf_.erase(r.renderer);
    r = Record{};
    freeSlots_.push_back(slot);
}

void MeshBatcher::Leave(Record& record) {
    if (record.staticBatch < 0) return;
    const auto batch = size_t(record.staticBatch);
    const auto slot = std::uint32_t(&record - records_.data());
    std::erase(staticSlots_[batch], slot);
    staticDirty_[batch] = true;
    record.staticBatch = -1;
    --staticMeshes_;
}

int MeshBatcher::StaticBatchFor(const Record& r) {
    const int cx = int(std::floor(r.center.x / kCellSize)), cz = int(std::floor(r.center.z / kCellSize));
    for (size_t i = 0; i < staticKeys_.size(); ++i) {
        const StaticKey& k = staticKeys_[i];
        if (k.cellX == cx && k.cellZ == cz && r.SameTexture(k.texture, k.checkerColor, k.layer)) return int(i);
    }
    StaticKey key;
    key.cellX = cx;
    key.cellZ = cz;
    key.layer = r.layer;
    key.texture = r.material.texture;
    key.checkerColor = r.material.checkerColor;
    staticKeys_.push_back(key);
    MeshBatch batch;
    batch.texture = key.texture;
    batch.checkerColor = key.checkerColor;
    batch.layer = key.layer;
    static_.push_back(std::move(batch));
    staticSlots_.emplace_back();
    staticDirty_.push_back(true);
    return int(static_.size() - 1);
}

void MeshBatcher::Append(MeshBatch& batch, const Record& r) {
    const MeshData& mesh = *r.mesh;
    const Mat4& m = r.model;
    const glm::mat3 linear(m);
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    // A mirrored transform turns the winding round; turning it back keeps one front-face rule.
    const bool mirrored = glm::determinant(linear) < 0.f;
    const Material& mat = r.material;
    const Vec4 color = SrgbToLinear(mat.color);
    const Vec4 surface(std::clamp(mat.metallic, 0.f, 1.f), std::clamp(mat.roughness, 0.f, 1.f),
                       std::clamp(mat.clearCoat, 0.f, 1.f), r.receiveShadows ? 1.f : 0.f);
    const Vec3 emission = SrgbToLinear(mat.emissionColor) * std::max(mat.emissionIntensity, 0.f);
    const Vec2 uvScale = mat.textureScale;

    const auto base = std::uint32_t(batch.vertices.size());
    for (const MeshVertex& v : mesh.vertices) {
        BatchVertex& out = batch.vertices.emplace_back();
        out.position = Vec3(m * Vec4(v.position, 1.f));
        out.normal = normalMatrix * v.normal;
        out.uv = v.uv * uvScale;
        out.color = color;
        out.surface = surface;
        out.emission = emission;
    }
    BatchMember member;
    member.firstIndex = std::uint32_t(batch.indices.size());
    member.indexCount = std::uint32_t(mesh.indices.size());
    member.center = r.center;
    member.radius = r.radius;
    member.boundsMin = r.boundsMin;
    member.boundsMax = r.boundsMax;
    member.castsShadows = r.castShadows && !r.transparent();
    member.receivesShadows = r.receiveShadows;
    member.closed = r.shape.kind != MeshKind::Plane;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t a = base + mesh.indices[i];
        std::uint32_t b = base + mesh.indices[i + 1], c = base + mesh.indices[i + 2];
        if (mirrored) std::swap(b, c);
        batch.indices.insert(batch.indices.end(), {a, b, c});
        const Vec3 pa = batch.vertices[a].position;
        const Vec3 n = glm::cross(batch.vertices[b].position - pa, batch.vertices[c].position - pa);
        const float length = glm::length(n);
        const Vec3 unit = length > 0.f ? n / length : Vec3(0.f);
        batch.planes.emplace_back(unit, glm::dot(unit, pa));
    }
    if (batch.members.empty()) {
        batch.center = r.center;
        batch.radius = r.radius;
    } else {
        // Grow the bounding sphere just enough to take the member in.
        const Vec3 d = r.center - batch.center;
        const float distance = glm::length(d);
        if (distance + r.radius > batch.radius) {
            if (distance + batch.radius <= r.radius) {
                batch.center = r.center;
                batch.radius = r.radius;
            } else {
                const float radius = (batch.radius + distance + r.radius) * 0.5f;
                if (distance > 0.f) batch.center += d * ((radius - batch.radius) / distance);
                batch.radius = radius;
            }
        }
    }
    if (member.castsShadows) ++batch.casterMembers;
    batch.members.push_back(member);
}

void MeshBatcher::Rebuild(MeshBatch& batch, const std::vector<std::uint32_t>& slots) {
    batch.vertices.clear();
    batch.indices.clear();
    batch.planes.clear();
    batch.members.clear();
    batch.casterMembers = 0;
    batch.radius = 0.f;
    for (int casters = 1; casters >= 0; --casters)
        for (std::uint32_t slot : slots) {
            const Record& r = records_[slot];
            if ((r.castShadows && !r.transparent()) == (casters == 1)) Append(batch, r);
        }
    ++batch.version;
}

MeshBatch& MeshBatcher::GroupFor(std::vector<MeshBatch>& groups, size_t& used, const Record& r) {
    for (size_t i = 0; i < used; ++i)
        if (r.SameTexture(groups[i].texture, groups[i].checkerColor, groups[i].layer)) return groups[i];
    if (used == groups.size()) groups.emplace_back();
    MeshBatch& g = groups[used++];
    g.texture = r.material.texture;
    g.checkerColor = r.material.checkerColor;
    g.layer = r.layer;
    return g;
}

namespace {

void WorldBounds(const MeshData& mesh, const Mat4& m, Vec3& center, float& radius, Vec3& boxMin, Vec3& boxMax) {
    const Vec3 localCenter = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
    const Vec3 half = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
    center = Vec3(m * Vec4(localCenter, 1.f));
    const float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
    radius = glm::length(half) * scale;
    Vec3 extent(0.f);
    for (int axis = 0; axis < 3; ++axis) extent += glm::abs(Vec3(m[axis])) * half[axis];
    boxMin = center - extent;
    boxMax = center + extent;
}

}  // namespace

void MeshBatcher::Update(const std::vector<MeshRenderer*>& renderers) {
    ++frame_;
    live_.clear();
    for (MeshRenderer* renderer : renderers) {
        auto [it, added] = slotOf_.try_emplace(renderer, 0u);
        if (added) {
            std::uint32_t slot;
            if (!freeSlots_.empty()) {
                slot = freeSlots_.back();
                freeSlots_.pop_back();
            } else {
                slot = std::uint32_t(records_.size());
                records_.emplace_back();
            }
            it->second = slot;
        }
        const std::uint32_t slot = it->second;
        Record& r = records_[slot];
        live_.push_back(slot);
        r.stamp = frame_;

        const Mat4 model = renderer->localToWorld();
        const MeshShape shape = renderer->shape();
        const int layer = renderer->gameObject().layer();
        const bool same = r.used && model == r.model && shape == r.shape && layer == r.layer &&
                          renderer->castShadows == r.castShadows && renderer->receiveShadows == r.receiveShadows &&
                          renderer->material == r.material;
        if (same) {
            if (r.staticBatch < 0) ++r.stillFrames;
        } else {
            Leave(r);
            if (!r.used || !(shape == r.shape)) r.mesh = &MeshFor(shape);
            r.renderer = renderer;
            r.used = true;
            r.model = model;
            r.shape = shape;
            r.layer = layer;
            r.castShadows = renderer->castShadows;
            r.receiveShadows = renderer->receiveShadows;
            r.material = renderer->material;
            r.stillFrames = 0;
            WorldBounds(*r.mesh, model, r.center, r.radius, r.boundsMin, r.boundsMax);
        }
        if (r.staticBatch < 0 && !r.transparent() && r.stillFrames >= kStillFrames) {
            r.staticBatch = StaticBatchFor(r);
            staticSlots_[size_t(r.staticBatch)].push_back(slot);
            staticDirty_[size_t(r.staticBatch)] = true;
            ++staticMeshes_;
        }
    }
    // Renderers that were disabled or destroyed since the last frame.
    if (live_.size() != slotOf_.size()) {
        for (std::uint32_t slot = 0; slot < records_.size(); ++slot) {
            Record& r = records_[slot];
            if (!r.used || r.stamp == frame_) continue;
            Leave(r);
            FreeSlot(slot);
        }
    }

    staticRebuilds_ = 0;
    for (size_t i = 0; i < static_.size(); ++i) {
        if (!staticDirty_[i]) continue;
        Rebuild(static_[i], staticSlots_[i]);
        staticDirty_[i] = false;
        ++staticRebuilds_;
    }

    for (std::vector<MeshBatch>* groups : {&dynamic_, &transparent_})
        for (MeshBatch& g : *groups) {
            if (g.members.empty()) continue;
            g.vertices.clear();
            g.indices.clear();
            g.planes.clear();
            g.members.clear();
            g.casterMembers = 0;
            g.radius = 0.f;
            ++g.version;
        }
    size_t dynamicUsed = 0, transparentUsed = 0;
    // Casters first in every batch, so that the shadow pass draws one run of them.
    for (int casters = 1; casters >= 0; --casters)
        for (std::uint32_t slot : live_) {
            const Record& r = records_[slot];
            if (r.staticBatch >= 0) continue;
            if (r.transparent()) {
                if (casters == 0) Append(GroupFor(transparent_, transparentUsed, r), r);
            } else if (r.castShadows == (casters == 1)) {
                Append(GroupFor(dynamic_, dynamicUsed, r), r);
            }
        }
    for (std::vector<MeshBatch>* groups : {&dynamic_, &transparent_})
        for (MeshBatch& g : *groups)
            if (!g.members.empty()) ++g.version;
}

}  // namespace rl
