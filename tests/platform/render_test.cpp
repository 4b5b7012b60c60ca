// The renderer and the window layer: procedural meshes, the world-to-screen conventions,
// the registry of render components, post-processing blends, particles, touches from the
// mouse, and real frames drawn by Mesa under Xvfb (skipped when there is no display).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderMath.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"
#include "platform/window/FrameProfiler.h"
#include "platform/window/KeyMap.h"
#include "platform/window/TouchTracker.h"
#include "platform/window/Window.h"
#include "support/RenderWindowFixture.h"
#include "support/TempFolder.h"

#include <SDL2/SDL.h>

namespace rl {
namespace {

// Checks the drawing and window classes from two sides. The larger part builds a Scene or a bare
// object and reads numbers back with no renderer attached, while the RenderFrame group draws small
// pictures and measures their pixels. In that group a scene is set up, a frame is taken, one
// setting is changed and a second frame is compared with the first. PixelOf ties the sides
// together: it finds the pixel to measure with the same camera projection that the world-to-screen
// cases check against rays.
constexpr float kPi = 3.14159265358979f;

// --- meshes ----------------------------------------------------------------------

struct ShapeCase {
    const char* name;
    MeshShape shape;
    // The mesh is expected to be centred on the origin, so its bounds must run from minus this to
    // plus this on each axis.
    Vec3 halfExtents;
    float volume;  // 0 for open shapes
};

// Sets every field whatever the kind, so callers pass 0 for those a kind has no use for. For a
// torus, radius is the ring from the centre to the middle of the tube, and tube is the tube's own
// radius.
MeshShape Shape(MeshKind kind, Vec3 size, float radius, float height, float tube, int segments) {
    MeshShape s;
    s.kind = kind;
    s.size = size;
    s.radius = radius;
    s.height = height;
    s.tubeRadius = tube;
    s.segments = segments;
    return s;
}

// Signed volume by the divergence theorem: positive only when every triangle winds
// counter-clockwise about an outward normal.
float SignedVolume(const MeshData& m) {
    // Summed in double because the many small terms have mixed signs, and float would lose digits
    // as they cancel.
    double v = 0.0;
    // Comparing i + 2 with the size, rather than i with size - 2, keeps an empty index list from
    // wrapping round in unsigned arithmetic; it simply gives volume 0.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                   c = m.vertices[m.indices[i + 2]].position;
        // Each triangle forms a tetrahedron with the origin, of signed volume a.(b x c)/6. Faces
        // turned towards the origin count negative, so over a closed mesh whatever lies outside
        // the solid cancels out.
        v += double(glm::dot(a, glm::cross(b, c))) / 6.0;
    }
    return float(v);
}

// A picture is written whole or reported as not written (a full device included); one is read
// only from a regular file of a sensible size.
TEST(RenderImageFile, WrittenWholeOrReportedAndReadOnlyFromRegularFiles) {
    test::TempFolder folder;
    const Image checker = MakeChecker(16, 4, Vec4(1.f), Vec4(0.f, 0.f, 0.f, 1.f));
    const std::string file = (folder.path() / "shot.png").string();
    ASSERT_TRUE(SavePng(checker, file));
    const auto back = LoadImageFile(file);
    ASSERT_TRUE(back);
    // PNG loses nothing, so the picture must come back byte for byte, alpha included.
    EXPECT_EQ(back->rgba, checker.rgba);

    LogCapture log;
    // On Linux this device opens normally and refuses the data with ENOSPC, so the failure shows
    // only if the writing and flushing are checked, not just the opening.
    EXPECT_FALSE(SavePng(checker, "/dev/full"));
    EXPECT_TRUE(log.contains("No space left on device"));
    // /dev/zero never reaches an end, so reading it to the end would never finish, and a folder
    // can be named like a file but holds no picture. Both must be turned down before any decoding.
    for (const std::string& path : {std::string("/dev/zero"), folder.path().string()}) EXPECT_FALSE(LoadImageFile(path)) << path;
}

TEST(RenderPrimitives, ShapesAreClosedOutwardFacingAndOfTheRightSize) {
    const float r = 0.5f, h = 2.f, R = 1.f, t = 0.25f;
    // Expected volumes come from the closed formulas: the box gives 1 x 2 x 3 = 6 and the cylinder
    // pi x 0.25 x 2 = 1.571. The capsule's height includes both round ends, which leaves a
    // straight part of 2 - 2 x 0.5 = 1 and a total of 0.785 + 0.524 = 1.309. The plane is given a
    // y size of 9 to show that it is ignored.
    const ShapeCase cases[] = {
        {"box", Shape(MeshKind::Box, {1.f, 2.f, 3.f}, 0, 0, 0, 0), {0.5f, 1.f, 1.5f}, 6.f},
        {"sphere", Shape(MeshKind::Sphere, {}, r, 0, 0, 64), {r, r, r}, 4.f / 3.f * kPi * r * r * r},
        {"cylinder", Shape(MeshKind::Cylinder, {}, r, h, 0, 64), {r, h / 2, r}, kPi * r * r * h},
        {"capsule", Shape(MeshKind::Capsule, {}, r, h, 0, 64), {r, h / 2, r},
         kPi * r * r * (h - 2 * r) + 4.f / 3.f * kPi * r * r * r},
        {"torus", Shape(MeshKind::Torus, {}, R, 0, t, 96), {R + t, t, R + t}, 2.f * kPi * kPi * R * t * t},
        {"plane", Shape(MeshKind::Plane, {4.f, 9.f, 2.f}, 0, 0, 0, 0), {2.f, 0.f, 1.f}, 0.f},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData m = BuildMesh(c.shape);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // Checked before any vertex is looked up, since the loops below index the vertex array
        // directly.
        for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
        // Each triangle's own normal agrees with the normals its vertices carry.
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                             &cc = m.vertices[m.indices[i + 2]];
            // The cross product is left unnormalised: only its sign against the vertex normals
            // matters. A triangle with no area gives a zero vector and fails the strict
            // comparison, so degenerate triangles are refused too.
            const Vec3 face = glm::cross(b.position - a.position, cc.position - a.position);
            ASSERT_GT(glm::dot(face, a.normal + b.normal + cc.normal), 0.f) << "triangle " << i / 3;
        }
        for (const MeshVertex& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1.f, 1e-4f);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(m.boundsMax[axis], c.halfExtents[axis], 1e-4f) << "axis " << axis;
            EXPECT_NEAR(m.boundsMin[axis], -c.halfExtents[axis], 1e-4f) << "axis " << axis;
        }
        if (c.volume > 0.f) {
            // Flat facets lie inside the curve they stand for, so a round mesh comes out slightly
            // small: a 64-sided ring covers about 99.84% of its circle. Two percent allows for
            // that, while a mesh wound inside out gives a negative volume and fails by far.
            EXPECT_NEAR(SignedVolume(m), c.volume, c.volume * 0.02f);
        }
    }
}

