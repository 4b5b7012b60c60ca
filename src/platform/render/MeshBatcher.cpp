/*
 * Keeps a copy of each mesh renderer's last seen state in a numbered slot and sorts the slots into
 * static, dynamic and see-through batches. Update compares every renderer with its copy, drops the
 * ones that are gone, rebuilds the static batches marked dirty, and then groups the remaining
 * slots and brings their batches up to date. Batches refer to members by slot number, so a record
 * must keep its place while it is in use. The frame counter ties the steps together: a record
 * stamped or marked changed with the current number was seen or altered in this Update.
 */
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
    // The frame that last listed this renderer; an older number after the main loop of Update
    // means it is gone.
    std::uint64_t stamp = 0;
    // What was drawn last: the batches are built from these copies, never from the
    // component (which may be gone by the time its batch is rebuilt).
    Mat4 model{1.f};
    MeshShape shape;
    Material material;
    bool castShadows = false, receiveShadows = false;
    int layer = 0;
    // Points into meshes_, where each entry is held by its own unique_ptr, so the address survives
    // the growth of that vector.
    const CachedMesh* mesh = nullptr;
    // Whether its indices in its batch were last written wound round (a mirrored pose).
    bool writtenMirrored = false;
    std::uint64_t changed = 0;  // the frame its pose, shape or material last changed
    std::uint64_t looksChanged = 0;  // the frame its material, shadow switches or shape last changed
    Vec3 center{0.f};
    float radius = 0.f;
    Vec3 boundsMin{0.f}, boundsMax{0.f};
    int stillFrames = 0;
    // Index into static_, staticKeys_, staticSlots_ and staticDirty_ alike, or -1 while the mesh
    // is in no static batch.
    int staticBatch = -1;

    bool transparent() const { return material.transparent(); }
    // The checker colour matters only for the built-in checker. Two meshes with the same image
    // file share a batch even if their unused checker colours differ.
    bool SameTexture(const std::string& texture, Vec4 checker, int otherLayer) const {
        return layer == otherLayer && material.texture == texture &&
               (texture != Material::kCheckerTexture || material.checkerColor == checker);
    }
};

struct MeshBatcher::CachedMesh {
    MeshData data;
    std::vector<Vec3> normals;  // each triangle's unit normal in mesh space (0 when it has no area)
    std::vector<float> distances;  // and its plane's distance from the mesh's origin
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

// The mesh cache and the frame counter are kept: cached meshes depend on nothing but their shape,
// and new records start with frame numbers of 0, which a counter that only goes up does not meet
// again.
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
    dynamicSlots_.clear();
    transparentSlots_.clear();
    staticMeshes_ = 0;
    staticRebuilds_ = 0;
    transformed_ = 0;
}

const MeshBatcher::CachedMesh& MeshBatcher::MeshFor(const MeshShape& shape) {
    // A linear search by shape. Update comes here only for a new renderer or a changed shape, not
    // for every mesh in every frame.
    for (const auto& [key, cached] : meshes_)
        if (key == shape) return *cached;
    auto cached = std::make_unique<CachedMesh>();
    cached->data = BuildMesh(shape);
    const MeshData& m = cached->data;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.vertices[m.indices[i]].position;
        // The winding gives the direction of the normal. Corners (0,0,2), (1,0,2) and (0,1,2) give
        // the normal (0,0,1) and, by the dot product below, the distance 2.
        const Vec3 n = glm::cross(m.vertices[m.indices[i + 1]].position - a, m.vertices[m.indices[i + 2]].position - a);
        const float length = glm::length(n);
        cached->normals.push_back(length > 0.f ? n / length : Vec3(0.f));
        cached->distances.push_back(glm::dot(cached->normals.back(), a));
    }
    meshes_.emplace_back(shape, std::move(cached));
    return *meshes_.back().second;
}

