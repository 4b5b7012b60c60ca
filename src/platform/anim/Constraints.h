#pragma once
// Constraints that pose a procedural skeleton from target transforms, evaluated in LateUpdate
// (after game code has moved the targets in Update). They run in creation order, so a rig
// lists the constraints of parent bones before those of their children, and pieces that
// follow bones come after the rig.
//
// None of them keeps state between frames: each frame's pose comes from the targets alone.
#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/core/Types.h"

namespace rl {

// The rotation that turns localAim into worldAim and, as nearly as it can, localUp into worldUp.
Quat RotationFromAxes(Vec3 localAim, Vec3 localUp, Vec3 worldAim, Vec3 worldUp);

// Points one axis of an object at a target, its up axis toward a hint.
class AimConstraint : public Component {
    RL_COMPONENT(AimConstraint)
public:
    Transform* constrained = nullptr;    // none: this object
    Transform* target = nullptr;
    Vec3 aimAxis{0.f, 0.f, 1.f};         // local
    Vec3 upAxis{0.f, 1.f, 0.f};          // local
    Transform* worldUpObject = nullptr;  // none: world up
    Vec3 worldUpAxis{0.f, 1.f, 0.f};     // an axis of worldUpObject

    template <class V>
    void Fields(V& v) {
        v("constrained", constrained);
        v("target", target);
        v("aimAxis", aimAxis);
        v("upAxis", upAxis);
        v("worldUpObject", worldUpObject);
        v("worldUpAxis", worldUpAxis);
    }

    void Solve();
    void LateUpdate() override {
        if (!scene().presentationCulled()) Solve();
    }
};

// A limb of two bones (upper arm and forearm, thigh and shin) reaching for a target, bending
// toward a hint. Bone lengths come from the authored child offsets, so the limb never
// stretches; a target out of reach gets a straight limb pointing at it.
class TwoBoneIKConstraint : public Component {
    RL_COMPONENT(TwoBoneIKConstraint)
public:
    Transform* root = nullptr;  // shoulder / hip bone
    Transform* mid = nullptr;   // elbow / knee bone, a child of root
    Transform* tip = nullptr;   // hand / foot bone, a child of mid
    Transform* target = nullptr;
    Transform* hint = nullptr;  // where the elbow or knee should point; none: keeps its side
    Vec3 hingeAxis{1.f, 0.f, 0.f};  // the bones' local axis the joint bends about
    bool copyTargetRotation = true;  // the tip takes the target's world rotation

    template <class V>
    void Fields(V& v) {
        v("root", root);
        v("mid", mid);
        v("tip", tip);
        v("target", target);
        v("hint", hint);
        v("hingeAxis", hingeAxis);
        v("copyTargetRotation", copyTargetRotation);
    }

    void Solve();
    void LateUpdate() override {
        if (!scene().presentationCulled()) Solve();
    }
};

// Keeps an object at a fixed offset from a source (clothing that follows a bone).
class ParentConstraint : public Component {
    RL_COMPONENT(ParentConstraint)
public:
    Transform* source = nullptr;
    Vec3 positionOffset{0.f};  // in the source's axes
    Vec3 rotationOffset{0.f};  // Euler degrees, after the source's rotation

    template <class V>
    void Fields(V& v) {
        v("source", source);
        v("positionOffset", positionOffset);
        v("rotationOffset", rotationOffset);
    }

    void Solve();
    void LateUpdate() override {
        if (!scene().presentationCulled()) Solve();
    }
};

}  // namespace rl