TEST(RenderPrimitives, EqualShapesShareOneCacheKey) {
    // Fields a kind does not use must not split the mesh cache.
    MeshShape a = Shape(MeshKind::Sphere, {3.f, 3.f, 3.f}, 0.5f, 7.f, 0.9f, 24);
    MeshShape b = Shape(MeshKind::Sphere, {1.f, 1.f, 1.f}, 0.5f, 1.f, 0.1f, 24);
    EXPECT_EQ(a.Normalized(), b.Normalized());
    // The radius does shape a sphere, so unlike the fields above it has to survive normalising and
    // keep the two shapes apart.
    b.radius = 0.6f;
    EXPECT_FALSE(a.Normalized() == b.Normalized());
    // Nonsense counts and negative sizes still give a usable mesh.
    const MeshData m = BuildMesh(Shape(MeshKind::Cylinder, {}, -0.5f, -1.f, 0, 1));
    EXPECT_FALSE(m.indices.empty());
    // A positive volume says more than a mesh that is merely not empty: the negative radius and
    // height have not turned the faces inward, and the single segment was raised to enough sides
    // to enclose space.
    EXPECT_GT(SignedVolume(m), 0.f);
}

// --- world to screen -----------------------------------------------------------

struct ScreenCase {
    const char* name;
    // Degrees about x, y and z. A positive x angle tips the view down, and a y angle of 90 turns
    // it from +Z to +X.
    Vec3 cameraEuler;
    Vec3 point;
    bool right;  // expected on the right half
    bool top;    // expected in the top half
};

TEST(RenderMath, WorldAxesLandWhereTheDesignReadsThem) {
    // Points level with the eye fall exactly on the middle row, and the strict comparison below
    // counts that as not top. Where only the height is of interest, x is nudged to 0.5 or 0.1 so
    // that the point is clearly right of the middle column and never on it.
    const ScreenCase cases[] = {
        {"+X looking along +Z", {0, 0, 0}, {2, 0, 8}, true, false},
        {"-X looking along +Z", {0, 0, 0}, {-2, 0, 8}, false, false},
        {"+Y looking along +Z", {0, 0, 0}, {0.5f, 2, 8}, true, true},
        {"looking along +X, -Z is right", {0, 90, 0}, {8, 0, -2}, true, false},
        {"looking along -Z, -X is right", {0, 180, 0}, {-2, 0, -8}, true, false},
        {"pitched down, the ground close ahead is below", {20, 0, 0}, {0.1f, -5.f, 8}, true, false},
        {"pitched down, a point level with the eye is above", {20, 0, 0}, {0.1f, 0.f, 8}, true, true},
    };
    Scene scene;
    Camera& camera = scene.CreateGameObject("Camera").AddComponent<Camera>();
    const Vec2 screen(320.f, 180.f);
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        camera.transform().setEulerAngles(c.cameraEuler);
        const Vec3 p = camera.WorldToScreenPoint(c.point, screen);
        // z is positive for a point in front of the camera. Without this check a point behind the
        // eye could be mirrored into the picture and still satisfy the side tests.
        EXPECT_GT(p.z, 0.f);
        EXPECT_EQ(p.x > screen.x / 2, c.right) << p.x;
        EXPECT_EQ(p.y > screen.y / 2, c.top) << p.y;
        // A ray through that pixel passes through the point again.
        const Ray ray = camera.ScreenPointToRay(Vec2(p), screen);
        const Vec3 toPoint = c.point - ray.origin;
        // For a unit direction, the length of the cross product divided by the distance is the
        // sine of the angle between ray and point; 0.001 is about 0.06 degrees. Dividing by the
        // distance makes the bound the same for near and far points.
        EXPECT_NEAR(glm::length(glm::cross(ray.direction, toPoint)) / glm::length(toPoint), 0.f, 1e-3f);
        // The cross product also vanishes for a ray pointing exactly away from the point, so the
        // sign of the dot product has to settle that.
        EXPECT_GT(glm::dot(ray.direction, toPoint), 0.f);
    }
}

TEST(RenderMath, FrustumKeepsWhatIsInViewAndDropsTheRest) {
    Scene scene;
    Camera& camera = scene.CreateGameObject("Camera").AddComponent<Camera>();
    // Has to be set before the projection matrix is built below, because the frustum planes are
    // taken from that matrix and the sphere at z = 150 relies on this limit.
    camera.farClipPlane = 100.f;
    const Frustum f = Frustum::FromViewProjection(camera.ProjectionMatrix(16.f / 9.f) * camera.ViewMatrix());
    EXPECT_TRUE(f.IntersectsSphere({0, 0, 10}, 0.5f));
    EXPECT_FALSE(f.IntersectsSphere({0, 0, -10}, 0.5f));   // behind
    EXPECT_FALSE(f.IntersectsSphere({0, 0, 150}, 0.5f));   // beyond the far clip
    // 60 to the side at a depth of 10 is about 80 degrees off the view axis.
    EXPECT_FALSE(f.IntersectsSphere({60, 0, 10}, 0.5f));   // far off to the side
    // The centre is behind the camera, but the radius carries the sphere forward to z = 0.5.
    // Judging by the centre alone would make large nearby objects vanish.
    EXPECT_TRUE(f.IntersectsSphere({0, 0, -1}, 1.5f));     // straddles the near plane
}

TEST(RenderMath, ShadowFitHoldsTheViewSliceAndSnapsToTexels) {
    const Quat light = EulerToQuat({50, -35, 0});
    const auto corners = ViewSliceCorners({3, 2, -7}, EulerToQuat({12, 20, 0}), 50.f, 16.f / 9.f, 0.3f, 40.f);
    const ShadowFit fit = FitDirectionalShadow(corners, light, 2048, 100.f);
    for (const Vec3& c : corners) {
        const Vec4 clip = fit.viewProjection * Vec4(c, 1.f);
        for (int axis = 0; axis < 3; ++axis) {
            // All three axes are checked, depth included: a corner outside the light's box would
            // get no shadow information. The extra 0.0001 is for rounding.
            EXPECT_LE(std::abs(clip[axis]), 1.0001f) << axis;
        }
    }
    // Moving the view by less than a texel moves the fit by whole texels or not at all.
    auto moved = corners;
    // 0.3 of a texel is chosen to be less than one step of the grid. If the fit followed such
    // small moves, the texel grid would slide over the world and shadow edges would shimmer as the
    // camera moves.
    for (Vec3& c : moved) c += Vec3(fit.worldTexelSize * 0.3f, 0.f, 0.f);
    const ShadowFit next = FitDirectionalShadow(moved, light, 2048, 100.f);
    // Sending the world origin through both views and subtracting gives the distance the fit has
    // moved, measured along the light's own axes.
    const Vec3 shift = Vec3(next.view * Vec4(0, 0, 0, 1)) - Vec3(fit.view * Vec4(0, 0, 0, 1));
    // Only the two axes across the shadow map have texels. Movement along the light's direction is
    // depth and need not come in whole steps.
    for (int axis = 0; axis < 2; ++axis) {
        const float texels = shift[axis] / fit.worldTexelSize;
        EXPECT_NEAR(texels, std::round(texels), 1e-2f) << axis;
    }
}

// --- the render registry -----------------------------------------------------------

