// The mesh batcher, headless: which batch each mesh renderer lands in, that still meshes
// join static batches and leave them when they move or go, and that the world-space
// vertices and triangle planes it hands the renderer are where the meshes are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshBatcher.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"

namespace rl {
namespace {

// Puts boxes into a scene, feeds the scene's mesh renderers to a MeshBatcher by hand, and inspects
// the batches that come out. Each Update counts as one frame: a mesh starts in a dynamic batch,
// moves to a static one after enough updates without a change, and comes back when it moves. The
// helpers count members over a list of batches, find the single batch in use and work out where a
// member's vertices lie. Tests that loop over cases build a scene and batcher of their own, so no
// still count or batch carries over from one case to the next.
class MeshBatcherTest : public ::testing::Test {
protected:
    MeshRenderer& Box(Vec3 at, Material material = {}) {
        GameObject& o = scene_.CreateGameObject("Box");
        o.transform().setPosition(at);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.mesh = MeshKind::Box;
        r.material = material;
        return r;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) batcher_.Update(scene_.System<RenderWorld>().meshRenderers());
    }
    // Long enough for anything that stays put to have joined a static batch.
    void Settle() { Step(MeshBatcher::kStillFrames + 1); }

    // Counts members and not batches, because a list may keep batches that have become empty.
    static int Members(const std::vector<MeshBatch>& batches) {
        int n = 0;
        for (const MeshBatch& b : batches) n += int(b.members.size());
        return n;
    }
    // The centre of the box that a member's vertices span.
    static Vec3 MemberCenter(const MeshBatch& b, const BatchMember& m) {
        // Starts inside out so that the first vertex sets both corners. The vertices are already
        // in world space, so the result compares directly with the position given to the object.
        Vec3 lo(1e9f), hi(-1e9f);
        for (std::uint32_t v = m.firstVertex; v < m.firstVertex + m.vertexCount; ++v) {
            lo = glm::min(lo, b.vertices[v].position);
            hi = glm::max(hi, b.vertices[v].position);
        }
        return (lo + hi) * 0.5f;
    }
    // Null means either no batch in use or more than one, so a non-null result also proves that
    // everything shares one batch. The pointer leads into the batcher's own list, so fetch it
    // again after an Update.
    static const MeshBatch* OnlyBatch(const std::vector<MeshBatch>& batches) {
        const MeshBatch* found = nullptr;
        for (const MeshBatch& b : batches) {
            if (b.empty()) continue;
            if (found) return nullptr;
            found = &b;
        }
        return found;
    }