void MeshBatcher::FreeSlot(std::uint32_t slot) {
    Record& r = records_[slot];
    // The map entry has to go first, since resetting the record wipes the renderer pointer that
    // serves as its key. The record itself stays in the vector for reuse, so other slot numbers
    // remain valid.
    slotOf_.erase(r.renderer);
    r = Record{};
    freeSlots_.push_back(slot);
}

void MeshBatcher::Leave(Record& record) {
    if (record.staticBatch < 0) return;
    const auto batch = size_t(record.staticBatch);
    // The slot number is worked out from the address, so the record passed in must be an element
    // of records_ and not a copy.
    const auto slot = std::uint32_t(&record - records_.data());
    std::erase(staticSlots_[batch], slot);
    staticDirty_[batch] = true;
    record.staticBatch = -1;
    --staticMeshes_;
}

int MeshBatcher::StaticBatchFor(const Record& r) {
    // Rounding down keeps cells the same size on both sides of zero: x = -5 falls in cell -1 and x
    // = 5 in cell 0, where a plain cast would put both in 0. The centre alone decides, so a large
    // mesh may reach beyond its cell.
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
    // The four static vectors grow together here and keep one entry per batch. A batch that loses
    // its last member keeps its key and index, and is found again by the next mesh that fits.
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

namespace {

// Whether a linear map is a rotation (or a mirror) times one scale; that scale then.
bool UniformScale(const glm::mat3& m, float& scale) {
    const float x = glm::length(m[0]), y = glm::length(m[1]), z = glm::length(m[2]);
    const float tolerance = 1e-4f * std::max({x, y, z});
    if (std::abs(x - y) > tolerance || std::abs(x - z) > tolerance) return false;
    // Dot products of two columns grow with the square of the scale, so their tolerance is
    // multiplied by the length once more.
    const float square = tolerance * std::max({x, y, z});
    if (std::abs(glm::dot(m[0], m[1])) > square || std::abs(glm::dot(m[0], m[2])) > square ||
        std::abs(glm::dot(m[1], m[2])) > square)
        return false;
    scale = x;
    // A scale of zero is refused, which lets Write divide by the scale.
    return x > 0.f;
}

// Grows a batch's bounding sphere just enough to take a member in.
void TakeIn(MeshBatch& batch, Vec3 center, float radius) {
    // An empty member list means this is the first sphere. Append therefore calls this before it
    // adds its member; calling it afterwards would grow the sphere from a stale centre.
    if (batch.members.empty()) {
        batch.center = center;
        batch.radius = radius;
        return;
    }
    const Vec3 d = center - batch.center;
    const float distance = glm::length(d);
    if (distance + radius <= batch.radius) return;
    if (distance + batch.radius <= radius) {
        batch.center = center;
        batch.radius = radius;
        return;
    }
    // The new sphere spans both old ones from end to end. Two spheres of radius 1 whose centres
    // are 4 apart give (1 + 4 + 1) / 2 = 3, and the centre moves 2 toward the newcomer.
    const float grown = (batch.radius + distance + radius) * 0.5f;
    if (distance > 0.f) batch.center += d * ((grown - batch.radius) / distance);
    batch.radius = grown;
}

}  // namespace

// Fills one member's stretch of vertices, indices and planes, which must already have its full
// size. It serves both fresh members from Append and members rewritten in place by BuildGroups,
// and counts each call as one transformed mesh.
void MeshBatcher::Write(MeshBatch& batch, std::uint32_t firstVertex, std::uint32_t firstIndex, Record& r,
                        bool poseOnly) {
    ++transformed_;
    const MeshData& mesh = r.mesh->data;
    const Mat4& m = r.model;
    const glm::mat3 linear(m);
    // The inverse transpose keeps normals square to their surface under uneven scale: stretching x
    // by 2 turns the normal (1,1,0) into (0.5,1,0).
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    // A mirrored transform turns the winding round; turning it back keeps one front-face rule.
    const bool mirrored = glm::determinant(linear) < 0.f;
    const Vec3 column0(m[0]), column1(m[1]), column2(m[2]), offset(m[3]);

    BatchVertex* out = batch.vertices.data() + firstVertex;
    if (poseOnly) {
        // Moved with the same looks: the colours and texture places written before still hold.
        for (const MeshVertex& v : mesh.vertices) {
            out->position = column0 * v.position.x + column1 * v.position.y + column2 * v.position.z + offset;
            out->normal = normalMatrix * v.normal;
            ++out;
        }
    } else {
        const Material& mat = r.material;
        const Vec4 color = SrgbToLinear(mat.color);
        // The shadow switch travels in the vertices, which is why Update counts a change of it as
        // a change of looks and not of pose alone.
        const Vec4 surface(std::clamp(mat.metallic, 0.f, 1.f), std::clamp(mat.roughness, 0.f, 1.f),
                           std::clamp(mat.clearCoat, 0.f, 1.f), r.receiveShadows ? 1.f : 0.f);
        const Vec3 emission = SrgbToLinear(mat.emissionColor) * std::max(mat.emissionIntensity, 0.f);
        const Vec2 uvScale = mat.textureScale;
        for (const MeshVertex& v : mesh.vertices) {
            out->position = column0 * v.position.x + column1 * v.position.y + column2 * v.position.z + offset;
            out->normal = normalMatrix * v.normal;
            out->uv = v.uv * uvScale;
            out->color = color;
            out->surface = surface;
            out->emission = emission;
            ++out;
        }
    }
    // Rotated and evenly scaled (nearly every mesh), a triangle's unit normal is its mesh-space
    // one turned; otherwise it is worked out again from the placed corners.
    float scale = 1.f;
    const bool uniform = UniformScale(linear, scale);
    const BatchVertex* placed = batch.vertices.data();
    std::uint32_t* indices = batch.indices.data() + firstIndex;
    // One plane stands for three indices, so firstIndex must be a multiple of 3. Append sees to
    // that by cutting every mesh to whole triangles.
    Vec4* planes = batch.planes.data() + firstIndex / 3;
    // Moved in place with the same winding, its indices are those written before.
    if (!poseOnly || mirrored != r.writtenMirrored) {
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            // Mesh indices count from the mesh's own first vertex; adding firstVertex makes them
            // count from the start of the batch.
            const std::uint32_t a = firstVertex + mesh.indices[i];
            std::uint32_t b = firstVertex + mesh.indices[i + 1], c = firstVertex + mesh.indices[i + 2];
            if (mirrored) std::swap(b, c);
            indices[i] = a;
            indices[i + 1] = b;
            indices[i + 2] = c;
        }
        r.writtenMirrored = mirrored;
    }
    const size_t triangles = mesh.indices.size() / 3;
    if (uniform) {
        // The mesh-space planes turned, scaled and moved: the distance grows with the scale
        // and shifts by the offset along the normal, so no placed corner need be read.
        const glm::mat3 turn = linear * (1.f / scale);
        const Vec3* normals = r.mesh->normals.data();
        const float* distances = r.mesh->distances.data();
        for (size_t t = 0; t < triangles; ++t) {
            const Vec3 unit = turn * normals[t];
            // For example, a plane facing up at distance 2, scaled by 3 and raised by 5, ends at 3
            // * 2 + 5 = 11.
            planes[t] = Vec4(unit, scale * distances[t] + glm::dot(unit, offset));
        }
        return;
    }
    for (size_t t = 0; t < triangles; ++t) {
        // The corners are read through the batch's indices, already turned back for a mirrored
        // pose, so these normals agree with the winding that is drawn.
        const Vec3 pa = placed[indices[t * 3]].position;
        const Vec3 n = glm::cross(placed[indices[t * 3 + 1]].position - pa, placed[indices[t * 3 + 2]].position - pa);
        const float length = glm::length(n);
        const Vec3 unit = length > 0.f ? n / length : Vec3(0.f);
        planes[t] = Vec4(unit, glm::dot(unit, pa));
    }
}