TEST(RenderWorldRegistry, MainCameraAndSunFollowTheEnabledComponents) {
    Scene scene;
    EXPECT_EQ(Camera::Main(scene), nullptr);
    Camera& low = scene.CreateGameObject("Low").AddComponent<Camera>();
    low.depth = -1.f;
    Camera& high = scene.CreateGameObject("High").AddComponent<Camera>();
    high.depth = 5.f;
    // Without a tagged camera the lowest depth wins, here -1 over 5.
    EXPECT_EQ(Camera::Main(scene), &low);
    GameObject& tagged = scene.CreateGameObject("Tagged");
    tagged.setTag("MainCamera");
    Camera& main = tagged.AddComponent<Camera>();
    // The highest depth of the three, so being chosen can only be due to the MainCamera tag, which
    // goes before depth.
    main.depth = 9.f;
    EXPECT_EQ(Camera::Main(scene), &main);
    // Switching off the whole object and, further down, just the component must both take a camera
    // out of the running, each time handing over to the next best.
    tagged.SetActive(false);
    EXPECT_EQ(Camera::Main(scene), &low);
    low.setEnabled(false);
    EXPECT_EQ(Camera::Main(scene), &high);
    Destroy(high.gameObject());
    // Destroy only marks the object; the flush carries it out. From here the reference named high
    // must not be used. The other two cameras are still switched off, so no main camera is left.
    scene.FlushDestroyed();
    EXPECT_EQ(Camera::Main(scene), nullptr);

    RenderWorld& world = scene.System<RenderWorld>();
    Light& dim = scene.CreateGameObject("Dim").AddComponent<Light>();
    dim.intensity = 0.3f;
    Light& bright = scene.CreateGameObject("Bright").AddComponent<Light>();
    bright.intensity = 2.f;
    // The sun is the brightest enabled light: 2 beats 0.3, and once the bright one is disabled the
    // dim one takes over.
    EXPECT_EQ(world.sun(), &bright);
    bright.setEnabled(false);
    EXPECT_EQ(world.sun(), &dim);
    // A disabled light leaves the list itself and is not just passed over when the sun is chosen.
    EXPECT_EQ(world.lights().size(), 1u);
}

TEST(RenderWorldRegistry, DemoSceneLoadsAndRunsHeadlessWithoutARenderer) {
    LogCapture log;
    Scene scene;
    ASSERT_TRUE(Templates::LoadScene(scene, "render-demo"));
    // Half a second of scene time, so that components get their updates and the particle systems
    // have something to show.
    scene.RunFrames(30, 1.f / 60.f);
    EXPECT_EQ(log.errorCount(), 0) << (log.lines().empty() ? "" : log.lines().front().text);
    // FindSystem answers null when the scene has no such system. This proves that loading and
    // running the scene did not bring in a renderer, which would need a window.
    EXPECT_EQ(scene.FindSystem<Renderer>(), nullptr);
    const RenderWorld* world = scene.FindSystem<RenderWorld>();
    ASSERT_NE(world, nullptr);
    EXPECT_NE(world->mainCamera(), nullptr);
    EXPECT_NE(world->sun(), nullptr);
    EXPECT_GE(world->meshRenderers().size(), 5u);
    ASSERT_EQ(world->particleSystems().size(), 1u);
    EXPECT_GT(world->particleSystems().front()->particleCount(), 0);
    const GameObject* sphere = scene.Find("Showroom/Chrome Sphere");
    ASSERT_NE(sphere, nullptr);
    const MeshRenderer* mesh = sphere->GetComponent<MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->mesh, MeshKind::Sphere);
    EXPECT_FLOAT_EQ(mesh->material.metallic, 1.f);
}

// --- post-processing blends ---------------------------------------------------------

TEST(RenderPostProcess, VolumesBlendInByWeightInOrderOfPriority) {
    Scene scene;
    PostProcessVolume& a = scene.CreateGameObject("A").AddComponent<PostProcessVolume>();
    a.profile.exposure = 2.f;
    a.profile.vignetteIntensity = 0.8f;
    a.profile.tint = Vec3(1.f, 0.f, 0.f);
    const RenderWorld& world = scene.System<RenderWorld>();

    struct Case {
        float weight;
        float exposure, vignette, tintGreen;
    };
    // Each value moves from neutral towards the profile by the weight: at 0.5 exposure goes from 0
    // to 1, vignette from 0 to 0.4 and tint green from 1 down to 0.5. A weight of 3 is held to 1;
    // unclamped it would give an exposure of 6.
    for (const Case& c : {Case{0.f, 0.f, 0.f, 1.f}, Case{0.5f, 1.f, 0.4f, 0.5f}, Case{1.f, 2.f, 0.8f, 0.f},
                          Case{3.f, 2.f, 0.8f, 0.f}}) {
        SCOPED_TRACE(c.weight);
        a.weight = c.weight;
        const PostProcessSettings s = PostProcessVolume::Evaluate(world);
        EXPECT_FLOAT_EQ(s.exposure, c.exposure);
        EXPECT_FLOAT_EQ(s.vignetteIntensity, c.vignette);
        EXPECT_FLOAT_EQ(s.tint.y, c.tintGreen);
        EXPECT_FLOAT_EQ(s.contrast, 1.f);  // untouched fields stay neutral
    }
    // A later (higher priority) volume blends over the result of the earlier one.
    a.weight = 1.f;
    PostProcessVolume& b = scene.CreateGameObject("B").AddComponent<PostProcessVolume>();
    b.priority = 1.f;
    b.weight = 0.5f;
    b.profile.exposure = -2.f;
    // a at full weight gives 2, then b goes half way from 2 to -2 and lands on 0.
    EXPECT_FLOAT_EQ(PostProcessVolume::Evaluate(world).exposure, 0.f);
    b.priority = -1.f;  // now first, and a overrides it entirely
    // b now takes the neutral 0 to -1 first, and a at full weight replaces that with 2. Only the
    // order has changed, not the weights.
    EXPECT_FLOAT_EQ(PostProcessVolume::Evaluate(world).exposure, 2.f);
    a.setEnabled(false);
    // With a gone, b alone takes 0 half way to -2. A disabled volume contributes nothing, whatever
    // its weight.
    EXPECT_FLOAT_EQ(PostProcessVolume::Evaluate(world).exposure, -1.f);
    // Post-processing switched off in the quality settings leaves every volume out.
    scene.System<RenderWorld>().quality().postProcessing = false;
    // b is still enabled at half weight, so the neutral 0 can only come from the quality switch.
    EXPECT_FLOAT_EQ(PostProcessVolume::Evaluate(world).exposure, 0.f);
    EXPECT_FLOAT_EQ(PostProcessVolume::Evaluate(world).vignetteIntensity, 0.f);
}

// --- particles -------------------------------------------------------------------------

ParticleSystem& MakeEmitter(Scene& scene, float rate) {
    GameObject& o = scene.CreateGameObject("Smoke");
    ParticleSystem& ps = o.AddComponent<ParticleSystem>();
    ps.emissionRate = rate;
    ps.startLifetime = 1.f;
    ps.startSpeed = 2.f;
    ps.Stop();  // it started when added, playing on awake
    return ps;
}

// Copies the positions out by value, so that they can still be compared after the scene that made
// them has been destroyed.
std::vector<Vec3> Positions(const ParticleSystem& ps) {
    std::vector<Vec3> out;
    for (const Particle& p : ps.particles()) out.push_back(p.position);
    return out;
}