    Scene scene_;
    MeshBatcher batcher_;
};

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(MeshBatcherTest, StillMeshJoinsAStaticBatchAndIsBuiltAgainWhereItMovesTo) {
    MeshRenderer& box = Box(Vec3(1.f, 0.f, 2.f));
    Step();
    EXPECT_EQ(Members(batcher_.dynamicBatches()), 1);
    EXPECT_EQ(batcher_.staticMeshes(), 0);

    Settle();
    EXPECT_EQ(batcher_.staticMeshes(), 1);
    EXPECT_EQ(Members(batcher_.dynamicBatches()), 0);
    const MeshBatch* still = OnlyBatch(batcher_.staticBatches());
    ASSERT_NE(still, nullptr);
    // Checks the vertices themselves, since a mesh could be counted as static and still be built
    // in the wrong place.
    ExpectNear(MemberCenter(*still, still->members[0]), Vec3(1.f, 0.f, 2.f));
    Step();
    EXPECT_EQ(batcher_.staticRebuilds(), 0);  // built once, then left alone

    box.transform().setPosition(Vec3(4.f, 1.f, 2.f));
    // A single Update must both take the mesh out of its static batch and show it in a dynamic one
    // at the new place, or it would be missing or drawn twice for a frame.
    Step();
    EXPECT_EQ(batcher_.staticMeshes(), 0);
    EXPECT_EQ(OnlyBatch(batcher_.staticBatches()), nullptr);
    const MeshBatch* moving = OnlyBatch(batcher_.dynamicBatches());
    ASSERT_NE(moving, nullptr);
    ExpectNear(MemberCenter(*moving, moving->members[0]), Vec3(4.f, 1.f, 2.f));

    // The second time round catches a static batch that reuses the vertices from the old position.
    Settle();
    still = OnlyBatch(batcher_.staticBatches());
    ASSERT_NE(still, nullptr);
    ExpectNear(MemberCenter(*still, still->members[0]), Vec3(4.f, 1.f, 2.f));
}

TEST_F(MeshBatcherTest, MovingMemberIsRewrittenInPlaceAndTheOthersKept) {
    // Created first, so it is expected as members[0] below; the fixed box is members[1].
    MeshRenderer& a = Box(Vec3(0.f));
    Box(Vec3(10.f, 0.f, 0.f));
    Step();
    // Four updates run in all, few enough that the fixed box has not turned static; otherwise the
    // batch would hold one member and the size check would fail.
    for (int frame = 1; frame <= 3; ++frame) {
        const Vec3 at(0.f, 0.f, float(frame));
        a.transform().setPosition(at);
        const MeshBatch* before = OnlyBatch(batcher_.dynamicBatches());
        ASSERT_NE(before, nullptr);
        // Copied before the Step, because Update may change the very batch that the pointer leads
        // to.
        const std::uint64_t version = before->version;
        Step();
        const MeshBatch* b = OnlyBatch(batcher_.dynamicBatches());
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->members.size(), 2u);
        EXPECT_GT(b->version, version);
        ExpectNear(MemberCenter(*b, b->members[0]), at);
        ExpectNear(b->members[0].center, at);  // its culling sphere too
        ExpectNear(MemberCenter(*b, b->members[1]), Vec3(10.f, 0.f, 0.f));
        // Only the moved member's vertices are marked for upload.
        EXPECT_TRUE(b->partial);
        EXPECT_EQ(b->changedFirst, b->members[0].firstVertex);
        // The changed range is half open: changedEnd is one past the member's last vertex.
        EXPECT_EQ(b->changedEnd, b->members[0].firstVertex + b->members[0].vertexCount);
        EXPECT_EQ(batcher_.meshesTransformed(), 1);
        // Its triangle planes moved with it: every corner lies on its triangle's plane.
        for (std::uint32_t i = b->members[0].firstIndex; i < b->members[0].firstIndex + b->members[0].indexCount; ++i) {
            // There is one plane per three indices, with the normal in xyz and the offset in w, so
            // that dot(normal, point) = w. Indices count over the whole batch, so neither i / 3
            // nor the vertex lookup needs a member offset.
            const Vec4 p = b->planes[i / 3];
            EXPECT_NEAR(glm::dot(Vec3(p), b->vertices[b->indices[i]].position), p.w, 1e-4f);
        }
        // The batch's sphere still holds both members.
        for (const BatchMember& m : b->members)
            EXPECT_LE(glm::length(m.center - b->center) + m.radius, b->radius + 1e-3f);
    }
}

// A member rewritten in place keeps the looks written before when it only moves, and takes
// new ones when they change (alone or together with its pose).
TEST_F(MeshBatcherTest, MemberRewrittenInPlaceCarriesItsCurrentLooks) {
    struct Case {
        const char* what;
        bool move;
        float metallic;  // its new metallic value (0.25 unchanged)
        bool receiveShadows;
    };
    // The first case catches looks lost in a move, the second a change missed because the pose
    // stayed the same, and the last two a move that carries old looks along.
    const Case cases[] = {
        {"moved only", true, 0.25f, true},
        {"new metallic in place", false, 0.75f, true},
        {"moved with a new metallic", true, 0.5f, true},
        {"moved and no longer taking shadows", true, 0.25f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        MeshBatcher batcher;
        auto make = [&](Vec3 at) -> MeshRenderer& {
            GameObject& o = scene.CreateGameObject("Box");
            o.transform().setPosition(at);
            MeshRenderer& r = o.AddComponent<MeshRenderer>();
            r.mesh = MeshKind::Box;
            r.material.metallic = 0.25f;
            // Makes u run to 2 and v to 3. A rewrite that scaled the written uvs a second time
            // would reach 4 and 9 and break the bounds below.
            r.material.textureScale = Vec2(2.f, 3.f);
            return r;
        };
        MeshRenderer& a = make(Vec3(0.f));
        make(Vec3(10.f, 0.f, 0.f));
        const auto step = [&] { batcher.Update(scene.System<RenderWorld>().meshRenderers()); };
        step();
        // The first step builds the batch and this one runs with nothing changed, so the third has
        // an existing batch to rewrite.
        step();
        if (c.move) a.transform().setPosition(Vec3(0.f, 2.f, 0.f));
        // For the cases with 0.25 this writes the value already there, which must not count as a
        // new look.
        a.material.metallic = c.metallic;
        a.receiveShadows = c.receiveShadows;
        step();
        const MeshBatch* b = OnlyBatch(batcher.dynamicBatches());
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->members.size(), 2u);
        EXPECT_TRUE(b->partial);  // rewritten in place, not built afresh
        const BatchMember& m = b->members[0];
        ExpectNear(MemberCenter(*b, m), c.move ? Vec3(0.f, 2.f, 0.f) : Vec3(0.f));
        for (std::uint32_t v = m.firstVertex; v < m.firstVertex + m.vertexCount; ++v) {
            // Looks are stored per vertex: metallic in surface.x and shadow receiving, as 1 or 0,
            // in surface.w. Every vertex is checked so that a partly rewritten member fails.
            EXPECT_FLOAT_EQ(b->vertices[v].surface.x, c.metallic);
            EXPECT_FLOAT_EQ(b->vertices[v].surface.w, c.receiveShadows ? 1.f : 0.f);
            // These upper bounds would also hold if all uvs were zero, which is why the largest u
            // is checked afterwards.
            EXPECT_LE(b->vertices[v].uv.x, 2.f + 1e-5f);
            EXPECT_LE(b->vertices[v].uv.y, 3.f + 1e-5f);
        }
        // Some corner reaches the far end of the repeated texture.
        float uMax = 0.f;
        for (std::uint32_t v = m.firstVertex; v < m.firstVertex + m.vertexCount; ++v)
            uMax = std::max(uMax, b->vertices[v].uv.x);
        EXPECT_NEAR(uMax, 2.f, 1e-5f);
    }
}