void MeshBatcher::Append(MeshBatch& batch, Record& r) {
    const MeshData& mesh = r.mesh->data;
    // Both starts are taken before the buffers grow, as they mark where the new member begins.
    const auto firstVertex = std::uint32_t(batch.vertices.size());
    const auto firstIndex = std::uint32_t(batch.indices.size());
    batch.vertices.resize(batch.vertices.size() + mesh.vertices.size());
    batch.indices.resize(batch.indices.size() + mesh.indices.size() / 3 * 3);
    batch.planes.resize(batch.indices.size() / 3);
    Write(batch, firstVertex, firstIndex, r, false);

    BatchMember member;
    member.firstIndex = firstIndex;
    member.indexCount = std::uint32_t(mesh.indices.size() / 3 * 3);
    member.firstVertex = firstVertex;
    member.vertexCount = std::uint32_t(mesh.vertices.size());
    member.center = r.center;
    member.radius = r.radius;
    member.boundsMin = r.boundsMin;
    member.boundsMax = r.boundsMax;
    // See-through meshes count as casting nothing, whatever their switch says. Rebuild and
    // BuildGroups use the same test, and the three must agree for casterMembers and the order of
    // members to hold.
    member.castsShadows = r.castShadows && !r.transparent();
    member.receivesShadows = r.receiveShadows;
    member.closed = r.shape.kind != MeshKind::Plane;
    TakeIn(batch, r.center, r.radius);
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
    // Two passes over the slots: casters first, then the rest, so the first casterMembers members
    // are exactly the casters.
    for (int casters = 1; casters >= 0; --casters)
        for (std::uint32_t slot : slots) {
            Record& r = records_[slot];
            if ((r.castShadows && !r.transparent()) == (casters == 1)) Append(batch, r);
        }
    batch.partial = false;
    batch.changedFirst = 0;
    batch.changedEnd = std::uint32_t(batch.vertices.size());
    ++batch.version;
}