TEST(RenderParticles, EmitAtTheirRateLiveTheirLifetimeAndStop) {
    Scene scene;
    ParticleSystem& ps = MakeEmitter(scene, 20.f);
    EXPECT_FALSE(ps.isPlaying());
    ps.Play();
    for (int i = 0; i < 25; ++i) ps.Simulate(0.02f);  // half a second
    // 25 steps of 0.02 s are 0.5 s, and at 20 a second that makes 10. Each step is worth only 0.4
    // of a particle, so the fraction has to be carried from step to step; rounding it away would
    // emit nothing.
    EXPECT_EQ(ps.particleCount(), 10);
    for (int i = 0; i < 50; ++i) ps.Simulate(0.02f);  // a full lifetime later the first ones are gone
    // 1.5 s have passed, so 30 were emitted, and with a lifetime of 1 s about the last 20 are
    // alive. One either way allows for a particle that is just being born or dying.
    EXPECT_NEAR(ps.particleCount(), 20, 1);
    for (const Particle& p : ps.particles()) EXPECT_LT(p.age, p.lifetime);

    ps.Stop();
    EXPECT_FALSE(ps.isEmitting());
    const int before = ps.particleCount();
    ps.Simulate(0.1f);
    // They were born 0.05 s apart, so 0.1 s takes about two of them. Stop ends emission but leaves
    // the living ones to finish.
    EXPECT_LT(ps.particleCount(), before);  // dying out, none new
    // 1.2 s is longer than the lifetime of 1 s, so even the youngest particle has died by the end.
    for (int i = 0; i < 60; ++i) ps.Simulate(0.02f);
    EXPECT_EQ(ps.particleCount(), 0);
    // Playing ends only when emission has stopped and no particle is left; a stopped emitter with
    // smoke in the air still counts as playing.
    EXPECT_FALSE(ps.isPlaying());
}

TEST(RenderParticles, OneShotEndsAfterItsDurationAndEmitHonoursTheCap) {
    Scene scene;
    ParticleSystem& ps = MakeEmitter(scene, 10.f);
    ps.looping = false;
    ps.duration = 0.5f;
    ps.startLifetime = 5.f;
    ps.Play();
    for (int i = 0; i < 100; ++i) ps.Simulate(0.02f);
    // 2 s have passed, but emission ended at 0.5 s: 0.5 x 10 = 5. The lifetime was set to 5 s so
    // that none has died and the count shows exactly what was emitted.
    EXPECT_EQ(ps.particleCount(), 5);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());  // until the last particle dies

    ps.maxParticles = 8;
    ps.Emit(100);
    // Five are alive already, so only 3 of the 100 asked for fit under the cap of 8.
    EXPECT_EQ(ps.particleCount(), 8);
    ps.emissionEnabled = false;
    ps.Clear();
    ps.looping = true;
    ps.Play();
    ps.Simulate(1.f);
    // Play was called and a full second would have brought 10 particles at this rate; with
    // emission disabled there are none.
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST(RenderParticles, SmokeRepeatsForTheSameSeedAndFollowsGravityAndSpace) {
    auto run = [](std::uint32_t seed) {
        // The random state is shared by the whole program, so it is set anew at the start of every
        // run. Otherwise the second run would carry on where the first one stopped.
        Random::InitState(seed);
        Scene scene;
        ParticleSystem& ps = MakeEmitter(scene, 30.f);
        // A wide spread makes the random directions show up in the positions, which is what tells
        // two seeds apart.
        ps.shapeAngle = 40.f;
        ps.Play();
        for (int i = 0; i < 20; ++i) ps.Simulate(0.02f);
        return Positions(ps);
    };
    // Exact equality of every float in the same order: a repeat has to be identical, not just
    // similar.
    EXPECT_EQ(run(11), run(11));
    EXPECT_NE(run(11), run(12));

    Scene scene;
    ParticleSystem& ps = MakeEmitter(scene, 0.f);
    ps.startSpeed = 0.f;
    ps.gravityModifier = 1.f;
    ps.Emit(1);
    ps.Simulate(0.5f);
    // Half a second of falling at 9.81 m/s2 covers 1.23 m. It is done in a single step, so moving
    // the particle by its old speed of zero would leave it at 0 and fail.
    EXPECT_LT(ps.particles().front().position.y, -1.f);  // fell under gravity

    // World-space particles stay where they were made when the emitter moves; local ones go with it.
    for (bool world : {true, false}) {
        SCOPED_TRACE(world ? "world space" : "local space");
        Scene s;
        ParticleSystem& e = MakeEmitter(s, 0.f);
        // Set before Emit, so that the particle is made under the chosen setting while the emitter
        // is still at the origin.
        e.worldSpace = world;
        e.startSpeed = 0.f;
        e.Emit(1);
        e.transform().setPosition({5.f, 0.f, 0.f});
        e.Simulate(0.1f);
        // A particle's position is stored in the space it lives in, so 0 means two different
        // places: the world origin in the first case, and x = 5 in the world, where the emitter
        // now stands, in the second.
        EXPECT_FLOAT_EQ(e.particles().front().position.x, 0.f);  // world: stayed; local: rides at the origin
    }
}

TEST(RenderParticles, PlayOnAwakeStartsWithTheScene) {
    Scene scene;
    GameObject& o = scene.CreateGameObject("Exhaust");
    ParticleSystem& ps = o.AddComponent<ParticleSystem>();
    ps.emissionRate = 50.f;
    // Already true before the first frame: adding the component is enough to start it.
    EXPECT_TRUE(ps.isPlaying());
    // 0.2 s at 50 a second, enough for about 10 particles without any call to Simulate; the
    // scene's own frames drive them.
    scene.RunFrames(10, 0.02f);
    EXPECT_GT(ps.particleCount(), 0);
    Vec4 c = ps.ColorOf(ps.particles().front());
    EXPECT_LE(c.w, ps.startColor.w);  // fading in or out, never brighter than its start
}

// --- window input ----------------------------------------------------------------------

TEST(RenderTouchTracker, MouseActsAsOneFinger) {
    TouchTracker t;
    EXPECT_TRUE(t.TakeFrame().empty());
    t.MouseDown({10, 20});
    auto f = t.TakeFrame();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].fingerId, 0);
    EXPECT_EQ(f[0].phase, TouchPhase::Began);
    EXPECT_EQ(f[0].position, Vec2(10, 20));
    f = t.TakeFrame();
    ASSERT_EQ(f.size(), 1u);
    // No event came in between, yet a held finger is still reported in every frame, as Stationary,
    // until it is lifted.
    EXPECT_EQ(f[0].phase, TouchPhase::Stationary);
    t.MouseMove({14, 17});
    f = t.TakeFrame();
    EXPECT_EQ(f[0].phase, TouchPhase::Moved);
    // The movement since the last frame: (14 - 10, 17 - 20) = (4, -3).
    EXPECT_EQ(f[0].deltaPosition, Vec2(4, -3));
    t.MouseUp({14, 17});
    f = t.TakeFrame();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].phase, TouchPhase::Ended);
    // The end of a touch is reported in one frame only, after which the finger is gone.
    EXPECT_TRUE(t.TakeFrame().empty());
    t.MouseMove({50, 50});  // hovering is no touch
    EXPECT_TRUE(t.TakeFrame().empty());
}