TEST_F(MeshBatcherTest, RendererThatGoesLeavesItsBatch) {
    enum class Way { Disable, Deactivate, Destroy };
    // Two kinds of batch times three ways to go makes six runs; the trace shows the way by its
    // number in the enum, from 0 for Disable to 2 for Destroy.
    for (const bool settled : {false, true})
        for (const Way way : {Way::Disable, Way::Deactivate, Way::Destroy}) {
            SCOPED_TRACE(std::string(settled ? "static, " : "dynamic, ") + std::to_string(int(way)));
            Scene scene;
            MeshBatcher batcher;
            auto box = [&](Vec3 at) -> MeshRenderer& {
                GameObject& o = scene.CreateGameObject("Box");
                o.transform().setPosition(at);
                return o.AddComponent<MeshRenderer>();
            };
            // Added ahead of the box that stays, so the survivor's vertices have to be found
            // correctly once those before them are gone.
            MeshRenderer& gone = box(Vec3(0.f));
            box(Vec3(3.f, 0.f, 0.f));
            auto step = [&](int n) {
                for (int i = 0; i < n; ++i) batcher.Update(scene.System<RenderWorld>().meshRenderers());
            };
            step(settled ? MeshBatcher::kStillFrames + 1 : 1);
            ASSERT_EQ(Members(settled ? batcher.staticBatches() : batcher.dynamicBatches()), 2);
            switch (way) {
                case Way::Disable: gone.setEnabled(false); break;
                case Way::Deactivate: gone.gameObject().SetActive(false); break;
                case Way::Destroy:
                    Destroy(gone.gameObject());
                    // The scene is not ticked here, so the flush is called by hand. The reference
                    // to the renderer must not be used after it.
                    scene.FlushDestroyed();
                    break;
            }
            step(1);
            // Both lists are added up because the survivor may be in either one after this update;
            // what matters is that it appears exactly once.
            EXPECT_EQ(Members(batcher.staticBatches()) + Members(batcher.dynamicBatches()), 1);
            for (const auto* batches : {&batcher.staticBatches(), &batcher.dynamicBatches()})
                for (const MeshBatch& b : *batches) {
                    if (b.empty()) continue;
                    // The batch must hold the survivor's vertices and nothing left over from the
                    // renderer that went.
                    EXPECT_EQ(b.vertices.size(), b.members[0].vertexCount);
                    ExpectNear(MemberCenter(b, b.members[0]), Vec3(3.f, 0.f, 0.f));
                }
        }
}

