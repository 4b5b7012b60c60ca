/*
 * Copies a Bullet world into plain data, carries that data as text, and rebuilds and steps a world
 * from it. CaptureWorld runs first and fixes the object order; CaptureStep then appends one list
 * of states per step, and Write and Read move the result through a stream. Replay builds its own
 * world from the recording, and Step feeds it one recorded step at a time. Object indices tie the
 * parts together: moving, refused and the user index in the replayed world are positions in
 * objects, which match positions in the captured world's array. So no object may leave the
 * captured world between CaptureWorld and the last CaptureStep.
 */
#pragma once
// What a race asks of Bullet, written down so that a program with nothing but Bullet can ask
// the same: the world's objects (shapes, transforms, masses, flags, which pairs may meet) and,
// for every fixed step, the state our code hands Bullet before it steps (the moving bodies'
// transforms, velocities and forces). Replaying it makes Bullet do the race's own work.
//
// Bullet only: the game-side benchmark records and replays in-process, and
// bench/bare/bullet_race_replay.cpp replays a written recording in a process of its own.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <istream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bulletrec {

struct Shape {
    int type = 0;  // BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE
    int axis = 1;  // capsule up axis
    // Which components count depends on type, and the unused ones stay 0. The capsule's half
    // height leaves out the round caps, as Bullet's getHalfHeight does.
    btVector3 size{0, 0, 0};  // box half extents; x: sphere or capsule radius, y: capsule half height
    std::vector<std::pair<btTransform, Shape>> children;  // compound
};

struct Object {
    Shape shape;
    btTransform transform = btTransform::getIdentity();
    int flags = 0;
    bool rigid = false;
    float inverseMass = 0.f;
    // Diagonal of the inverse inertia in the body's own frame; a 0 component means no torque can
    // turn the body about that axis.
    btVector3 inverseInertia{0, 0, 0};
    btVector3 linearFactor{1, 1, 1}, angularFactor{1, 1, 1};
    float linearDamping = 0.f, angularDamping = 0.f, friction = 0.5f, restitution = 0.f;
};

// One moving object's state as Bullet saw it at the start of a step.
struct Moving {
    btTransform transform = btTransform::getIdentity();
    btVector3 linear{0, 0, 0}, angular{0, 0, 0}, force{0, 0, 0}, torque{0, 0, 0};
};

struct Recording {
    float step = 0.02f;
    int solverIterations = 10;
    std::vector<Object> objects;
    // Every object that is not static, so kinematic bodies and objects that are not rigid bodies
    // are here too.
    std::vector<int> moving;                      // indices of the objects recorded each step
    // Smaller index first, because Replay's filter looks pairs up in that order. A pair of two
    // static objects is never listed.
    std::vector<std::pair<int, int>> refused;     // pairs the world's filter keeps apart
    // Inner lists run parallel to moving: entry k belongs to objects[moving[k]].
    std::vector<std::vector<Moving>> steps;       // per step, one entry per `moving`
};

// --- capture --------------------------------------------------------------------------

inline bool CaptureShape(const btCollisionShape* s, Shape& out) {
    out.type = s->getShapeType();
    switch (out.type) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto* box = static_cast<const btBoxShape*>(s);
            // The margin is included because the btBoxShape constructor, which Replay feeds with
            // this value, expects half extents with the margin in them and takes it off itself.
            out.size = box->getHalfExtentsWithMargin();
            return true;
        }
        case SPHERE_SHAPE_PROXYTYPE: out.size = {static_cast<const btSphereShape*>(s)->getRadius(), 0, 0}; return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* c = static_cast<const btCapsuleShape*>(s);
            out.axis = c->getUpAxis();
            out.size = {c->getRadius(), c->getHalfHeight(), 0};
            return true;
        }
        case COMPOUND_SHAPE_PROXYTYPE: {
            const auto* c = static_cast<const btCompoundShape*>(s);
            for (int i = 0; i < c->getNumChildShapes(); ++i) {
                Shape child;
                if (!CaptureShape(c->getChildShape(i), child)) return false;
                out.children.emplace_back(c->getChildTransform(i), std::move(child));
            }
            return true;
        }
        default: return false;
    }
}