size_t MeshBatcher::GroupFor(std::vector<MeshBatch>& groups, size_t& used, const Record& r) {
    // Only the first used groups belong to this frame. Those after them are left from earlier
    // frames, and the next one is relabelled for a new texture or layer, keeping its buffers until
    // BuildGroups compares the members.
    for (size_t i = 0; i < used; ++i)
        if (r.SameTexture(groups[i].texture, groups[i].checkerColor, groups[i].layer)) return i;
    if (used == groups.size()) groups.emplace_back();
    MeshBatch& g = groups[used];
    g.texture = r.material.texture;
    g.checkerColor = r.material.checkerColor;
    g.layer = r.layer;
    return used++;
}

// Brings each dynamic (or see-through) batch up to this frame's members (nextSlots_). A batch
// with the same members as last frame, in the same order and with the same meshes, keeps its
// buffers: only the members that moved or changed are written again, in place. Any other is
// built afresh.
void MeshBatcher::BuildGroups(std::vector<MeshBatch>& groups, std::vector<std::vector<std::uint32_t>>& slots,
                              size_t used) {
    if (slots.size() < groups.size()) slots.resize(groups.size());
    // Goes through the groups beyond used as well: they get an empty list, so a group that nobody
    // needs this frame is emptied instead of keeping last frame's meshes.
    for (size_t i = 0; i < groups.size(); ++i) {
        MeshBatch& g = groups[i];
        const std::vector<std::uint32_t> none;
        const std::vector<std::uint32_t>& next = i < used ? nextSlots_[i] : none;
        std::vector<std::uint32_t>& last = slots[i];
        bool same = next == last && g.members.size() == next.size();
        for (size_t m = 0; same && m < next.size(); ++m) {
            const Record& r = records_[next[m]];
            const BatchMember& member = g.members[m];
            // Writing in place needs stretches of unchanged size. A shape that changed but kept
            // both counts may still be written in place, since its new looks make Write redo
            // everything.
            same = member.vertexCount == r.mesh->data.vertices.size() &&
                   member.indexCount == r.mesh->data.indices.size() / 3 * 3 &&
                   member.castsShadows == (r.castShadows && !r.transparent());
        }
        if (same) {
            if (next.empty()) continue;
            std::uint32_t first = ~0u, end = 0;
            for (size_t m = 0; m < next.size(); ++m) {
                Record& r = records_[next[m]];
                if (r.changed != frame_) continue;
                BatchMember& member = g.members[m];
                const std::uint32_t firstVertex = member.firstVertex;
                Write(g, firstVertex, member.firstIndex, r, r.looksChanged != frame_);
                member.center = r.center;
                member.radius = r.radius;
                member.boundsMin = r.boundsMin;
                member.boundsMax = r.boundsMax;
                member.receivesShadows = r.receiveShadows;
                member.closed = r.shape.kind != MeshKind::Plane;
                // The changed vertices are reported as one span. If members at 0 to 24 and 48 to
                // 72 moved, the span is 0 to 72 and takes in the unmoved ones between.
                first = std::min(first, firstVertex);
                end = std::max(end, firstVertex + std::uint32_t(r.mesh->data.vertices.size()));
            }
            if (end == 0) continue;  // nothing moved
            // The sphere is made anew from all members, because growing the old one could not
            // shrink it when a member comes back. The first is set by hand, as TakeIn starts
            // afresh only on an empty batch.
            g.radius = 0.f;
            for (size_t m = 0; m < g.members.size(); ++m) {
                if (m == 0) {
                    g.center = g.members[m].center;
                    g.radius = g.members[m].radius;
                } else {
                    TakeIn(g, g.members[m].center, g.members[m].radius);
                }
            }
            g.partial = true;
            g.changedFirst = first;
            g.changedEnd = end;
            ++g.version;
            continue;
        }
        last = next;
        g.vertices.clear();
        g.indices.clear();
        g.planes.clear();
        g.members.clear();
        g.casterMembers = 0;
        g.radius = 0.f;
        // The slots are appended in the order given; Update has already put the casters first.
        for (std::uint32_t slot : next) Append(g, records_[slot]);
        g.partial = false;
        g.changedFirst = 0;
        g.changedEnd = std::uint32_t(g.vertices.size());
        ++g.version;
    }
}