TEST(RenderTouchTracker, QuickTapsAndRealFingers) {
    TouchTracker t;
    // Down and up between two frames: begins in one, ends in the next.
    t.MouseDown({1, 1});
    t.MouseUp({1, 1});
    auto f = t.TakeFrame();
    ASSERT_EQ(f.size(), 1u);
    // Were both events folded into one frame, a game looking for Began would miss the tap. The end
    // is held back for the next frame instead.
    EXPECT_EQ(f[0].phase, TouchPhase::Began);
    f = t.TakeFrame();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].phase, TouchPhase::Ended);

    // With a touch screen the mouse steps aside to -1 and fingers take the lowest free ids.
    t.setMouseFingerId(-1);
    // 9001 and 42 stand for ids as a device hands them out, which can be any number. The game sees
    // small ids given in order of touching, here 0 and 1.
    t.FingerDown(9001, {5, 5});
    t.FingerDown(42, {6, 6});
    t.MouseDown({7, 7});
    f = t.TakeFrame();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].fingerId, 0);
    EXPECT_EQ(f[1].fingerId, 1);
    EXPECT_EQ(f[2].fingerId, -1);
    t.FingerUp(9001, {5, 5});
    // The first frame delivers the end of finger 9001 and by the second it has dropped out, so id
    // 0 is free when the next finger comes down.
    t.TakeFrame();
    t.TakeFrame();
    t.FingerDown(7, {8, 8});  // reuses the freed id
    f = t.TakeFrame();
    ASSERT_EQ(f.size(), 3u);
    // The new finger has the lowest id but comes last, because the list follows the order of
    // arrival and not the ids. An id must therefore never be used as an index into it.
    EXPECT_EQ(f.back().fingerId, 0);

    t.CancelAll();
    f = t.TakeFrame();
    // Every touch still down, mouse included, gets one last frame as Canceled, so nothing in the
    // game is left waiting for a finger to lift.
    for (const Touch& touch : f) EXPECT_EQ(touch.phase, TouchPhase::Canceled);
    EXPECT_TRUE(t.TakeFrame().empty());
}

