/*
 * Runs a scene's rigid bodies, colliders, joints and ray casts on a Bullet dynamics world.
 * Components register through Add and get a state object here; nothing is built in Bullet until
 * Prepare compares each component with what was last built and rebuilds what differs. FixedStep
 * then runs one way: prepare, push changed Transforms into Bullet, apply requested moves and
 * forces, step, write poses back, report contacts. Ray casts go through SyncTransforms, which does
 * the first two stages without stepping. Solids on a body share its one Bullet object, triggers
 * ride along as objects of their own, and colliders without a body become static objects. Contact
 * pairs are kept sorted by collider serial, so two steps can be merged into enter and exit events.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletBridge.h"

namespace rl {

using namespace physics;

namespace {

// Bullet reads a mass of 0 as an immovable body, so dynamic bodies are held above it.
constexpr float kMinMass = 1e-6f;
// Floor for shape sizes, so a collider scaled down to nothing still yields a usable Bullet shape.
// Volume works on the unfloored size, so such a collider adds no mass.
constexpr float kMinExtent = 1e-4f;
// Bounds the ray's end point, so an infinite maxDistance does not produce infinite or NaN
// coordinates.
constexpr float kMaxRayLength = 1e6f;

// The user pointer is set to an ObjectTag held in a component's state or in a TriggerRider, so the
// tag has to outlive the Bullet object. The result is null for an object that was given no tag.
const ObjectTag* TagOf(const btCollisionObject& o) { return static_cast<const ObjectTag*>(o.getUserPointer()); }

// The range check comes first because shifting a 32-bit mask by a negative amount or by 32 and
// more is undefined.
bool LayerBit(unsigned mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0; }

// Bullet scales velocity by (1 - d)^dt each step; games expect 1 / (1 + dt·drag).
btScalar DampingFor(float drag, float dt) {
    // Solves (1 - d)^dt = 1 / (1 + dt·drag) for d. With drag 2 and dt 0.02 that is 1 - 1.04^-50,
    // about 0.859, and 0.141^0.02 gives back 0.9615 = 1 / 1.04. The guard also keeps dt = 0 out of
    // the division in the exponent.
    if (drag <= 0.f || dt <= 0.f) return 0;
    return btScalar(1) - std::pow(btScalar(1) + btScalar(dt * drag), btScalar(-1) / btScalar(dt));
}

// Used only as a weight for sharing a body's mass among its solids. A capsule's height includes
// both caps: radius 0.5 and height 2 leave a cylinder of length 1, so 0.785 + 0.524 = 1.309. A
// height below the diameter counts as a sphere.
float Volume(const ColliderGeometry& g) {
    constexpr float pi = 3.14159265f;
    switch (g.kind) {
        case ColliderGeometry::Kind::Box: return 8.f * g.halfExtents.x * g.halfExtents.y * g.halfExtents.z;
        case ColliderGeometry::Kind::Sphere: return 4.f / 3.f * pi * g.radius * g.radius * g.radius;
        case ColliderGeometry::Kind::Capsule: {
            const float cylinder = std::max(0.f, g.height - 2.f * g.radius);
            return pi * g.radius * g.radius * cylinder + 4.f / 3.f * pi * g.radius * g.radius * g.radius;
        }
    }
    return 0.f;
}

// Builds the shape in the collider's own frame, with sizes already scaled to world units; the
// caller supplies the pose. The caller also owns the result and must keep it alive as long as a
// Bullet object points at it.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderGeometry& g) {
    switch (g.kind) {
        case ColliderGeometry::Kind::Box: {
            // Bullet keeps the margin inside the box and thins it for thin boxes itself.
            return std::make_unique<btBoxShape>(ToBt(glm::max(g.halfExtents, Vec3(kMinExtent))));
        }
        case ColliderGeometry::Kind::Sphere: return std::make_unique<btSphereShape>(std::max(g.radius, kMinExtent));
        case ColliderGeometry::Kind::Capsule: {
            const float r = std::max(g.radius, kMinExtent);
            // Bullet's capsule takes the length between the cap centres, not the full height:
            // height 2 with radius 0.5 becomes 1.
            const float cylinder = std::max(0.f, g.height - 2.f * r);
            if (g.direction == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (g.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
    }
    return nullptr;
}

// The collider's frame relative to the body's object (rigid, in world units) and its shape.
ColliderBuild BuildOf(const Collider& c, const Rigidbody* home) {
    // Without a home the position and rotation keep their defaults, because a static collider's
    // pose is tracked by PushTransforms. A moved static collider therefore compares equal in
    // Prepare and is shifted, not rebuilt.
    const Transform& t = c.transform();
    ColliderBuild b;
    b.geometry = c.geometry(t.lossyScale());
    b.trigger = c.isTrigger;
    if (home) {
        // Locals only, so the result does not drift as the body moves.
        const Transform& bodyT = home->transform();
        Vec3 p = c.center;
        Quat q = IdentityQuat();
        // Climbs from the collider to just below the body, applying scale, rotation and
        // translation at each level. A centre of (1,0,0) on a child with scale 2 at (3,0,0)
        // becomes (5,0,0); a body scale of 2 then makes it (10,0,0). A collider on the body's own
        // object skips the loop.
        for (const Transform* x = &t; x && x != &bodyT; x = x->parent()) {
            p = x->localRotation() * (p * x->localScale()) + x->localPosition();
            q = x->localRotation() * q;
        }
        b.position = bodyT.lossyScale() * p;
        b.rotation = q;
    }
    return b;
}

// The settings whose change forces a rebuild. Drag, gravity use and freeze flags are left out
// because ApplyForces reads them from the component every step.
BodyBuild BuildOf(const Rigidbody& rb) {
    return {rb.mass, rb.centerOfMass, rb.automaticCenterOfMass, rb.isKinematic};
}

// The matrix a bᵀ, needed for the parallel axis term of the inertia tensor.
btMatrix3x3 Outer(const btVector3& a, const btVector3& b) {
    return btMatrix3x3(a.x() * b.x(), a.x() * b.y(), a.x() * b.z(), a.y() * b.x(), a.y() * b.y(), a.y() * b.z(),
                       a.z() * b.x(), a.z() * b.y(), a.z() * b.z());
}

// Tolerant test, since the transform comes from a product with an inverse and from an iterative
// diagonalisation, which rarely give exact zeros and ones.
bool IsIdentity(const btTransform& t) {
    constexpr btScalar eps = 1e-6f;
    if (t.getOrigin().length2() > eps * eps) return false;
    const btMatrix3x3& m = t.getBasis();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::abs(m[r][c] - (r == c ? 1 : 0)) > eps) return false;
    return true;
}

// A frame at `origin` whose column `column` (0 or 2) points along `axis`.
btTransform FrameAt(Vec3 origin, Vec3 axis, int column) {
    btVector3 n = ToBt(axis);
    // An axis shorter than about 1e-6 has no usable direction, so x stands in for it instead of a
    // division by nearly zero.
    n = n.length2() > 1e-12f ? n.normalized() : btVector3(1, 0, 0);
    btVector3 p, q;
    btPlaneSpace1(n, p, q);  // q = n × p, so (p, q, n) and (n, p, q) are right-handed
    const btVector3 c0 = column == 0 ? n : p;
    const btVector3 c1 = column == 0 ? p : q;
    const btVector3 c2 = column == 0 ? q : n;
    // The constructor takes rows, so listing the x parts first, then y, then z, puts c0, c1 and c2
    // into the columns.
    const btMatrix3x3 basis(c0.x(), c1.x(), c2.x(), c0.y(), c1.y(), c2.y(), c0.z(), c1.z(), c2.z());
    return btTransform(basis, ToBt(origin));
}

// 0 on a frozen world axis, 1 on a free one. ApplyForces hands it to Bullet for the solver and
// also multiplies the velocity by it, so motion already present on a newly frozen axis stops.
btVector3 LinearFactor(const Rigidbody& rb) {
    return {rb.freezePositionX ? 0.f : 1.f, rb.freezePositionY ? 0.f : 1.f, rb.freezePositionZ ? 0.f : 1.f};
}

btVector3 AngularFactor(const Rigidbody& rb) {
    return {rb.freezeRotationX ? 0.f : 1.f, rb.freezeRotationY ? 0.f : 1.f, rb.freezeRotationZ ? 0.f : 1.f};
}

}  // namespace

// --- Bullet plumbing -------------------------------------------------------------

// Layers decide per step, so changing an object's layer takes effect at once. Response is
// refused too: a pair that stops colliding keeps its last contact points for a while.
class PhysicsWorld::Dispatcher : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, const PhysicsWorld& world)
        : btCollisionDispatcher(config), world_(world) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsCollision(a, b) && !world_.Ignores(world_.LayerOf(*a), world_.LayerOf(*b));
    }
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsResponse(a, b) && !world_.Ignores(world_.LayerOf(*a), world_.LayerOf(*b));
    }

private:
    const PhysicsWorld& world_;
};

// Which kinds of object meet at all; objects are re-added when their kind changes.
class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld& world) : world_(world) {}
    // Bullet asks this when two bounding boxes begin to overlap and then keeps the pair. The
    // answer must therefore hold for as long as both objects stay in the world, which is why
    // layers are left to the Dispatcher.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world_.PairAllowed(*static_cast<const btCollisionObject*>(p0->m_clientObject),
                                  *static_cast<const btCollisionObject*>(p1->m_clientObject));
    }

private:
    const PhysicsWorld& world_;
};

namespace {

// Bullet's default pools hold 4,096 contact manifolds and as many collision algorithms and are
// written through when made: 4.4 MB of memory touched, a thousand page faults at every start,
// for worlds that never have more than a few dozen touching pairs. Past these, Bullet takes
// from the heap, with the same results.
btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

// Member order matters: the world is handed the addresses of the configuration, dispatcher,
// broadphase and solver, so it is declared after them and destroyed before them. The PhysicsWorld
// passed in is still being constructed, so it may only be stored here, not used.
struct PhysicsWorld::Bullet {
    explicit Bullet(const PhysicsWorld& w)
        : config(SmallPools()), dispatcher(&config, w), filter(w), world(&dispatcher, &broadphase, &solver, &config),
          fixedBody(0, nullptr, nullptr) {
        // With this callback set, Bullet no longer applies its own group and mask test;
        // PairAllowed alone decides which pairs exist.
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Jointed chains (the fallen rider) come to rest instead of jittering with more passes.
        world.getSolverInfo().m_numIterations = 20;
    }
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter;
    btDiscreteDynamicsWorld world;
    btRigidBody fixedBody;  // the world side of joints attached to nothing
};

// One touching pair of colliders, as kept from step to step. Ordering the two by serial gives each
// pair a single key, whichever way round Bullet reports it.
struct PhysicsWorld::ContactPair {
    Collider* a = nullptr;  // the lower serial
    Collider* b = nullptr;
    std::uint64_t keyA = 0, keyB = 0;  // their serials
    Rigidbody* homeA = nullptr;        // their bodies when last seen touching
    Rigidbody* homeB = nullptr;
    bool trigger = false;
    Vec3 point{0.f};
    Vec3 normal{0.f};    // toward a
    Vec3 relative{0.f};  // b's velocity relative to a's, before the step
};

// A begun contact if enter is set, an ended one otherwise. It holds a copy of the pair, so the
// contact list can change while events are being delivered.
struct PhysicsWorld::ContactEvent {
    ContactPair pair;
    bool enter = false;
};

namespace {
template <class P>
bool KeyLess(const P& x, const P& y) {
    // Orders by the lower serial, then the higher. Sorting, merging and the search in IsTouching
    // all depend on this same order.
    return x.keyA != y.keyA ? x.keyA < y.keyA : x.keyB < y.keyB;
}
}  // namespace

// --- construction --------------------------------------------------------------------

// Gravity is applied per body (useGravity), so Bullet's own world gravity stays unused.
PhysicsWorld::PhysicsWorld(Scene&) : bt_(std::make_unique<Bullet>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    // Components may outlive the world: leave them without Bullet objects and without a world.
    for (Joint* j : joints_) {
        DropJoint(*j);
        j->world_ = nullptr;
        j->state_.reset();
    }
    for (Collider* c : colliders_) {
        RemoveStatic(*c);
        c->world_ = nullptr;
    }
    for (Rigidbody* rb : bodies_) {
        RemoveBodyFromWorld(*rb);
        rb->world_ = nullptr;
        rb->state_.reset();
    }
    // The riders' tags point at colliders, and PairAllowed reads the state behind them, so
    // collider state is released only after the bodies and their riders have left the Bullet
    // world.
    for (Collider* c : colliders_) c->state_.reset();
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() { return bt_->world; }

int PhysicsWorld::bodyCount() const {
    // Counts bodies that are in the Bullet world now; one that has been added but not yet prepared
    // is not included.
    int n = 0;
    for (const Rigidbody* rb : bodies_) n += rb->state_ && rb->state_->inWorld;
    return n;
}

// Keeps the table symmetric, so a lookup may take the layers in either order: ignoring 3 and 5
// sets bit 5 of entry 3 and bit 3 of entry 5. Layers outside 0 to 31 are left alone.
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (ignore) {
        ignoredLayers_[size_t(a)] |= 1u << b;
        ignoredLayers_[size_t(b)] |= 1u << a;
    } else {
        ignoredLayers_[size_t(a)] &= ~(1u << b);
        ignoredLayers_[size_t(b)] &= ~(1u << a);
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const { return Ignores(a, b); }

bool PhysicsWorld::Ignores(int a, int b) const {
    // An out-of-range layer ignores nothing, so objects on it collide with all layers.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (ignoredLayers_[size_t(a)] >> b) & 1u;
}

// --- registration ------------------------------------------------------------------

void PhysicsWorld::Add(Rigidbody& rb) {
    // The version is part of the key for each collider's cached home, its cached frame and the
    // write order. Whatever changes the set of usable bodies must raise it, or colliders would
    // stay with the wrong body.
    ++bodySetVersion_;
    rb.world_ = this;
    rb.state_ = std::make_unique<Rigidbody::State>();
    rb.state_->tag.body = &rb;
    bodies_.push_back(&rb);
}

void PhysicsWorld::Add(Collider& c) {
    c.world_ = this;
    // Serials only grow, so contacts are ordered by registration and not by memory address, which
    // keeps the order of events repeatable.
    c.serial_ = nextSerial_++;
    c.state_ = std::make_unique<Collider::State>();
    c.state_->tag.collider = &c;
    colliders_.push_back(&c);
}

// Only registers the joint. The constraint is made in Prepare, once the bodies it needs are in the
// world.
void PhysicsWorld::Add(Joint& j) {
    j.world_ = this;
    j.state_ = std::make_unique<Joint::State>();
    joints_.push_back(&j);
}

// Takes the body out of Bullet but leaves it registered. Its colliders become homeless, and the
// raised version makes the next Prepare look for another body above them or build them as static
// objects.
void PhysicsWorld::BodyDisabled(Rigidbody& rb) {
    ++bodySetVersion_;
    if (!rb.state_) return;
    // Must come before the resets below: the world may not keep pointers to the body, its riders
    // or their shapes once these are freed.
    RemoveBodyFromWorld(rb);
    Rigidbody::State& s = *rb.state_;
    for (Collider* c : colliders_)
        if (c->state_ && c->state_->home == &rb) {
            c->state_->home = nullptr;
            c->state_->builtValid = false;
        }
    s.riders.clear();
    s.body.reset();
    s.compound.reset();
    s.childShapes.clear();
    s.members.clear();
    s.emptyShape.reset();
    s.dirty = true;
}

// Final removal. Once the body is out of bodies_, IsKnown fails for it, and that is how Deliver
// recognises a contact whose recorded body is gone.
void PhysicsWorld::Forget(Rigidbody& rb) {
    BodyDisabled(rb);
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &rb), bodies_.end());
    writeOrder_.erase(std::remove(writeOrder_.begin(), writeOrder_.end(), &rb), writeOrder_.end());
    for (Joint* j : joints_)
        if (j->connectedBody == &rb) {
            // A null connectedBody normally means attached to the world. The flag tells the two
            // cases apart, so a joint whose partner vanished lets go instead of pinning its body
            // in mid-air.
            j->connectedBody = nullptr;
            j->connectionLost_ = true;
        }
    rb.state_.reset();
    rb.world_ = nullptr;
}

// Detaches the collider at once, although its body is rebuilt later. Ending the contacts comes
// last because it runs handlers, which should find the collider already detached.
void PhysicsWorld::ColliderDisabled(Collider& c) {
    if (!c.state_) return;
    Collider::State& s = *c.state_;
    if (s.home && s.home->state_) {
        Rigidbody::State& bs = *s.home->state_;
        // The stale child shape stays until the rebuild before the next step or query.
        for (Collider*& m : bs.members)
            if (m == &c) m = nullptr;
        for (size_t i = 0; i < bs.riders.size(); ++i)
            if (bs.riders[i]->collider == &c) {
                // A rider is an object of its own, so it can go right away; it has to leave the
                // world before the erase frees it.
                if (bs.inWorld) bt_->world.removeCollisionObject(bs.riders[i]->object.get());
                bs.riders.erase(bs.riders.begin() + long(i));
                break;
            }
        bs.dirty = true;
    }
    s.home = nullptr;
    s.builtValid = false;
    RemoveStatic(c);
    EndContactsOf(c, true);
}

void PhysicsWorld::Forget(Collider& c) {
    // Clearing the contacts without delivery first leaves nothing for the call to ColliderDisabled
    // to report, so a collider that is being forgotten sends no exit events.
    EndContactsOf(c, false);
    ColliderDisabled(c);
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
    c.state_.reset();
    c.world_ = nullptr;
}

// The joint's state survives with its captured frames, so enabling it again restores the old rest
// pose unless its anchor, axis or connected body changed.
void PhysicsWorld::JointDisabled(Joint& j) { DropJoint(j); }

void PhysicsWorld::Forget(Joint& j) {
    DropJoint(j);
    joints_.erase(std::remove(joints_.begin(), joints_.end(), &j), joints_.end());
    j.state_.reset();
    j.world_ = nullptr;
}

// Compares addresses only and never dereferences rb, so it can be asked about a pointer that may
// have outlived its body.
bool PhysicsWorld::IsKnown(const Rigidbody* rb) const {
    return rb && std::find(bodies_.begin(), bodies_.end(), rb) != bodies_.end();
}

// Finds the nearest usable body, starting at the collider's own object and climbing to the root.
// It visits every component on the way with a dynamic_cast, which is why Prepare caches the
// answer.
Rigidbody* PhysicsWorld::FindHome(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        for (const auto& comp : t->gameObject().components()) {
            auto* rb = dynamic_cast<Rigidbody*>(comp.get());
            if (rb && rb->live_ && !rb->isDestroyed() && rb->state_ && rb->world_ == this) return rb;
        }
    return nullptr;
}

// --- the fixed step ----------------------------------------------------------------

void PhysicsWorld::FixedStep(float dt) {
    if (dt <= 0.f) return;
    Prepare();
    PushTransforms();
    ApplyMoves();
    ApplyForces(dt);
    // With maxSubSteps 0 Bullet takes exactly one step of length dt, with no internal accumulator
    // and no interpolation.
    bt_->world.stepSimulation(dt, 0, dt);
    WriteBack();
    ReportContacts();
}

// Brings queries up to date between steps. Setting a world transform does not move the object's
// box in the broadphase, so rays would miss it without updateAabbs; the flag spares that work when
// nothing has moved.
void PhysicsWorld::SyncTransforms() {
    Prepare();
    PushTransforms();
    if (aabbsStale_) {
        bt_->world.updateAabbs();
        aabbsStale_ = false;
    }
}

// Brings Bullet in line with the components. Bodies are only marked in the first two passes and
// rebuilt in the third, so several changed colliders cost one rebuild. Joints come last because
// rebuilding a body drops its joints and because constraints need finished bodies.
void PhysicsWorld::Prepare() {
    for (Rigidbody* rb : bodies_) {
        if (!rb->live_) continue;
        Rigidbody::State& s = *rb->state_;
        if (!s.body || !(BuildOf(*rb) == s.built)) s.dirty = true;
    }
    for (Collider* c : colliders_) {
        if (!c->live_) continue;
        Collider::State& s = *c->state_;
        const std::uint64_t hierarchy = Transform::hierarchyVersion();
        // The home can change only when the hierarchy or the set of bodies does, so the search is
        // repeated only when one of the two versions differs.
        if (s.homeHierarchy != hierarchy || s.homeBodies != bodySetVersion_) {
            s.homeHierarchy = hierarchy;
            s.homeBodies = bodySetVersion_;
            s.foundHome = FindHome(*c);
        }
        Rigidbody* home = s.foundHome;
        if (home != s.home) {
            // The body that lost the collider still holds its shape, so it must be rebuilt too,
            // not just the new home.
            if (s.home) s.home->state_->dirty = true;
            RemoveStatic(*c);
            s.home = home;
            s.builtValid = false;
        }
        if (home) {
            if (!s.builtValid || !(BuildOnBody(*c, *home) == s.built)) home->state_->dirty = true;
        } else if (!s.object || !(BuildOf(*c, nullptr) == s.built)) {
            BuildStatic(*c);
        }
    }
    for (Rigidbody* rb : bodies_)
        if (rb->live_ && rb->state_->dirty) RebuildBody(*rb);
    for (Joint* j : joints_)
        if (j->live_) BuildJoint(*j);
}

// BuildOf for a collider on a body, reusing the frame and scale while nothing they come from
// changed: the body moving every step does not change them.
ColliderBuild PhysicsWorld::BuildOnBody(const Collider& c, const Rigidbody& home) {
    // The cached frame is valid while no Transform between collider and body has a local stamp
    // newer than the clock read when it was stored: stored at 40, a child changed at 41 forces a
    // new calculation. The body's own Transform is left out of the stamps, so its scale is
    // compared separately.
    Collider::State& s = *c.state_;
    const Transform& bodyT = home.transform();
    std::uint64_t newest = 0;
    for (const Transform* x = &c.transform(); x && x != &bodyT; x = x->parent()) newest = std::max(newest, x->localStamp());
    const Vec3 bodyScale = bodyT.lossyScale();
    if (s.frameCached && newest <= s.frameClock && s.frameHierarchy == Transform::hierarchyVersion() &&
        s.frameBodies == bodySetVersion_ && bodyScale == s.frameBodyScale && c.center == s.frameCenter) {
        ColliderBuild b;
        // Geometry and the trigger flag are read fresh even when the frame is reused, so a changed
        // radius or size is still noticed by Prepare.
        b.geometry = c.geometry(s.frameScale);
        b.trigger = c.isTrigger;
        b.position = s.framePosition;
        b.rotation = s.frameRotation;
        return b;
    }
    const ColliderBuild b = BuildOf(c, &home);
    s.frameCached = true;
    s.frameClock = Transform::localClock();
    s.frameHierarchy = Transform::hierarchyVersion();
    s.frameBodies = bodySetVersion_;
    s.frameBodyScale = bodyScale;
    s.frameCenter = c.center;
    s.frameScale = c.transform().lossyScale();
    s.framePosition = b.position;
    s.frameRotation = b.rotation;
    return b;
}

void PhysicsWorld::RemoveBodyFromWorld(Rigidbody& rb) {
    // Comes before the inWorld test, so no constraint is left referring to the body on any path.
    // The Bullet body itself is kept, and with it the velocities that RebuildBody reads.
    DropJointsOf(rb);
    Rigidbody::State& s = *rb.state_;
    if (!s.inWorld) return;
    bt_->world.removeRigidBody(s.body.get());
    for (auto& r : s.riders) bt_->world.removeCollisionObject(r->object.get());
    s.inWorld = false;
}

// Makes or remakes the Bullet body from the component and its live colliders. It has to leave the
// world and join again, because pairs that the filter judged under the old kind or shape would
// otherwise remain. An existing body keeps its motion; a new one starts from the pending
// velocities.
void PhysicsWorld::RebuildBody(Rigidbody& rb) {
    Rigidbody::State& s = *rb.state_;
    const Transform& t = rb.transform();
    const bool existed = s.body != nullptr;
    btVector3 linear = existed ? s.body->getLinearVelocity() : ToBt(rb.pendingVelocity_);
    btVector3 angular = existed ? s.body->getAngularVelocity() : ToBt(rb.pendingAngularVelocity_);
    const btVector3 oldCenter = existed ? s.body->getCenterOfMassPosition() : btVector3(0, 0, 0);
    RemoveBodyFromWorld(rb);

    struct Part {
        Collider* collider;
        ColliderBuild build;
    };
    // Solids share the body's shape and mass. Triggers have no mass and must not push, which
    // Bullet decides per object and not per child shape, so they become separate objects further
    // down.
    std::vector<Part> solids, triggers;
    for (Collider* c : colliders_) {
        if (!c->live_ || c->state_->home != &rb) continue;
        Part p{c, BuildOf(*c, &rb)};
        c->state_->built = p.build;
        c->state_->builtValid = true;
        (p.build.trigger ? triggers : solids).push_back(p);
    }

    // Mass properties: centre of mass, then the inertia tensor about it from each solid's
    // volume share, diagonalised so the body frame lies along the principal axes.
    const BodyBuild cfg = BuildOf(rb);
    const float mass = std::max(cfg.mass, kMinMass);
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<float> volumes;
    float totalVolume = 0.f;
    for (const Part& p : solids) {
        shapes.push_back(MakeShape(p.build.geometry));
        volumes.push_back(Volume(p.build.geometry));
        totalVolume += volumes.back();
    }
    // The centre in the body object's frame. An explicit one is scaled to world units; an
    // automatic one is the volume-weighted mean of the solids' positions. Volumes 1 and 3 at x = 0
    // and x = 4 give 4 · 3/4 = 3. Without volume it stays at the origin.
    btVector3 center(0, 0, 0);
    if (!cfg.automaticCenterOfMass) {
        center = ToBt(t.lossyScale() * cfg.centerOfMass);
    } else if (totalVolume > 0.f) {
        for (size_t i = 0; i < solids.size(); ++i) center += ToBt(solids[i].build.position) * (volumes[i] / totalVolume);
    }
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (totalVolume > 0.f) {
        for (size_t i = 0; i < solids.size(); ++i) {
            // Each solid gets mass by its share of the volume: with mass 8 and volumes 1 and 3
            // that is 2 and 6.
            const float m = mass * volumes[i] / totalVolume;
            btVector3 local;
            shapes[i]->calculateLocalInertia(m, local);
            const btMatrix3x3 r(ToBt(solids[i].build.rotation));
            btMatrix3x3 diag;
            diag.setValue(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
            // Parallel axes: m (|d|² E - d dᵀ).
            const btVector3 d = ToBt(solids[i].build.position) - center;
            // Moves a solid's inertia from its own centre to the body's. With mass 2 and d =
            // (-3,0,0) this adds 2 · 9 = 18 about y and z and nothing about x, as the offset lies
            // along x.
            const btMatrix3x3 shift = (btMatrix3x3::getIdentity() * d.length2() - Outer(d, d)) * btScalar(m);
            tensor += r * diag * r.transpose() + shift;
        }
    } else {
        // No volume to go by: a unit cube's inertia.
        tensor.setValue(mass / 6.f, 0, 0, 0, mass / 6.f, 0, 0, 0, mass / 6.f);
    }
    btMatrix3x3 principal;
    // Bullet stores inertia as three numbers along the body's axes, so the tensor has to be
    // diagonal. Afterwards it holds the principal moments, and principal is the rotation from
    // those axes to the object's frame.
    tensor.diagonalize(principal, btScalar(1e-6), 32);
    // Bullet treats a zero moment as an axis that cannot turn, so each one is kept slightly above
    // zero.
    const btVector3 inertia(std::max(tensor[0][0], btScalar(1e-9)), std::max(tensor[1][1], btScalar(1e-9)),
                            std::max(tensor[2][2], btScalar(1e-9)));
    // The Bullet body lives in this frame, not in the object's. World pose of the body = object
    // pose * centerOfMassFrame, and WriteBack applies the inverse to return.
    s.centerOfMassFrame = btTransform(principal, center);
    const btTransform toCenter = s.centerOfMassFrame.inverse();

    // Shape: the single solid as it is when it sits on the centre of mass, else a compound.
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCompoundShape> empty;
    btCollisionShape* shape = nullptr;
    std::vector<Collider*> members;
    for (const Part& p : solids) members.push_back(p.collider);
    // Skipping the compound saves a level of indirection in collision tests, but is possible only
    // when the solid needs no offset. ColliderOf knows the case by the missing compound and a
    // single member.
    if (solids.size() == 1 && IsIdentity(toCenter * ToBt(solids[0].build.position, solids[0].build.rotation))) {
        shape = shapes[0].get();
    } else if (!solids.empty()) {
        compound = std::make_unique<btCompoundShape>(true, int(solids.size()));
        // Children are added in the order of solids, the same as in members, so a child index from
        // a contact or ray names its collider.
        for (size_t i = 0; i < solids.size(); ++i)
            compound->addChildShape(toCenter * ToBt(solids[i].build.position, solids[i].build.rotation), shapes[i].get());
        shape = compound.get();
    } else {
        // A body without solids still moves and carries its triggers. The shape is held apart from
        // s.compound, so ColliderOf and ReportContacts do not take it for a real compound.
        empty = std::make_unique<btCompoundShape>(false, 0);
        shape = empty.get();
    }

    if (!s.body) {
        // No motion state is given: poses are set directly and read back in WriteBack.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        s.body = std::make_unique<btRigidBody>(info);
        s.body->setUserPointer(&s.tag);
    } else {
        s.body->setCollisionShape(shape);
    }
    // The old shapes go only now that nothing refers to them.
    s.childShapes = std::move(shapes);
    s.compound = std::move(compound);
    s.emptyShape = std::move(empty);
    s.members = std::move(members);

    btRigidBody& body = *s.body;
    // Read before setMassProps, which sets the static flag by itself when the mass is 0. Writing
    // the saved flags afterwards removes it again, so the two calls must stay in this order.
    const int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (cfg.isKinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);  // not static: it moves
    } else {
        body.setMassProps(mass, inertia);
        body.setCollisionFlags(flags);
    }
    body.setFlags(BT_DISABLE_WORLD_GRAVITY);  // gravity is ours per body; no gyroscopic terms
    const btTransform pose = ToBt(t.position(), t.rotation()) * s.centerOfMassFrame;
    body.setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the gap between this pose and the world
    // transform. Leaving the old value here would turn the rebuild into a sudden burst of speed.
    body.setInterpolationWorldTransform(pose);
    // The world-space inverse inertia depends on the rotation just set, and the pending angular
    // impulse below uses it.
    body.updateInertiaTensor();
    if (cfg.isKinematic) {
        linear.setZero();
        angular.setZero();
    } else if (existed) {
        // When the centre shifts on a spinning body, the new centre moves at a different speed.
        // Spin (0,0,2) and a shift of (1,0,0) add (0,2,0), so the body's other points keep their
        // velocities.
        linear += angular.cross(pose.getOrigin() - oldCenter);  // the new centre's velocity
    }
    body.setLinearVelocity(linear);
    body.setAngularVelocity(angular);
    body.setInterpolationLinearVelocity(linear);
    body.setInterpolationAngularVelocity(angular);
    // An impulse given before the body existed had to wait for the inertia that was only worked
    // out now. It applies to a new dynamic body only, and all pending values are cleared either
    // way.
    if (!existed && !cfg.isKinematic && rb.pendingAngularImpulse_ != Vec3(0.f))
        body.setAngularVelocity(angular + body.getInvInertiaTensorWorld() * ToBt(rb.pendingAngularImpulse_));
    rb.pendingVelocity_ = rb.pendingAngularVelocity_ = rb.pendingAngularImpulse_ = Vec3(0.f);
    // Keeps Bullet from putting the body to sleep on its own.
    body.forceActivationState(DISABLE_DEACTIVATION);

    s.riders.clear();
    for (const Part& p : triggers) {
        auto r = std::make_unique<TriggerRider>();
        r->collider = p.collider;
        r->shape = MakeShape(p.build.geometry);
        r->object = std::make_unique<btCollisionObject>();
        r->object->setCollisionShape(r->shape.get());
        // Kinematic because the rider is placed by FollowBody and not by the solver, and without
        // contact response so it reports overlaps but pushes nothing.
        r->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        r->object->forceActivationState(DISABLE_DEACTIVATION);
        r->offset = toCenter * ToBt(p.build.position, p.build.rotation);
        r->object->setWorldTransform(pose * r->offset);
        // The tag names both the body and the collider: PairAllowed uses the first to reject
        // overlaps with the rider's own body, ColliderOf the second to identify the trigger.
        r->tag = {&rb, p.collider};
        r->object->setUserPointer(&r->tag);
        s.riders.push_back(std::move(r));
    }

    // The pair filter reads the built kind, so it is set before the body joins.
    s.built = cfg;
    s.dirty = false;
    bt_->world.addRigidBody(&body);
    for (auto& r : s.riders) bt_->world.addCollisionObject(r->object.get());
    s.inWorld = true;
    // Records the pose just used, so the next PushTransforms does not mistake it for a move made
    // from outside.
    s.syncedPosition = t.position();
    s.syncedRotation = t.rotation();
    aabbsStale_ = true;
}

// The collider's centre goes into the object's position and not into the shape, so a changed
// centre or Transform only needs PushTransforms to move the object.
void PhysicsWorld::BuildStatic(Collider& c) {
    RemoveStatic(c);
    Collider::State& s = *c.state_;
    s.built = BuildOf(c, nullptr);
    s.builtValid = true;
    s.shape = MakeShape(s.built.geometry);
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (s.built.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.object->setCollisionFlags(flags);
    const Transform& t = c.transform();
    s.syncedPosition = t.TransformPoint(c.center);
    s.syncedRotation = t.rotation();
    s.object->setWorldTransform(ToBt(s.syncedPosition, s.syncedRotation));
    s.object->setUserPointer(&s.tag);
    // The two filter arguments do not decide pairs here, because PairFilter replaces Bullet's own
    // mask test.
    bt_->world.addCollisionObject(s.object.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
    aabbsStale_ = true;
}

// Does nothing for a collider that is part of a body, since only static ones own an object here.
// The object leaves the world first and is freed before the shape it points to.
void PhysicsWorld::RemoveStatic(Collider& c) {
    if (!c.state_ || !c.state_->object) return;
    bt_->world.removeCollisionObject(c.state_->object.get());
    c.state_->object.reset();
    c.state_->shape.reset();
}

void PhysicsWorld::FollowBody(Rigidbody& rb) {
    Rigidbody::State& s = *rb.state_;
    // The offset is relative to the centre-of-mass frame, the same frame as the body's world
    // transform. Whoever sets the body's pose must call this too, or its triggers stay behind.
    for (auto& r : s.riders) r->object->setWorldTransform(s.body->getWorldTransform() * r->offset);
}

void PhysicsWorld::PushTransforms() {
    bool moved = false;
    for (Rigidbody* rb : bodies_) {
        if (!rb->live_ || !rb->state_->inWorld) continue;
        Rigidbody::State& s = *rb->state_;
        const Transform& t = rb->transform();
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        // The synced pose is what the Transform returned after the last exchange, so any
        // difference means other code moved the object. Exact comparison is enough, as both sides
        // come from the same Transform.
        if (p == s.syncedPosition && q == s.syncedRotation) continue;
        // A move asked for before this teleport is stale.
        if ((rb->hasMovePosition_ || rb->hasMoveRotation_) &&
            (rb->moveAskedAtPosition_ != p || rb->moveAskedAtRotation_ != q))
            rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
        const btTransform target = ToBt(p, q) * s.centerOfMassFrame;
        if (s.built.isKinematic) {
            s.body->setWorldTransform(target);  // the step derives its velocity from the move
        } else {
            // Also sets the interpolation pose, so the jump does not count as motion. The body is
            // woken because a sleeping one would hang at its new place without falling.
            s.body->setCenterOfMassTransform(target);
            rb->WakeUp();
        }
        s.syncedPosition = p;
        s.syncedRotation = q;
        FollowBody(*rb);
        moved = true;
    }
    for (Collider* c : colliders_) {
        if (!c->live_ || !c->state_->object) continue;
        Collider::State& s = *c->state_;
        const Transform& t = c->transform();
        // Most static colliders (the track) never move: their pose is not worked out again.
        const std::uint64_t stamp = t.worldPoseStamp();
        // The centre is compared as well because it belongs to the collider and does not show in
        // the Transform's stamp. A stamp of 0 never takes this shortcut.
        if (stamp != 0 && stamp == s.syncedStamp && c->center == s.syncedCenter) continue;
        const Vec3 p = t.TransformPoint(c->center);
        const Quat q = t.rotation();
        // NaN never equals itself, so such a pose counts as changed on every pass. Storing 0 as
        // its stamp keeps the shortcut above from hiding that.
        const bool comparable = !glm::any(glm::isnan(p)) && !glm::any(glm::isnan(glm::vec4(q.x, q.y, q.z, q.w)));
        s.syncedStamp = comparable ? t.worldPoseStamp() : 0;
        s.syncedCenter = c->center;
        if (p == s.syncedPosition && q == s.syncedRotation) continue;
        s.object->setWorldTransform(ToBt(p, q));
        s.syncedPosition = p;
        s.syncedRotation = q;
        moved = true;
    }
    if (moved) aabbsStale_ = true;
}

void PhysicsWorld::ApplyMoves() {
    for (Rigidbody* rb : bodies_) {
        if (!rb->hasMovePosition_ && !rb->hasMoveRotation_) continue;
        if (rb->live_ && rb->state_->inWorld) {
            Rigidbody::State& s = *rb->state_;
            // A request may name only a position or only a rotation; the other half is filled in
            // from the body's present value.
            const Vec3 p = rb->hasMovePosition_ ? rb->movePosition_ : rb->position();
            const Quat q = rb->hasMoveRotation_ ? glm::normalize(rb->moveRotation_) : rb->rotation();
            const btTransform target = ToBt(p, q) * s.centerOfMassFrame;
            if (s.built.isKinematic) {
                // The interpolation pose is left alone here, so the step sees the gap and gives
                // the body a velocity that pushes whatever it meets. movedKinematic asks WriteBack
                // to copy the result to the Transform, which does not hold it yet.
                s.body->setWorldTransform(target);
                s.movedKinematic = true;
            } else {
                s.body->setCenterOfMassTransform(target);
                rb->WakeUp();
            }
            FollowBody(*rb);
        }
        // Cleared even for a body outside the world, so an old request cannot fire when the body
        // comes back.
        rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
    }
}

void PhysicsWorld::ApplyForces(float dt) {
    const btVector3 gravity = ToBt(gravity_);
    for (Rigidbody* rb : bodies_) {
        const Vec3 force = rb->force_, acceleration = rb->acceleration_;
        const Vec3 torque = rb->torque_, angularAcceleration = rb->angularAcceleration_;
        // Forces count for one step only. They are cleared before the test below, so what was
        // added to a body outside the world is lost and not saved up.
        rb->force_ = rb->acceleration_ = rb->torque_ = rb->angularAcceleration_ = Vec3(0.f);
        if (!rb->live_ || !rb->state_->inWorld) continue;
        Rigidbody::State& s = *rb->state_;
        btRigidBody& body = *s.body;
        const btVector3 lf = LinearFactor(*rb), af = AngularFactor(*rb);
        // Set on every step, so changing a freeze flag takes effect without a rebuild.
        body.setLinearFactor(lf);
        body.setAngularFactor(af);
        // Stored for kinematic bodies too, because PointVelocityBeforeStep needs the centre from
        // before the step for both kinds.
        s.stepCenter = body.getCenterOfMassPosition();
        if (s.built.isKinematic) continue;

        // A body that Bullet woke through a contact must not doze off again by itself.
        const int state = body.getActivationState();
        if (state != ISLAND_SLEEPING && state != DISABLE_DEACTIVATION) body.forceActivationState(DISABLE_DEACTIVATION);
        body.setGravity(rb->useGravity ? gravity : btVector3(0, 0, 0));
        if (s.dampingDrag != rb->drag || s.dampingAngularDrag != rb->angularDrag || s.dampingDt != dt) {
            body.setDamping(DampingFor(rb->drag, dt), DampingFor(rb->angularDrag, dt));
            s.dampingDrag = rb->drag;
            s.dampingAngularDrag = rb->angularDrag;
            s.dampingDt = dt;
        }
        btVector3 v = body.getLinearVelocity();
        btVector3 w = body.getAngularVelocity();
        // Force is divided by mass, acceleration is not: force 10 on mass 2 with acceleration 1
        // over 0.02 s adds (5 + 1) · 0.02 = 0.12. Gravity is absent here because Bullet adds it
        // during the step.
        v += (ToBt(force) * body.getInvMass() + ToBt(acceleration)) * dt;
        // Torque is masked before the inverse inertia is applied, since a tilted body would
        // otherwise turn torque about a frozen axis into spin about a free one.
        w += (body.getInvInertiaTensorWorld() * (ToBt(torque) * af) + ToBt(angularAcceleration)) * dt;
        v *= lf;
        w *= af;
        body.setLinearVelocity(v);
        body.setAngularVelocity(w);
        // Kept for contact reports: after the step the solver has already changed the velocities,
        // so the speed of impact could not be read from the body any more.
        s.stepLinear = v;
        s.stepAngular = w;
    }
}

void PhysicsWorld::WriteBack() {
    // Parents first: writing a parent moves its children's world poses. The order depends only
    // on the bodies and the hierarchy, so it is worked out again only when either changed.
    if (writeOrderBodies_ != bodySetVersion_ || writeOrderHierarchy_ != Transform::hierarchyVersion()) {
        std::vector<std::pair<int, Rigidbody*>>& order = writeDepths_;
        order.clear();
        for (Rigidbody* rb : bodies_) {
            int depth = 0;
            for (const Transform* t = rb->transform().parent(); t; t = t->parent()) ++depth;
            order.emplace_back(depth, rb);
        }
        // The stable sort keeps registration order among bodies of equal depth, so the write order
        // is repeatable.
        std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        writeOrder_.clear();
        for (const auto& [depth, rb] : order) writeOrder_.push_back(rb);
        writeOrderBodies_ = bodySetVersion_;
        writeOrderHierarchy_ = Transform::hierarchyVersion();
    }

    for (Rigidbody* rb : writeOrder_) {
        if (!rb->live_ || !rb->state_->inWorld) continue;
        Rigidbody::State& s = *rb->state_;
        btRigidBody& body = *s.body;
        if (s.built.isKinematic) {
            s.stepLinear = body.getLinearVelocity();  // what the step derived from the move
            s.stepAngular = body.getAngularVelocity();
            // A kinematic body that was only moved through its Transform already has the right
            // pose there, so there is nothing to write.
            if (!s.movedKinematic) continue;
            s.movedKinematic = false;
        } else if (body.getActivationState() == ISLAND_SLEEPING) {
            continue;
        }
        // Undoes centerOfMassFrame, turning the pose of the body's centre back into the pose of
        // the object's origin.
        const btTransform pose = body.getWorldTransform() * s.centerOfMassFrame.inverse();
        Transform& t = rb->transform();
        t.SetPositionAndRotation(ToVec3(pose.getOrigin()), ToQuat(pose.getRotation()));
        // Read back from the Transform and not taken from pose, because passing through a parent
        // can round the values. PushTransforms compares exactly and would see a teleport in the
        // smallest difference.
        s.syncedPosition = t.position();
        s.syncedRotation = t.rotation();
        FollowBody(*rb);
    }
    // Bullet updates the boxes before it integrates the motion, so after a step they still belong
    // to the old poses.
    aabbsStale_ = true;
}

// --- contacts ----------------------------------------------------------------------

Collider* PhysicsWorld::ColliderOf(const btCollisionObject& o, int childIndex) const {
    const ObjectTag* tag = TagOf(o);
    if (!tag) return nullptr;
    if (tag->collider) return tag->collider;
    if (!tag->body || !tag->body->state_) return nullptr;
    const Rigidbody::State& s = *tag->body->state_;
    if (!s.compound) return s.members.size() == 1 ? s.members[0] : nullptr;
    if (childIndex < 0 || size_t(childIndex) >= s.members.size()) return nullptr;
    return s.members[size_t(childIndex)];
}

// A body's solids all use the layer of the body's object, since Bullet sees them as one. Ray casts
// differ: they test the layer of the single collider they hit.
int PhysicsWorld::LayerOf(const btCollisionObject& o) const {
    const ObjectTag* tag = TagOf(o);
    if (!tag) return 0;
    if (tag->collider) return tag->collider->gameObject().layer();
    return tag->body ? tag->body->gameObject().layer() : 0;
}

// A dynamic object meets everything except parts of its own body, and two static ones never meet.
// Kinematic against kinematic or static is kept only if one of the two is a trigger. The kind as
// last built is read, not the component's present flags, so the answer matches the objects in the
// world.
bool PhysicsWorld::PairAllowed(const btCollisionObject& a, const btCollisionObject& b) const {
    const ObjectTag* ta = TagOf(a);
    const ObjectTag* tb = TagOf(b);
    if (!ta || !tb) return false;
    if (ta->body && ta->body == tb->body) return false;  // parts of one body
    enum { Static, Kinematic, Dynamic };
    auto motion = [](const ObjectTag& t) {
        if (!t.body) return Static;
        return t.body->state_->built.isKinematic ? Kinematic : Dynamic;
    };
    const int ma = motion(*ta), mb = motion(*tb);
    if (ma == Dynamic || mb == Dynamic) return true;
    if (ma == Static && mb == Static) return false;
    auto trigger = [](const ObjectTag& t) { return t.collider && t.collider->state_->built.trigger; };
    return trigger(*ta) || trigger(*tb);
}

Vec3 PhysicsWorld::PointVelocityBeforeStep(const Collider& c, Vec3 point) const {
    const Rigidbody* home = c.state_ ? c.state_->home : nullptr;
    if (!home || !home->state_ || !home->state_->body) return Vec3(0.f);
    const Rigidbody::State& s = *home->state_;
    // Velocity of a point on a turning body: v + w × r. With v = (1,0,0), w = (0,0,2) and the
    // point 0.5 above the centre in y, the cross product is (-1,0,0) and the point is at rest.
    // Colliders without a body give zero.
    return ToVec3(s.stepLinear + s.stepAngular.cross(ToBt(point) - s.stepCenter));
}

// Collects the pairs touching now, reduces them to one sorted entry each, and walks them side by
// side with the previous list. A pair only in the old list has ended, one only in the new list has
// begun, and one in both continues without an event.
void PhysicsWorld::ReportContacts() {
    // The buffers of the last step are reused: a step's contacts cost no allocation.
    std::vector<ContactPair> fresh = std::move(spareContacts_);
    fresh.clear();
    btCollisionDispatcher& dispatcher = bt_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject& o0 = *m->getBody0();
        const btCollisionObject& o1 = *m->getBody1();
        const ObjectTag* t0 = TagOf(o0);
        const ObjectTag* t1 = TagOf(o1);
        // Manifolds outlive a change of layers for a while, so ignored pairs are filtered here as
        // well.
        if (!t0 || !t1 || Ignores(LayerOf(o0), LayerOf(o1))) continue;
        auto isCompound = [](const ObjectTag& t) { return !t.collider && t.body && t.body->state_->compound; };
        // If neither side is a compound, all points of the manifold belong to the same two
        // colliders and the first accepted one is enough. With a compound each point may name a
        // different child, so all are looked at.
        const bool onePair = !isCompound(*t0) && !isCompound(*t1);
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Bullet also keeps points for shapes that are merely close; those further apart than
            // the offset do not count as touching.
            if (pt.getDistance() > kContactOffset) continue;
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !c0->live_ || !c1->live_) continue;
            const bool swap = c1->serial_ < c0->serial_;
            ContactPair p;
            p.a = swap ? c1 : c0;
            p.b = swap ? c0 : c1;
            p.keyA = p.a->serial_;
            p.keyB = p.b->serial_;
            p.homeA = p.a->state_->home;
            p.homeB = p.b->state_->home;
            p.trigger = c0->state_->built.trigger || c1->state_->built.trigger;
            p.point = ToVec3((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5));
            const Vec3 towardC0 = ToVec3(pt.m_normalWorldOnB);
            // Bullet's normal points from the second body toward the first, that is toward c0. It
            // is turned round when the serial order swaps the two, so it points toward a in every
            // pair.
            p.normal = swap ? -towardC0 : towardC0;
            fresh.push_back(p);
            if (onePair) break;
        }
    }
    std::stable_sort(fresh.begin(), fresh.end(), KeyLess<ContactPair>);
    // Pairs with equal keys are neighbours after the sort. Of several points the first one Bullet
    // listed remains, because the sort is stable.
    fresh.erase(std::unique(fresh.begin(), fresh.end(),
                            [](const ContactPair& x, const ContactPair& y) { return x.keyA == y.keyA && x.keyB == y.keyB; }),
                fresh.end());

    std::vector<ContactEvent> events = std::move(spareEvents_);
    events.clear();
    size_t i = 0, j = 0;
    // With old pairs (1,2) and (1,4) and new pairs (1,2) and (2,3), the first continues, (1,4)
    // gets an exit and (2,3) an enter. Both lists must be sorted by KeyLess.
    while (i < contacts_.size() || j < fresh.size()) {
        if (j == fresh.size() || (i < contacts_.size() && KeyLess(contacts_[i], fresh[j]))) {
            events.push_back({contacts_[i++], false});
        } else if (i == contacts_.size() || KeyLess(fresh[j], contacts_[i])) {
            ContactPair& p = fresh[j++];
            p.relative = PointVelocityBeforeStep(*p.b, p.point) - PointVelocityBeforeStep(*p.a, p.point);
            events.push_back({p, true});
        } else {
            // A continuing pair carries on the velocity from its first contact, so the exit event
            // reports the same impact speed as the enter event.
            fresh[j].relative = contacts_[i].relative;
            ++i;
            ++j;
        }
    }
    // The new list is in place before any handler runs, so IsTouching answers for this step and
    // contacts ended inside a handler are removed from the current list.
    contacts_.swap(fresh);
    spareContacts_ = std::move(fresh);
    Deliver(events);
    spareEvents_ = std::move(events);
}

bool PhysicsWorld::IsTouching(const Collider& a, const Collider& b) const {
    ContactPair key;
    key.keyA = std::min(a.serial_, b.serial_);
    key.keyB = std::max(a.serial_, b.serial_);
    // The binary search relies on contacts_ being sorted, which EndContactsOf preserves because
    // remove_if keeps the order of what remains.
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key, KeyLess<ContactPair>);
    return it != contacts_.end() && it->keyA == key.keyA && it->keyB == key.keyB;
}

// The pairs are copied out and erased before delivery, so handlers already see the contact as
// over. With deliver false they disappear silently. The event list is local because a handler may
// disable another collider and come back here.
void PhysicsWorld::EndContactsOf(Collider& c, bool deliver) {
    std::vector<ContactEvent> events;
    auto touches = [&](const ContactPair& p) { return p.a == &c || p.b == &c; };
    for (const ContactPair& p : contacts_)
        if (touches(p)) events.push_back({p, false});
    if (events.empty()) return;
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(), touches), contacts_.end());
    if (deliver) Deliver(events);
}

// Tells both sides of each event, first the collider's own object and then its body's object if
// that is a different one.
void PhysicsWorld::Deliver(const std::vector<ContactEvent>& events) {
    // Handlers may destroy, deactivate or create anything: every call checks again.
    std::vector<Component*> receivers;
    for (const ContactEvent& e : events) {
        for (int side = 0; side < 2; ++side) {
            Collider& self = side == 0 ? *e.pair.a : *e.pair.b;
            Collider& other = side == 0 ? *e.pair.b : *e.pair.a;
            Rigidbody* home = side == 0 ? e.pair.homeA : e.pair.homeB;
            GameObject* objects[2] = {&self.gameObject(), nullptr};
            // The recorded body may be gone by now, so its address is checked before it is used.
            if (home && IsKnown(home) && &home->gameObject() != objects[0]) objects[1] = &home->gameObject();
            Collision collision;
            collision.gameObject = &other.gameObject();
            collision.collider = &other;
            collision.point = e.pair.point;
            // The stored normal points toward a and the stored velocity is b's relative to a.
            // Negating both for b gives each side the same view: the normal toward itself and the
            // other's velocity relative to it.
            collision.normal = side == 0 ? e.pair.normal : -e.pair.normal;
            collision.relativeVelocity = side == 0 ? e.pair.relative : -e.pair.relative;
            for (GameObject* o : objects) {
                if (!o) continue;
                receivers.clear();
                // A copy of the component list is walked, because a handler that adds or removes
                // components would invalidate the iterators.
                for (const auto& comp : o->components()) receivers.push_back(comp.get());
                for (Component* r : receivers) {
                    // Asked before every single call, so once a handler ends the contact the
                    // remaining receivers get no enter for it. Exits need no such test.
                    if (e.enter && !IsTouching(*e.pair.a, *e.pair.b)) break;  // ended inside a handler
                    if (!o->activeInHierarchy() || o->isDestroyed() || r->isDestroyed()) continue;
                    if (e.pair.trigger) {
                        if (e.enter) r->OnTriggerEnter(other);
                        else r->OnTriggerExit(other);
                    } else {
                        if (e.enter) r->OnCollisionEnter(collision);
                        else r->OnCollisionExit(collision);
                    }
                }
            }
        }
    }
}

// --- joints ------------------------------------------------------------------------

void PhysicsWorld::BuildJoint(Joint& j) {
    Joint::State& s = *j.state_;
    Rigidbody* own = j.gameObject().GetComponent<Rigidbody>();
    if (!own || !own->live_ || !own->state_ || own->world_ != this) {
        // Reported once per joint state, since this runs on every step and query. A body that
        // exists but is not usable yet is no error; the joint just waits.
        if (!own && !s.reportedMissingBody) {
            Log::Error(std::string(j.TypeName()) + " on '" + j.name() + "' needs a Rigidbody on its object");
            s.reportedMissingBody = true;
        }
        if (s.constraint) DropJoint(j);
        return;
    }
    Rigidbody* connected = j.connectedBody;
    if (connected) j.connectionLost_ = false;
    // The joint needs its own body in the world and a partner other than that body: either a
    // known, live one or, when none was set, the world itself. A lost partner does not count as
    // the world.
    const bool ready = own->state_->inWorld && connected != own &&
                       (connected ? IsKnown(connected) && connected->live_ && connected->state_->inWorld
                                  : !j.connectionLost_);
    const bool sameConfig = s.captured && s.capturedConnected == connected && s.capturedAnchor == j.anchor &&
                            s.capturedAxis == j.axis;
    // Dropping the constraint leaves the captured frames, so a joint that is only unready for a
    // while comes back with its old rest pose.
    if (s.constraint && (!ready || !sameConfig || s.own != own || s.connected != connected)) DropJoint(j);
    if (!ready) return;
    if (s.constraint) {
        j.ApplyLimits(*s.constraint);
        return;
    }
    if (!sameConfig) {
        // The rest pose is the bodies' pose now.
        const Transform& t = j.transform();
        const btTransform frame = FrameAt(t.TransformPoint(j.anchor), t.rotation() * j.axis, j.axisColumn());
        // The frames are stored relative to the objects and not to the centres of mass. A later
        // change of mass or colliders moves the centre, and the joint still stays at its place.
        s.frameInOwn = ToBt(own->position(), own->rotation()).inverse() * frame;
        s.frameInConnected = connected ? ToBt(connected->position(), connected->rotation()).inverse() * frame : frame;
        s.captured = true;
        s.capturedConnected = connected;
        s.capturedAnchor = j.anchor;
        s.capturedAxis = j.axis;
    }
    btRigidBody& other = connected ? *connected->state_->body : bt_->fixedBody;
    const btTransform frameOther =
        connected ? connected->state_->centerOfMassFrame.inverse() * s.frameInConnected : s.frameInConnected;
    // Bullet expects frames relative to the body's centre of mass, so the object frames are
    // converted with the values from the latest build. The fixed body stands at the world origin,
    // so its frame needs no conversion.
    const btTransform frameOwn = own->state_->centerOfMassFrame.inverse() * s.frameInOwn;
    s.constraint = j.MakeConstraint(*own->state_->body, other, frameOwn, frameOther);
    j.ApplyLimits(*s.constraint);
    // The second argument turns off collisions between the two linked bodies.
    bt_->world.addConstraint(s.constraint.get(), true);
    s.own = own;
    s.connected = connected;
}

// removeConstraint also detaches the constraint from both bodies, so they must still exist; bodies
// call DropJointsOf before they are freed for that reason.
void PhysicsWorld::DropJoint(Joint& j) {
    if (!j.state_ || !j.state_->constraint) return;
    bt_->world.removeConstraint(j.state_->constraint.get());
    j.state_->constraint.reset();
    j.state_->own = j.state_->connected = nullptr;
}

void PhysicsWorld::DropJointsOf(Rigidbody& rb) {
    for (Joint* j : joints_)
        if (j->state_ && j->state_->constraint && (j->state_->own == &rb || j->state_->connected == &rb)) DropJoint(*j);
}

// --- ray casts ---------------------------------------------------------------------

struct PhysicsWorld::RayCollector : btCollisionWorld::RayResultCallback {
    struct Hit {
        btScalar fraction;
        Collider* collider;
        btVector3 normal;
    };
    RayCollector(const PhysicsWorld& w, unsigned mask, bool triggers, bool all)
        : world(w), layerMask(mask), hitTriggers(triggers), collectAll(all) {}

    bool Accepts(const Collider& c) const {
        if (!c.live_ || !c.state_) return false;
        if (c.state_->built.trigger && !hitTriggers) return false;
        return LayerBit(layerMask, c.gameObject().layer());
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const ObjectTag* tag = TagOf(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!tag) return false;
        return tag->collider ? Accepts(*tag->collider) : true;  // a body's colliders are judged one by one
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet passes the child's index in m_triangleIndex. Without shape info
        // there is a single shape, for which ColliderOf does not look at the index.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = world.ColliderOf(*r.m_collisionObject, child);
        // Returning the unchanged fraction leaves the ray at its length, so a rejected collider
        // does not hide what lies behind it.
        if (!c || !Accepts(*c)) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({r.m_hitFraction, c, n});
        m_collisionObject = r.m_collisionObject;
        // Shortening the ray lets Bullet skip everything farther away. When all hits are wanted
        // the fraction stays at its start value, so nothing is cut off.
        if (!collectAll) m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }

    const PhysicsWorld& world;
    unsigned layerMask;
    bool hitTriggers;
    bool collectAll;
    std::vector<Hit> hits;
};

// Shared by both public ray casts. It may rebuild bodies and move objects through SyncTransforms
// before the ray is tested, so Transform changes made since the last step are seen.
std::vector<RaycastHit> PhysicsWorld::CastRay(Vec3 origin, Vec3 direction, float maxDistance, unsigned layerMask,
                                              bool hitTriggers, bool all) {
    std::vector<RaycastHit> out;
    const float length = glm::length(direction);
    // Written as negated comparisons so that NaN is turned away too, along with a zero direction
    // and a distance of 0 or less.
    if (!(length > 1e-12f) || !(maxDistance > 0.f)) return out;
    SyncTransforms();
    const Vec3 dir = direction / length;
    const float reach = std::min(maxDistance, kMaxRayLength);
    RayCollector collector(*this, layerMask, hitTriggers, all);
    bt_->world.rayTest(ToBt(origin), ToBt(origin + dir * reach), collector);
    // Bullet visits objects in no particular order of distance. Even the closest-only mode can
    // collect several hits, each nearer than the one before, so both modes sort and the single
    // result is the first.
    std::stable_sort(collector.hits.begin(), collector.hits.end(),
                     [](const RayCollector::Hit& x, const RayCollector::Hit& y) { return x.fraction < y.fraction; });
    if (!all && collector.hits.size() > 1) collector.hits.resize(1);
    for (const RayCollector::Hit& h : collector.hits) {
        RaycastHit hit;
        // The fraction is measured along the clamped length: 0.25 of a reach of 10 is a distance
        // of 2.5, whatever the length of the direction passed in.
        hit.distance = float(h.fraction) * reach;
        hit.point = origin + dir * hit.distance;
        hit.normal = glm::normalize(ToVec3(h.normal));
        hit.collider = h.collider;
        // Null for a static collider, which has no body.
        hit.rigidbody = h.collider->state_->home;
        hit.gameObject = &h.collider->gameObject();
        out.push_back(hit);
    }
    return out;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, unsigned layerMask,
                                                 bool hitTriggers) {
    return CastRay(origin, direction, maxDistance, layerMask, hitTriggers, true);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, unsigned layerMask,
                           bool hitTriggers) {
    std::vector<RaycastHit> hits = CastRay(origin, direction, maxDistance, layerMask, hitTriggers, false);
    // On a miss the caller's hit is left as it was.
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

}  // namespace rl