// The world's objects now; false (with `error`) for a shape this recording does not know.
inline bool CaptureWorld(btDiscreteDynamicsWorld& world, Recording& rec, std::string& error) {
    rec.objects.clear();
    rec.moving.clear();
    rec.refused.clear();
    rec.steps.clear();
    rec.solverIterations = world.getSolverInfo().m_numIterations;
    const btCollisionObjectArray& all = world.getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
        const btCollisionObject* o = all[i];
        Object obj;
        if (!CaptureShape(o->getCollisionShape(), obj.shape)) {
            error = "shape type " + std::to_string(o->getCollisionShape()->getShapeType()) + " is not recorded";
            return false;
        }
        obj.transform = o->getWorldTransform();
        obj.flags = o->getCollisionFlags();
        obj.friction = o->getFriction();
        obj.restitution = o->getRestitution();
        if (const btRigidBody* rb = btRigidBody::upcast(o)) {
            obj.rigid = true;
            obj.inverseMass = rb->getInvMass();
            obj.inverseInertia = rb->getInvInertiaDiagLocal();
            obj.linearFactor = rb->getLinearFactor();
            obj.angularFactor = rb->getAngularFactor();
            obj.linearDamping = rb->getLinearDamping();
            obj.angularDamping = rb->getAngularDamping();
        }
        // The index is taken before the object is appended, and as no object is skipped, i is also
        // its position in rec.objects.
        if (!o->isStaticObject()) rec.moving.push_back(i);
        rec.objects.push_back(std::move(obj));
    }
    // Which pairs the world's own filter refuses, among those a moving object is part of.
    btOverlapFilterCallback* filter = world.getPairCache()->getOverlapFilterCallback();
    // Without a callback of its own the world decides by collision groups and masks alone, and
    // refused stays empty.
    if (filter) {
        std::set<std::pair<int, int>> seen;
        for (int i : rec.moving)
            for (int j = 0; j < all.size(); ++j) {
                if (i == j) continue;
                // Ordering the two indices makes both visits to a pair of moving objects the same
                // key: 3 with 7 and 7 with 3 both give (3, 7), so the filter is asked once and the
                // pair is listed once.
                const auto key = std::minmax(i, j);
                if (!seen.insert(key).second) continue;
                if (!filter->needBroadphaseCollision(all[i]->getBroadphaseHandle(), all[j]->getBroadphaseHandle()))
                    rec.refused.push_back(key);
            }
    }
    return true;
}

// The moving objects' state at the start of a step (call it from Bullet's pre-tick callback).
inline void CaptureStep(btDiscreteDynamicsWorld& world, Recording& rec) {
    const btCollisionObjectArray& all = world.getCollisionObjectArray();
    std::vector<Moving> step;
    step.reserve(rec.moving.size());
    for (int i : rec.moving) {
        Moving m;
        m.transform = all[i]->getWorldTransform();
        // An object that is no rigid body has only a transform to record; its velocities and
        // forces stay zero.
        if (const btRigidBody* rb = btRigidBody::upcast(all[i])) {
            m.linear = rb->getLinearVelocity();
            m.angular = rb->getAngularVelocity();
            m.force = rb->getTotalForce();
            m.torque = rb->getTotalTorque();
        }
        step.push_back(m);
    }
    rec.steps.push_back(std::move(step));
}

// --- text form ----------------------------------------------------------------------------

inline void WriteVec(std::ostream& out, const btVector3& v) { out << v.x() << ' ' << v.y() << ' ' << v.z() << ' '; }
// Seven numbers, origin before quaternion, in the order ReadTransform takes them. A quaternion
// holds rotation only, so scale or shear in the basis would be lost.
inline void WriteTransform(std::ostream& out, const btTransform& t) {
    const btQuaternion q = t.getRotation();
    WriteVec(out, t.getOrigin());
    out << q.x() << ' ' << q.y() << ' ' << q.z() << ' ' << q.w() << ' ';
}
// Writes a shape before its children and puts the child count ahead of them, so ReadShape knows
// how far to recurse without any closing mark.
inline void WriteShape(std::ostream& out, const Shape& s) {
    out << s.type << ' ' << s.axis << ' ';
    WriteVec(out, s.size);
    out << s.children.size() << ' ';
    for (const auto& [t, c] : s.children) {
        WriteTransform(out, t);
        WriteShape(out, c);
    }
}