TEST(RenderTouchTracker, WindowEventsReachInputAsTouches) {
    // The tracker's frames are what the window reports; Input keeps them for exactly that frame.
    Scene scene;
    Input& input = scene.System<Input>();
    TouchTracker t;
    t.MouseDown({100, 50});
    // Reported before the tick, because the tick makes the reported touches the ones that Input
    // shows.
    input.ReportTouches(t.TakeFrame());
    scene.Tick(0.02f);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    t.MouseUp({100, 50});
    input.ReportTouches(t.TakeFrame());
    scene.Tick(0.02f);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    // The frame taken here is empty, and it is reported all the same: the lifted touch disappears
    // from Input.
    input.ReportTouches(t.TakeFrame());
    scene.Tick(0.02f);
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(RenderKeyMap, GameKeysMapAndOthersAreIgnored) {
    // AC_BACK is the back button on Android phones and does the same as Escape. SDL numbers keypad
    // 0 after keypad 9, so both ends of the row are listed to catch a mapping that only adds an
    // offset. F5 stands for the keys with no use here.
    const std::pair<SDL_Scancode, KeyCode> cases[] = {
        {SDL_SCANCODE_UP, KeyCode::UpArrow},         {SDL_SCANCODE_LEFT, KeyCode::LeftArrow},
        {SDL_SCANCODE_SPACE, KeyCode::Space},        {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
        {SDL_SCANCODE_LCTRL, KeyCode::LeftControl},  {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
        {SDL_SCANCODE_AC_BACK, KeyCode::Escape},     {SDL_SCANCODE_KP_0, KeyCode::Keypad0},
        {SDL_SCANCODE_KP_9, KeyCode::Keypad9},       {SDL_SCANCODE_KP_PERIOD, KeyCode::KeypadPeriod},
        {SDL_SCANCODE_KP_ENTER, KeyCode::KeypadEnter}, {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace},
        // Letters are race keys a player can bind (and P pauses).
        {SDL_SCANCODE_A, KeyCode::A},                {SDL_SCANCODE_P, KeyCode::P},
        {SDL_SCANCODE_Z, KeyCode::Z},                {SDL_SCANCODE_F5, KeyCode::None},
    };
    for (const auto& [scancode, key] : cases) EXPECT_EQ(KeyCodeFromScancode(scancode), key) << scancode;
}

TEST(RenderFrameProfiler, MedianAndNinetyNinthPercentile) {
    FrameProfiler p;
    // With nothing added yet the answer is 0 rather than a read from an empty list.
    EXPECT_EQ(p.Median(), 0.0);
    // Added from largest to smallest, so a percentile that relied on the order of arrival would
    // come out wrong.
    for (int i = 100; i >= 1; --i) p.Add(double(i));
    // The nearest-rank rule: the value returned is one that was added, the 50th of 100, and not
    // the 50.5 between the two middle ones. In the same way the 99th percentile is the 99th value,
    // and 100 gives the last one without stepping past the end.
    EXPECT_EQ(p.Median(), 50.0);
    EXPECT_EQ(p.Percentile(99.0), 99.0);
    EXPECT_EQ(p.Percentile(100.0), 100.0);
    EXPECT_EQ(p.Summary(), "median 50.00 ms, 99th percentile 99.00 ms over 100 frames");
}

// --- real frames ---------------------------------------------------------------------

constexpr int kWidth = 320;
// The pixel counts asked for below, such as 50, 100 or 500, are meant for a picture of this size
// and would have to change with it.
constexpr int kHeight = 180;

// Weights channels by how bright they look, using the Rec. 709 factors, which add up to 1. The
// result runs from 0 to 255: white is 255, while pure green is about 182. It works on the stored
// bytes, so it is for comparing places in a picture and does not measure light.
float Luma(glm::u8vec4 p) { return 0.2126f * p.x + 0.7152f * p.y + 0.0722f * p.z; }

// Mean brightness of a small square around a pixel (y from the top).
float MeanLuma(const Image& image, int cx, int cy, int half = 2) {
    float sum = 0.f;
    int n = 0;
    for (int y = std::max(cy - half, 0); y <= std::min(cy + half, image.height - 1); ++y)
        for (int x = std::max(cx - half, 0); x <= std::min(cx + half, image.width - 1); ++x) {
            sum += Luma(image.At(x, y));
            ++n;
        }
    return n ? sum / float(n) : 0.f;
}

// The centre is the mean position of all matching pixels. Two separate patches would put it
// between them, so each colour should belong to one object only.
struct Blob {
    int count = 0;
    Vec2 centre{0.f};  // x from the left, y from the top
};

// Looks at every pixel. The coordinate sums stay exact in float at this size: the x values add up
// to at most 9,187,200, below the 16,777,216 up to which float holds all whole numbers.
template <class Pred>
Blob Find(const Image& image, Pred pred) {
    Blob b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (pred(image.At(x, y))) {
                ++b.count;
                b.centre += Vec2(float(x), float(y));
            }
    // With no match the centre stays (0, 0), which is also a real pixel, so callers check the
    // count before they trust the position.
    if (b.count) b.centre /= float(b.count);
    return b;
}

// A lit surface of that colour: clearly more of one channel than of the others.
bool Reddish(glm::u8vec4 p) { return p.x > p.y + 40 && p.x > p.z + 40; }
// The bytes become int before 40 is added, so 250 + 40 is 290 and does not wrap round to a small
// number. Greys and whites have equal channels and match none of the three colours.
bool Greenish(glm::u8vec4 p) { return p.y > p.x + 40 && p.y > p.z + 40; }
bool Bluish(glm::u8vec4 p) { return p.z > p.x + 40 && p.z > p.y + 40; }

// Helpers that put objects into the fixture's scene with settings that make pixels easy to judge.
// They return references so that a case can adjust a component, take a frame and adjust it again;
// the scene keeps ownership.
class RenderFrame : public test::RenderWindowFixture<kWidth, kHeight> {
protected:
    // The tag makes this the main camera whatever its depth. A black background keeps the sky out
    // of the colour counts, so each bright or coloured pixel comes from something the case has
    // added.
    Camera& AddCamera(Vec3 position, Vec3 euler, CameraClearFlags clear = CameraClearFlags::SolidColor) {
        GameObject& o = scene().CreateGameObject("Camera");
        o.setTag("MainCamera");
        o.transform().setPosition(position);
        o.transform().setEulerAngles(euler);
        Camera& c = o.AddComponent<Camera>();
        c.clearFlags = clear;
        c.backgroundColor = Vec4(0.f, 0.f, 0.f, 1.f);
        return c;
    }
    // White light leaves surfaces their own hue, which the colour tests depend on. At angles of
    // zero it shines along +Z, the way the default camera looks.
    Light& AddSun(Vec3 euler, float intensity = 1.f) {
        GameObject& o = scene().CreateGameObject("Sun");
        o.transform().setEulerAngles(euler);
        Light& l = o.AddComponent<Light>();
        l.color = Vec3(1.f);
        l.intensity = intensity;
        return l;
    }
    // The w of the colour is its opacity, so a value below 1 gives a see-through mesh. The layer
    // matters only to a camera whose culling mask leaves it out.
    MeshRenderer& AddMesh(const char* name, MeshKind kind, Vec3 position, Vec4 color, int layer = 0) {
        GameObject& o = scene().CreateGameObject(name);
        o.transform().setPosition(position);
        o.setLayer(layer);
        MeshRenderer& m = o.AddComponent<MeshRenderer>();
        m.mesh = kind;
        m.material.color = color;
        return m;
    }
    // Where a world point lands in the picture (y from the top).
    glm::ivec2 PixelOf(const Camera& camera, Vec3 world) const {
        // The camera counts y from the bottom and a picture counts rows from the top, hence the
        // flip: y = 0.5 is row 179 and y = 179.5 is row 0. Nothing is clipped, so the point has to
        // be in front of the camera and inside the view.
        const Vec3 p = camera.WorldToScreenPoint(world, Vec2(kWidth, kHeight));
        return {int(p.x), kHeight - 1 - int(p.y)};
    }
};

TEST_F(RenderFrame, DemoSceneIsReallyDrawn) {
    ASSERT_TRUE(Templates::LoadScene(scene(), "render-demo"));
    const Image image = Frame(20);
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const glm::u8vec4 p = image.At(x, y);
            // Packs red, green and blue into one number so that a set can count distinct colours;
            // alpha is left out.
            colours.insert(std::uint32_t(p.x) << 16 | std::uint32_t(p.y) << 8 | p.z);
        }
    // Shading, reflections and soft edges give thousands of colours, whereas a cleared or flatly
    // filled picture would have only a few.
    EXPECT_GT(colours.size(), 2000u);
    const RenderStats& stats = renderer().stats();
    EXPECT_GE(stats.meshesDrawn, 8);
    EXPECT_TRUE(stats.shadowsDrawn);
    EXPECT_TRUE(stats.bloomDrawn);
    EXPECT_GT(stats.particles, 0);

    // The chrome sphere's part of the picture changes when the sphere goes.
    const Camera* camera = renderer().mainCamera();
    ASSERT_NE(camera, nullptr);
    GameObject* sphere = scene().Find("Showroom/Chrome Sphere");
    ASSERT_NE(sphere, nullptr);
    // Worked out while the sphere is still there, and used for both pictures so that the same
    // pixels are compared.
    const glm::ivec2 at = PixelOf(*camera, sphere->transform().position());
    sphere->SetActive(false);
    const Image without = Frame();
    float difference = 0.f;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            difference += std::abs(Luma(image.At(at.x + dx, at.y + dy)) - Luma(without.At(at.x + dx, at.y + dy)));
    // The loops cover 7 x 7 = 49 pixels, so this is the mean change for each, on a scale of 0 to
    // 255.
    EXPECT_GT(difference / 49.f, 20.f);
}

TEST_F(RenderFrame, ObjectsAppearOnTheSideTheWorldPutsThem) {
    const Camera& camera = AddCamera({0, 0, 0}, {0, 0, 0});
    AddSun({0, 0, 0});  // shining along +Z, onto the faces that look at the camera
    // One strong channel and two weak ones, so that each sphere passes exactly one of the colour
    // tests and the three can be told apart in a single frame.
    AddMesh("Right", MeshKind::Sphere, {2.5f, 0, 8}, {0.9f, 0.05f, 0.05f, 1});
    AddMesh("Left", MeshKind::Sphere, {-2.5f, 0, 8}, {0.05f, 0.9f, 0.05f, 1});
    AddMesh("Up", MeshKind::Sphere, {0, 1.8f, 8}, {0.05f, 0.05f, 0.9f, 1});
    const Image image = Frame();
    const Blob red = Find(image, Reddish), green = Find(image, Greenish), blue = Find(image, Bluish);
    ASSERT_GT(red.count, 50);
    ASSERT_GT(green.count, 50);
    ASSERT_GT(blue.count, 50);
    EXPECT_GT(red.centre.x, kWidth * 0.6f);
    EXPECT_LT(green.centre.x, kWidth * 0.4f);
    // Rows count from the top, so up in the world means a small y: less than 72 of 180.
    EXPECT_LT(blue.centre.y, kHeight * 0.4f);
    EXPECT_NEAR(blue.centre.x, kWidth / 2.f, 3.f);
    // And where the camera's own projection says.
    const glm::ivec2 expected = PixelOf(camera, {2.5f, 0, 8});
    // Three pixels of slack, because perspective stretches a sphere away from the middle and its
    // shaded rim may miss the colour limit, both of which shift the mean a little.
    EXPECT_NEAR(red.centre.x, float(expected.x), 3.f);
    EXPECT_NEAR(red.centre.y, float(expected.y), 3.f);
}

TEST_F(RenderFrame, CullingMaskHidesLayerThree) {
    Camera& camera = AddCamera({0, 0, 0}, {0, 0, 0});
    AddSun({0, 0, 0});
    AddMesh("Shown", MeshKind::Box, {-1.5f, 0, 6}, {0.9f, 0.05f, 0.05f, 1}, 0);
    AddMesh("Hidden", MeshKind::Box, {1.5f, 0, 6}, {0.05f, 0.9f, 0.05f, 1}, 3);
    // A first frame with both boxes in it, so that a missing green box later can only be due to
    // the mask.
    Image image = Frame();
    EXPECT_GT(Find(image, Reddish).count, 100);
    EXPECT_GT(Find(image, Greenish).count, 100);
    // One bit for each layer: 1 << 3 is 8, and its complement keeps every layer except number 3.
    camera.cullingMask = ~(1 << 3);
    image = Frame();
    EXPECT_GT(Find(image, Reddish).count, 100);
    EXPECT_EQ(Find(image, Greenish).count, 0);
    // A mesh left out by the mask is counted as culled, not silently dropped from the figures.
    EXPECT_EQ(renderer().stats().meshesCulled, 1);
}

TEST_F(RenderFrame, SunShadowDarkensTheGroundBelowACaster) {
    // The angle is atan(4 / 6) = 33.7 degrees, which aims the camera straight at the origin.
    const Camera& camera = AddCamera({0, 4, -6}, {33.7f, 0, 0});
    AddSun({60, 0, 0});  // down and along +Z: the shadow falls behind the box
    MeshRenderer& ground = AddMesh("Ground", MeshKind::Plane, {0, 0, 0}, {0.6f, 0.6f, 0.6f, 1});
    ground.size = Vec3(20.f, 1.f, 20.f);
    // Fully rough, so that no highlight brightens one of the two measured patches more than the
    // other.
    ground.material.roughness = 1.f;
    AddMesh("Box", MeshKind::Box, {0, 1.5f, 0}, {0.8f, 0.8f, 0.8f, 1});
    const Vec3 toGround = EulerToQuat({60, 0, 0}) * kForward;
    // Follows the light from the box's centre down to y = 0. The direction is (0, -0.866, 0.5), so
    // the distance is 1.5 / 0.866 = 1.732 and the shadow's centre lands at (0, 0, 0.866).
    const Vec3 shadowCentre = Vec3(0, 1.5f, 0) + toGround * (1.5f / -toGround.y);
    const glm::ivec2 inShadow = PixelOf(camera, shadowCentre);
    // Same depth and same ground, only 3 to the side and clear of the shadow, so that the light
    // reaching it is the only real difference between the patches.
    const glm::ivec2 inSun = PixelOf(camera, shadowCentre + Vec3(3.f, 0, 0));

    Image image = Frame();
    ASSERT_TRUE(renderer().stats().shadowsDrawn);
    const float shaded = MeanLuma(image, inShadow.x, inShadow.y), lit = MeanLuma(image, inSun.x, inSun.y);
    EXPECT_LT(shaded, 0.6f * lit) << "shadow " << shaded << ", sun " << lit;

    renderer().SetShadows(false);
    image = Frame();
    EXPECT_FALSE(renderer().stats().shadowsDrawn);
    // The control: without shadows both patches are about equally bright. That proves the darkness
    // above was the shadow and not the box standing in front of the measured pixel.
    EXPECT_GT(MeanLuma(image, inShadow.x, inShadow.y), 0.85f * MeanLuma(image, inSun.x, inSun.y));

    // A receiver that takes no shadows stays lit with shadows on.
    renderer().SetShadows(true);
    ground.receiveShadows = false;
    image = Frame();
    EXPECT_GT(MeanLuma(image, inShadow.x, inShadow.y), 0.85f * MeanLuma(image, inSun.x, inSun.y));
}

TEST_F(RenderFrame, MsaaAndShadowsSwitchAtRunTime) {
    AddCamera({0, 0, 0}, {0, 0, 0});
    AddSun({40, 10, 0});
    MeshRenderer& box = AddMesh("Box", MeshKind::Box, {0, 0, 5}, {0.9f, 0.1f, 0.1f, 1});
    // An upright edge could fall exactly between two pixel columns and leave no half-covered
    // pixels even with multisampling; a slanted one crosses pixels at all sorts of places.
    box.transform().setEulerAngles({0, 0, 30});  // slanted edges
    box.size = Vec3(2.f);
    // Edge pixels partly covered by the box come out in between the box and the background.
    const int face = 200;  // the lit face is brighter than this, the background black
    // Above 30 is no longer background and below 200 is not yet the lit face, so only blended edge
    // pixels are left. This holds only if the face really is brighter than 200, which is asserted
    // in each round first.
    auto partial = [](glm::u8vec4 p) { return p.x > 30 && p.x < face; };
    struct Case {
        bool msaa, shadows;
    };
    // Each step flips just one of the two settings and the last returns to the first, so both are
    // switched off and on again while the other is on and while it is off.
    for (const Case& c :
         {Case{true, true}, Case{false, true}, Case{false, false}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.msaa ? "msaa" : "no msaa") + ", " + (c.shadows ? "shadows" : "no shadows"));
        renderer().SetMsaa(c.msaa);
        renderer().SetShadows(c.shadows);
        const Image image = Frame();
        ASSERT_GT(image.At(kWidth / 2, kHeight / 2).x, face);
        EXPECT_EQ(renderer().stats().msaaSamples >= 2, c.msaa);
        EXPECT_EQ(renderer().stats().shadowsDrawn, c.shadows);
        EXPECT_GT(Find(image, Reddish).count, 500);
        const int soft = Find(image, partial).count;
        if (c.msaa) {
            EXPECT_GT(soft, 20);
        } else {
            EXPECT_LT(soft, 5);
        }
    }
}

TEST_F(RenderFrame, PostProcessingWeightFadesItsEffectsIn) {
    Camera& camera = AddCamera({0, 0, 0}, {0, 0, 0});
    // An empty grey scene: every pixel starts out equal, so any difference in the picture comes
    // from the effects.
    camera.backgroundColor = Vec4(0.5f, 0.5f, 0.5f, 1.f);
    PostProcessVolume& volume = scene().CreateGameObject("Post").AddComponent<PostProcessVolume>();
    volume.profile.vignetteIntensity = 1.f;
    volume.profile.saturation = 0.f;
    volume.profile.tint = Vec3(1.f, 0.5f, 0.5f);

    volume.weight = 0.f;
    Image image = Frame();
    const float centre = MeanLuma(image, kWidth / 2, kHeight / 2), corner = MeanLuma(image, 2, 2);
    EXPECT_NEAR(corner, centre, 2.f);
    const glm::u8vec4 plain = image.At(kWidth / 2, kHeight / 2);
    // Grey has equal channels, so a volume at weight 0 must let no tint through.
    EXPECT_NEAR(plain.x, plain.y, 2);

    volume.weight = 1.f;
    image = Frame();
    EXPECT_LT(MeanLuma(image, 2, 2), 0.6f * MeanLuma(image, kWidth / 2, kHeight / 2));
    const glm::u8vec4 tinted = image.At(kWidth / 2, kHeight / 2);
    // The tint halves green and leaves red alone, so the grey turns reddish. The cast to int keeps
    // the arithmetic in plain signed numbers.
    EXPECT_GT(int(tinted.x), int(tinted.y) + 30);

    // Bloom spreads a bright lamp's light onto the pixels around it.
    volume.profile = PostProcessSettings{};
    camera.backgroundColor = Vec4(0.f, 0.f, 0.f, 1.f);
    MeshRenderer& lamp = AddMesh("Lamp", MeshKind::Sphere, {0, 0, 6}, {0.2f, 0.2f, 0.2f, 1});
    lamp.material.emissionColor = Vec3(1.f, 0.8f, 0.6f);
    lamp.material.emissionIntensity = 8.f;
    const glm::ivec2 beside = PixelOf(camera, {0.9f, 0, 6});
    image = Frame();
    // Measured with the lamp already glowing but the bloom not yet turned up, so the rise
    // afterwards is the bloom alone. A half size of 1 keeps the square to 3 x 3 pixels beside the
    // lamp.
    const float dark = MeanLuma(image, beside.x, beside.y, 1);
    volume.profile.bloomIntensity = 1.f;
    image = Frame();
    EXPECT_TRUE(renderer().stats().bloomDrawn);
    EXPECT_GT(MeanLuma(image, beside.x, beside.y, 1), dark + 10.f);
}

TEST_F(RenderFrame, ParticlesAndSeeThroughMeshesBlendOverTheScene) {
    const Camera& camera = AddCamera({0, 0, 0}, {0, 0, 0});
    AddSun({30, 0, 0});
    GameObject& smoke = scene().CreateGameObject("Smoke");
    smoke.transform().setPosition({-1.5f, -0.5f, 6});
    // Particles leave along the emitter's forward axis. Since a positive x angle tips that down,
    // -90 points it straight up, which is why the smoke is looked for half a unit above the
    // emitter.
    smoke.transform().setEulerAngles({-90, 0, 0});
    ParticleSystem& ps = smoke.AddComponent<ParticleSystem>();
    ps.emissionRate = 60.f;
    ps.startSpeed = 0.6f;
    ps.startSize = 0.6f;
    ps.startColor = Vec4(1.f, 1.f, 1.f, 0.8f);
    MeshRenderer& glass = AddMesh("Glass", MeshKind::Box, {1.5f, 0, 6}, {0.1f, 0.9f, 0.1f, 0.5f});
    glass.size = Vec3(1.5f);
    const Image image = Frame(30);
    EXPECT_GT(renderer().stats().particles, 10);
    const glm::ivec2 puff = PixelOf(camera, smoke.transform().position() + Vec3(0, 0.5f, 0));
    // The background is black, so brightness here has to come from the smoke.
    EXPECT_GT(MeanLuma(image, puff.x, puff.y), 40.f);
    // Half see-through: green, but darker than the same box made solid.
    const glm::ivec2 pane = PixelOf(camera, {1.5f, 0, 6});
    const glm::u8vec4 seeThrough = image.At(pane.x, pane.y);
    EXPECT_TRUE(Greenish(seeThrough));
    glass.material.color.w = 1.f;
    const glm::u8vec4 solid = Frame().At(pane.x, pane.y);
    // At half opacity the pane is mixed with the black behind it and loses brightness; at 1
    // nothing shows through and the green gets stronger.
    EXPECT_GT(int(solid.y), int(seeThrough.y) + 10);
}

TEST_F(RenderFrame, ScreenshotIsTheFrameTheRightWayUp) {
    // The camera looks level and the scene has no meshes, so the upper half is sky and the lower
    // half the bottom colour. OpenGL hands rows over from the bottom up, and a missing flip would
    // swap the two.
    Camera& camera = AddCamera({0, 1, 0}, {0, 0, 0}, CameraClearFlags::Sky);
    camera.skyTopColor = Vec3(0.1f, 0.3f, 1.f);
    camera.skyHorizonColor = Vec3(0.6f, 0.7f, 0.9f);
    camera.skyBottomColor = Vec3(0.6f, 0.3f, 0.1f);
    const Image image = Frame();
    const glm::u8vec4 top = image.At(kWidth / 2, 0), bottom = image.At(kWidth / 2, kHeight - 1);
    EXPECT_GT(top.z, top.x + 40) << "the sky is at the top";
    EXPECT_GT(bottom.x, bottom.z + 40) << "the ground colour is at the bottom";

    test::TempFolder folder;
    const std::string path = (folder.path() / "shot.png").string();
    ASSERT_TRUE(renderer().SaveScreenshot(path));
    const std::optional<Image> saved = LoadImageFile(path);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->width, image.width);
    EXPECT_EQ(saved->height, image.height);
    // No frame is run between reading the picture and saving it, so the file has to match it byte
    // for byte.
    EXPECT_EQ(saved->rgba, image.rgba);

    LogCapture quiet;
    EXPECT_FALSE(renderer().SaveScreenshot((folder.path() / "no such folder" / "shot.png").string()));
    // Capturing starts just before the failing call, so the count covers that call alone: a failed
    // save reports itself once.
    EXPECT_EQ(quiet.errorCount(), 1);
}