TEST_F(MeshBatcherTest, TexturesLayersAndSeeThroughSplitBatches) {
    struct Case {
        const char* name;
        Material second;
        int layer;
        bool shared;           // in one batch with a plain white box on layer 0
        bool seeThrough = false;
    };
    Material red;
    red.color = Vec4(1.f, 0.f, 0.f, 1.f);
    red.metallic = 1.f;
    Material checker;
    checker.texture = Material::kCheckerTexture;
    // Differs from the other checker in checkerColor alone, to show that this colour splits
    // batches although the base colour does not.
    Material blueChecker = checker;
    blueChecker.checkerColor = Vec4(0.f, 0.f, 1.f, 1.f);
    Material glass;
    glass.color.w = 0.5f;
    // Colour and metallic do not split a batch, while texture, layer and transparency do.
    const Case cases[] = {
        {"another colour and surface", red, 0, true},
        {"a texture", checker, 0, false},
        {"another layer", {}, 3, false},
        {"see-through", glass, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool settled : {false, true}) {
            Scene scene;
            MeshBatcher batcher;
            auto box = [&](Vec3 at, const Material& m, int layer) {
                GameObject& o = scene.CreateGameObject("Box");
                o.setLayer(layer);
                o.transform().setPosition(at);
                o.AddComponent<MeshRenderer>().material = m;
            };
            box(Vec3(0.f), {}, 0);
            box(Vec3(1.f, 0.f, 0.f), c.second, c.layer);
            // Only the texture case gets this third box.
            if (c.second.texture == Material::kCheckerTexture) box(Vec3(2.f, 0.f, 0.f), blueChecker, 0);
            const int frames = settled ? MeshBatcher::kStillFrames + 1 : 1;
            for (int i = 0; i < frames; ++i) batcher.Update(scene.System<RenderWorld>().meshRenderers());
            const auto& opaque = settled ? batcher.staticBatches() : batcher.dynamicBatches();
            int batches = 0;
            // Empty batches are skipped, since they draw nothing and may remain in the list.
            for (const MeshBatch& b : opaque) batches += b.empty() ? 0 : 1;
            const int boxes = c.second.texture.empty() ? 2 : 3;  // checkers of two colours: two batches
            // A see-through box leaves the white one alone in the opaque list, giving 1, and the
            // red box shares its batch, also 1. Another layer gives 2, and white with two checkers
            // gives 3.
            EXPECT_EQ(batches, c.seeThrough ? 1 : c.shared ? 1 : boxes);
            EXPECT_EQ(Members(batcher.transparentBatches()), c.seeThrough ? 1 : 0);
            if (c.seeThrough) {
                EXPECT_FALSE(batcher.transparentBatches()[0].members[0].castsShadows);
            }
        }
    }
}

TEST_F(MeshBatcherTest, TrianglePlanesFaceOutwardWhateverTheTransform) {
    struct Case {
        const char* name;
        Vec3 euler;
        Vec3 scale;
    };
    // A mirrored scale has a negative product, such as -1 * 1 * 1 = -1, and turns the winding
    // round unless it is corrected. An uneven scale tilts normals if they are transformed like
    // positions. The last case has both, with 2 * -0.5 * 1 = -1.
    const Case cases[] = {
        {"identity", Vec3(0.f), Vec3(1.f)},
        {"turned and evenly scaled", Vec3(30.f, 45.f, 10.f), Vec3(2.f)},
        {"mirrored", Vec3(0.f, 20.f, 0.f), Vec3(-1.f, 1.f, 1.f)},
        {"stretched", Vec3(10.f, 0.f, 25.f), Vec3(1.f, 3.f, 0.5f)},
        {"mirrored and stretched", Vec3(0.f), Vec3(2.f, -0.5f, 1.f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        MeshBatcher batcher;
        GameObject& o = scene.CreateGameObject("Ball");
        // Away from the origin, so a plane offset that ignored the translation would be caught.
        o.transform().setPosition(Vec3(5.f, 1.f, -2.f));
        o.transform().setEulerAngles(c.euler);
        o.transform().setLocalScale(c.scale);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.mesh = MeshKind::Sphere;
        r.segments = 12;
        batcher.Update(scene.System<RenderWorld>().meshRenderers());
        const MeshBatch* b = OnlyBatch(batcher.dynamicBatches());
        ASSERT_NE(b, nullptr);
        // Faulty triangles are counted and reported once per case, not one failure for each.
        int wrong = 0;
        for (size_t t = 0; t < b->planes.size(); ++t) {
            const Vec3 pa = b->vertices[b->indices[t * 3]].position;
            const Vec3 pb = b->vertices[b->indices[t * 3 + 1]].position;
            const Vec3 pc = b->vertices[b->indices[t * 3 + 2]].position;
            const Vec3 winding = glm::cross(pb - pa, pc - pa);
            // Normalising a cross product this close to zero would give a meaningless direction.
            if (glm::length(winding) < 1e-6f) continue;  // the poles' slivers
            const Vec3 n(b->planes[t]);
            const bool unit = std::abs(glm::length(n) - 1.f) < 1e-3f;
            // The ball surrounds its centre, so an outward normal points the same way as the line
            // from the centre to the middle of the triangle.
            const bool outward = glm::dot(n, (pa + pb + pc) / 3.f - Vec3(5.f, 1.f, -2.f)) > 0.f;
            // A cosine above 0.999 allows about 2.5 degrees between the stored normal and the one
            // the corner order gives.
            const bool wound = glm::dot(glm::normalize(winding), n) > 0.999f;
            const bool onPlane = std::abs(glm::dot(n, pa) - b->planes[t].w) < 1e-4f;
            if (!unit || !outward || !wound || !onPlane) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
}  // namespace rl