namespace {

void WorldBounds(const MeshData& mesh, const Mat4& m, Vec3& center, float& radius, Vec3& boxMin, Vec3& boxMax) {
    const Vec3 localCenter = (mesh.boundsMin + mesh.boundsMax) * 0.5f;
    const Vec3 half = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
    center = Vec3(m * Vec4(localCenter, 1.f));
    const float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
    radius = glm::length(half) * scale;
    Vec3 extent(0.f);
    // Each axis adds its full reach in x, y and z. A cube of half size 1 turned 45 degrees about y
    // reaches 0.707 + 0.707 = 1.414 along x and z.
    for (int axis = 0; axis < 3; ++axis) extent += glm::abs(Vec3(m[axis])) * half[axis];
    boxMin = center - extent;
    boxMax = center + extent;
}

}  // namespace

void MeshBatcher::Update(const std::vector<MeshRenderer*>& renderers) {
    // Raised before anything is compared, so that the 0 in a fresh record cannot pass for the
    // current frame.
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
        // Taken only after a possible emplace_back, which may move all records and leave an
        // earlier reference dangling.
        Record& r = records_[slot];
        live_.push_back(slot);
        r.stamp = frame_;

        const Mat4 model = renderer->localToWorld();
        const MeshShape shape = renderer->shape();
        const int layer = renderer->gameObject().layer();
        // The comparison is exact, so even a tiny drift in the pose counts as a change and
        // restarts the wait for a static batch.
        const bool same = r.used && model == r.model && shape == r.shape && layer == r.layer &&
                          renderer->castShadows == r.castShadows && renderer->receiveShadows == r.receiveShadows &&
                          renderer->material == r.material;
        if (same) {
            if (r.staticBatch < 0) ++r.stillFrames;
        } else {
            // A changed member leaves its static batch at once and is drawn from a dynamic or
            // see-through batch in this same Update.
            Leave(r);
            if (!r.used || !(shape == r.shape) || layer != r.layer || renderer->receiveShadows != r.receiveShadows ||
                renderer->castShadows != r.castShadows || !(renderer->material == r.material))
                r.looksChanged = frame_;
            // Must come before WorldBounds, which reads the mesh's local box.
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
            r.changed = frame_;
            WorldBounds(r.mesh->data, model, r.center, r.radius, r.boundsMin, r.boundsMax);
        }
        // A mesh first seen in frame 1 and unchanged since reaches a count of 30 in frame 31 and
        // is merged then. See-through meshes go on counting but stay out, and may be merged as
        // soon as they turn opaque.
        if (r.staticBatch < 0 && !r.transparent() && r.stillFrames >= kStillFrames) {
            r.staticBatch = StaticBatchFor(r);
            staticSlots_[size_t(r.staticBatch)].push_back(slot);
            staticDirty_[size_t(r.staticBatch)] = true;
            ++staticMeshes_;
        }
    }
    // Renderers that were disabled or destroyed since the last frame.
    if (live_.size() != slotOf_.size()) {
        // The map holds this frame's renderers and any that have vanished, so unequal sizes mean
        // there is something to remove. This relies on each renderer being listed once.
        for (std::uint32_t slot = 0; slot < records_.size(); ++slot) {
            Record& r = records_[slot];
            if (!r.used || r.stamp == frame_) continue;
            // Leaving comes first: FreeSlot wipes the batch index, and the static batch would go
            // on listing a slot that a different renderer may take over.
            Leave(r);
            FreeSlot(slot);
        }
    }

    staticRebuilds_ = 0;
    transformed_ = 0;
    // Runs after all joining and leaving, so a batch is rebuilt once per Update however many of
    // its members changed.
    for (size_t i = 0; i < static_.size(); ++i) {
        if (!staticDirty_[i]) continue;
        Rebuild(static_[i], staticSlots_[i]);
        staticDirty_[i] = false;
        ++staticRebuilds_;
    }

    // This frame's members of each dynamic and see-through batch; casters first in every
    // batch, so that the shadow pass draws one run of them.
    for (auto& slots : nextSlots_) slots.clear();
    size_t dynamicUsed = 0, transparentUsed = 0;
    auto member = [&](size_t group, std::uint32_t slot) {
        // The list may stay longer than this frame's group count; BuildGroups looks only at the
        // entries below used.
        if (nextSlots_.size() <= group) nextSlots_.resize(group + 1);
        nextSlots_[group].push_back(slot);
    };
    for (int casters = 1; casters >= 0; --casters)
        for (std::uint32_t slot : live_) {
            const Record& r = records_[slot];
            if (r.staticBatch >= 0 || r.transparent() || r.castShadows != (casters == 1)) continue;
            member(GroupFor(dynamic_, dynamicUsed, r), slot);
        }
    // Has to finish before nextSlots_ is emptied and filled again for the see-through groups,
    // which share it.
    BuildGroups(dynamic_, dynamicSlots_, dynamicUsed);
    for (auto& slots : nextSlots_) slots.clear();
    for (std::uint32_t slot : live_) {
        const Record& r = records_[slot];
        // One pass is enough here, as no see-through member counts as a caster.
        if (r.staticBatch < 0 && r.transparent()) member(GroupFor(transparent_, transparentUsed, r), slot);
    }
    BuildGroups(transparent_, transparentSlots_, transparentUsed);
}

}  // namespace rl