TEST_F(RenderFrame, OpenGlEsContextDrawsTheSamePicture) {
    // Phones have OpenGL ES 3.0 only; the shaders must build and draw alike there.
    ASSERT_TRUE(Templates::LoadScene(scene(), "render-demo"));
    const Image desktop = Frame(5);

    WindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.hidden = true;
    // A preference and not a demand: opening may fail or give another kind of context, so both are
    // checked below before anything is compared.
    o.preferGles = true;
    std::unique_ptr<Window> es = Window::Open(o);
    if (!es || !es->isGles()) GTEST_SKIP() << "no OpenGL ES context on this system";
    {
        // Declared after the window and inside its own block, so the scene and the renderer
        // attached to that window are destroyed while the window still exists.
        Scene esScene;
        ASSERT_TRUE(Templates::LoadScene(esScene, "render-demo"));
        Renderer& esRenderer = esScene.System<Renderer>();
        ASSERT_TRUE(esRenderer.Attach(*es));
        // As many frames as the desktop picture was given, since the scene moves and pictures
        // taken at different times would differ for that reason alone.
        esScene.RunFrames(5, 1.f / 60.f);
        const Image image = esRenderer.ReadPixels();
        ASSERT_EQ(image.rgba.size(), desktop.rgba.size());
        double difference = 0.0;
        for (size_t i = 0; i < image.rgba.size(); ++i)
            difference += std::abs(int(image.rgba[i]) - int(desktop.rgba[i]));
        // The mean difference over all bytes, alpha included, out of 255. Rounding may vary
        // slightly between the two contexts, but a missing object or a wrong effect would push the
        // mean up.
        EXPECT_LT(difference / double(image.rgba.size()), 2.0);
    }
}