// Numbers are separated by white space, and the line breaks are only for people, as Read skips
// both alike. Each list is preceded by its length, except the states within a step, whose number
// is that of moving. The order here must match Read field by field; a changed layout needs a new
// version number in both.
inline void Write(std::ostream& out, const Recording& rec) {
    // Nine significant digits bring a 32-bit float back to the same value. The setting stays on
    // the caller's stream afterwards.
    out.precision(9);
    out << "bullet-race-recording 1\n" << rec.step << ' ' << rec.solverIterations << ' ' << rec.objects.size() << '\n';
    for (const Object& o : rec.objects) {
        WriteShape(out, o.shape);
        WriteTransform(out, o.transform);
        out << o.flags << ' ' << o.rigid << ' ' << o.inverseMass << ' ';
        WriteVec(out, o.inverseInertia);
        WriteVec(out, o.linearFactor);
        WriteVec(out, o.angularFactor);
        out << o.linearDamping << ' ' << o.angularDamping << ' ' << o.friction << ' ' << o.restitution << '\n';
    }
    out << rec.moving.size() << '\n';
    for (int i : rec.moving) out << i << ' ';
    out << '\n' << rec.refused.size() << '\n';
    for (const auto& [a, b] : rec.refused) out << a << ' ' << b << ' ';
    out << '\n' << rec.steps.size() << '\n';
    for (const auto& step : rec.steps) {
        for (const Moving& m : step) {
            WriteTransform(out, m.transform);
            WriteVec(out, m.linear);
            WriteVec(out, m.angular);
            WriteVec(out, m.force);
            WriteVec(out, m.torque);
        }
        out << '\n';
    }
}

inline bool ReadVec(std::istream& in, btVector3& v) {
    btScalar x, y, z;
    if (!(in >> x >> y >> z)) return false;
    v.setValue(x, y, z);
    return true;
}
inline bool ReadTransform(std::istream& in, btTransform& t) {
    btVector3 o;
    btScalar x, y, z, w;
    if (!ReadVec(in, o) || !(in >> x >> y >> z >> w)) return false;
    t = btTransform(btQuaternion(x, y, z, w), o);
    return true;
}
// Appends to s.children, so s must start without any. The root has depth 0 and depth 8 is still
// accepted, which bounds the recursion at nine levels whatever the input says.
inline bool ReadShape(std::istream& in, Shape& s, int depth = 0) {
    size_t children = 0;
    if (depth > 8 || !(in >> s.type >> s.axis) || !ReadVec(in, s.size) || !(in >> children) || children > 4096) return false;
    for (size_t i = 0; i < children; ++i) {
        btTransform t;
        Shape c;
        if (!ReadTransform(in, t) || !ReadShape(in, c, depth + 1)) return false;
        s.children.emplace_back(t, std::move(c));
    }
    return true;
}

// Expects a fresh Recording and leaves it partly filled on failure. The error text is set ahead of
// each stage, so any early return already carries the right message, and it is cleared only at the
// very end.
inline bool Read(std::istream& in, Recording& rec, std::string& error) {
    std::string magic;
    int version = 0;
    size_t count = 0;
    error = "not a bullet race recording";
    if (!(in >> magic >> version) || magic != "bullet-race-recording" || version != 1) return false;
    error = "a damaged bullet race recording";
    // Counts are checked before they size a vector, so a damaged number cannot ask for a huge
    // allocation. A negative count is caught too: -1 read into a size_t wraps round to the largest
    // value.
    if (!(in >> rec.step >> rec.solverIterations >> count) || count > 1000000) return false;
    rec.objects.resize(count);
    for (Object& o : rec.objects) {
        if (!ReadShape(in, o.shape) || !ReadTransform(in, o.transform) ||
            !(in >> o.flags >> o.rigid >> o.inverseMass) || !ReadVec(in, o.inverseInertia) ||
            !ReadVec(in, o.linearFactor) || !ReadVec(in, o.angularFactor) ||
            !(in >> o.linearDamping >> o.angularDamping >> o.friction >> o.restitution))
            return false;
    }
    if (!(in >> count) || count > rec.objects.size()) return false;
    rec.moving.resize(count);
    // Replay uses these indices without checking them, so they are held to the range of objects
    // here.
    for (int& i : rec.moving)
        if (!(in >> i) || i < 0 || size_t(i) >= rec.objects.size()) return false;
    if (!(in >> count) || count > 100000000) return false;
    rec.refused.resize(count);
    for (auto& [a, b] : rec.refused)
        if (!(in >> a >> b) || a < 0 || b < 0 || size_t(a) >= rec.objects.size() || size_t(b) >= rec.objects.size())
            return false;
    if (!(in >> count) || count > 10000000) return false;
    // Every step gets exactly one slot per moving object before the states are read, which gives
    // Step its matching list lengths.
    rec.steps.assign(count, std::vector<Moving>(rec.moving.size()));
    for (auto& step : rec.steps)
        for (Moving& m : step)
            if (!ReadTransform(in, m.transform) || !ReadVec(in, m.linear) || !ReadVec(in, m.angular) ||
                !ReadVec(in, m.force) || !ReadVec(in, m.torque))
                return false;
    error.clear();
    return true;
}