// Pushes one SDL event as a device would deliver it.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

TEST_F(RenderFrame, WindowEventsFeedTheEngineInput) {
    Input& input = scene().System<Input>();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
    Push(key);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 40;
    press.button.y = 30;
    Push(press);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The text field of an SDL event is a fixed array. snprintf keeps within its size and always
    // ends the string.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "Xe 1");
    Push(text);
    // Pumping empties SDL's queue into the input, and the tick after it makes those events
    // current. The checks need both, in this order.
    window_->PumpEvents(&input);
    scene().Tick(1.f / 60.f);

    EXPECT_TRUE(input.GetKeyDown(KeyCode::LeftShift));
    EXPECT_TRUE(input.mouseButton(0));
    EXPECT_EQ(window_->typedText(), "Xe 1");
    ASSERT_EQ(input.touchCount(), 1);
    const Touch& touch = input.GetTouch(0);
    EXPECT_EQ(touch.fingerId, 0);
    EXPECT_EQ(touch.phase, TouchPhase::Began);
    // SDL counts y from the top and the input from the bottom, so 30 becomes 180 - 30 = 150.
    EXPECT_EQ(touch.position, Vec2(40.f, float(kHeight - 30)));  // pixels from the bottom left

    // Copied from the press, so the button and position are the same and the touch ends without
    // having moved.
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    Push(release);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    window_->PumpEvents(&input);
    scene().Tick(1.f / 60.f);
    // No key-up was sent, so shift is still held, although the frame in which it went down is
    // over.
    EXPECT_TRUE(input.GetKey(KeyCode::LeftShift));
    EXPECT_FALSE(input.mouseButton(0));
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    // Typed text belongs to a single pump: the second one brought none, so the string is empty
    // again and nothing is entered twice.
    EXPECT_EQ(window_->typedText(), "");
    // A quit event is only noted here. The window stays usable, and whoever runs the loop decides
    // when to stop.
    EXPECT_TRUE(window_->quitRequested());
}

}  // namespace
}  // namespace rl