// --- replay -------------------------------------------------------------------------------

// A bare Bullet world built from a recording, stepped as the race stepped it.
class Replay {
public:
    // Keeps a reference, so the recording must outlive the Replay and stay unchanged. The filter
    // and the refused pairs are in place before the first Add, because the broadphase may ask
    // about a new object's pairs as soon as it is added.
    explicit Replay(const Recording& rec)
        : rec_(rec), dispatcher_(&config_), filter_(*this), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
        world_.setGravity({0, 0, 0});  // the recorded forces hold the gravity the game applied
        world_.getSolverInfo().m_numIterations = rec.solverIterations;
        world_.getPairCache()->setOverlapFilterCallback(&filter_);
        for (const auto& [a, b] : rec.refused) refused_.insert({a, b});
        for (size_t i = 0; i < rec.objects.size(); ++i) Add(int(i), rec.objects[i]);
        for (size_t k = 0; k < rec.moving.size(); ++k) previous_.push_back(rec.objects[size_t(rec.moving[k])].transform);
    }
    // The members holding objects and shapes are destroyed before world_, whose own destructor
    // would still visit any object left in it, so they are taken out first. Going from the end
    // keeps the remaining indices valid while the array shrinks.
    ~Replay() {
        for (int i = world_.getNumCollisionObjects() - 1; i >= 0; --i)
            world_.removeCollisionObject(world_.getCollisionObjectArray()[i]);
    }
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    size_t steps() const { return rec_.steps.size(); }

    // Hands Bullet step `i`'s recorded state, then steps.
    void Step(size_t i) {
        const std::vector<Moving>& step = rec_.steps[i];
        for (size_t k = 0; k < step.size(); ++k) {
            btCollisionObject* o = objects_[size_t(rec_.moving[k])].get();
            const Moving& m = step[k];
            o->setWorldTransform(m.transform);
            // Bullet derives a kinematic body's velocity from the way between this transform and
            // the current one. With a step of 0.02, going from z = 10 to z = 10.6 gives 0.6 / 0.02
            // = 30.
            o->setInterpolationWorldTransform(previous_[k]);  // so a kinematic body gets its velocity
            if (btRigidBody* rb = btRigidBody::upcast(o)) {
                rb->setLinearVelocity(m.linear);
                rb->setAngularVelocity(m.angular);
                // Applying a force adds to the total, so the total has to be emptied before the
                // recorded one goes in.
                rb->clearForces();
                rb->applyCentralForce(m.force);
                rb->applyTorque(m.torque);
                // Forced, so that it also wakes kinematic bodies; Bullet skips sleeping bodies
                // when it works out kinematic velocities and when it integrates.
                rb->activate(true);
            }
            previous_[k] = m.transform;
        }
        // With 0 as the maximum of substeps Bullet takes the given time as one single step,
        // without collecting or interpolating time, so one call matches one recorded step.
        world_.stepSimulation(rec_.step, 0, rec_.step);
    }

    btDiscreteDynamicsWorld& world() { return world_; }

private:
    class Filter : public btOverlapFilterCallback {
    public:
        explicit Filter(const Replay& r) : r_(r) {}
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            // Bullet's own rule first (static objects never meet each other), then the game's.
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
            // Depends on Add having stored the object's index as its user index; the pair is
            // ordered as in the recording.
            return !r_.refused_.count(std::minmax(a->getUserIndex(), b->getUserIndex()));
        }

    private:
        const Replay& r_;
    };

    // Returns a pointer that shapes_ owns. Children are built first and owned there as well,
    // because a btCompoundShape does not delete its children.
    btCollisionShape* Build(const Shape& s) {
        std::unique_ptr<btCollisionShape> shape;
        switch (s.type) {
            case BOX_SHAPE_PROXYTYPE: shape = std::make_unique<btBoxShape>(s.size); break;
            case SPHERE_SHAPE_PROXYTYPE: shape = std::make_unique<btSphereShape>(s.size.x()); break;
            case CAPSULE_SHAPE_PROXYTYPE:
                // Bullet's constructors take the full height between the cap centres, so a
                // recorded half height of 0.4 is passed as 0.8.
                if (s.axis == 0) shape = std::make_unique<btCapsuleShapeX>(s.size.x(), 2 * s.size.y());
                else if (s.axis == 2) shape = std::make_unique<btCapsuleShapeZ>(s.size.x(), 2 * s.size.y());
                else shape = std::make_unique<btCapsuleShape>(s.size.x(), 2 * s.size.y());
                break;
            // Compounds come here; CaptureShape lets no type through beyond the three above and
            // this one. The tree over the children is only asked for when there are some.
            default: {
                auto compound = std::make_unique<btCompoundShape>(!s.children.empty(), int(s.children.size()));
                for (const auto& [t, c] : s.children) compound->addChildShape(t, Build(c));
                shape = std::move(compound);
            }
        }
        shapes_.push_back(std::move(shape));
        return shapes_.back().get();
    }

    void Add(int index, const Object& o) {
        btCollisionShape* shape = Build(o.shape);
        std::unique_ptr<btCollisionObject> object;
        if (o.rigid) {
            // Bullet takes a mass, so the inverse is turned back: 0.005 gives 200. An inverse of 0
            // becomes mass 0, Bullet's sign for a body that forces do not move.
            btRigidBody::btRigidBodyConstructionInfo info(o.inverseMass > 0.f ? 1.f / o.inverseMass : 0.f, nullptr, shape);
            auto rb = std::make_unique<btRigidBody>(info);
            rb->setInvInertiaDiagLocal(o.inverseInertia);
            rb->setLinearFactor(o.linearFactor);
            rb->setAngularFactor(o.angularFactor);
            rb->setDamping(o.linearDamping, o.angularDamping);
            rb->setGravity({0, 0, 0});
            // The constructor was given no inertia, so the world-space tensor has to be worked out
            // again from the inverse inertia just set.
            rb->updateInertiaTensor();
            object = std::move(rb);
        } else {
            object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shape);
        }
        object->setWorldTransform(o.transform);
        object->setInterpolationWorldTransform(o.transform);
        // Set before the object joins the world, since Bullet picks the default collision group
        // and mask from these flags while adding. It also replaces the static flag a mass of 0 has
        // set, so a kinematic body becomes kinematic again.
        object->setCollisionFlags(o.flags);
        object->setFriction(o.friction);
        object->setRestitution(o.restitution);
        object->setUserIndex(index);
        if (btRigidBody* rb = btRigidBody::upcast(object.get())) {
            world_.addRigidBody(rb);
            rb->setGravity({0, 0, 0});  // adding a body gives it the world's
        } else {
            world_.addCollisionObject(object.get());
        }
        objects_.push_back(std::move(object));
    }

    // Order matters from here on: world_ is built from pointers to the members above it, and
    // members are destroyed in reverse, so those outlive it.
    const Recording& rec_;
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    Filter filter_;
    btDiscreteDynamicsWorld world_;
    std::set<std::pair<int, int>> refused_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    // Parallel to moving: where each object stood in the step before, at first its transform from
    // CaptureWorld.
    std::vector<btTransform> previous_;
};

}  // namespace bulletrec
