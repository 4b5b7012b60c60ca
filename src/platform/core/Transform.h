#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Types.h"

namespace rl {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Local pose, relative to the parent.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(EulerToQuat(degrees)); }

    // World pose.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEulerAngles(Vec3 degrees) { setRotation(EulerToQuat(degrees)); }
    void SetPositionAndRotation(Vec3 p, Quat q);

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    void Translate(Vec3 worldOffset) { setPosition(position() + worldOffset); }
    void Rotate(Vec3 eulerDegrees) { setLocalRotation(localRotation_ * EulerToQuat(eulerDegrees)); }
    void LookAt(Vec3 worldTarget, Vec3 worldUp = kUp);

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }

    // Hierarchy. With worldPositionStays the world pose is kept, else the local one.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    Transform* GetChild(int index) const;
    bool IsChildOf(const Transform& other) const;  // true for itself too
    Transform& root();
    // A descendant by a "/"-separated path of names; "" and "." name this transform.
    Transform* Find(std::string_view path);
    // The path of names from `ancestor` (exclusive) to this transform.
    std::string PathFrom(const Transform* ancestor) const;

    // Changes whenever any transform anywhere gets a new parent (or loses one).
    static std::uint64_t hierarchyVersion();
    // Non-zero while the world pose is kept worked out, and new each time it is worked out
    // again: the same non-zero stamp means the same world pose as when it was read.
    std::uint64_t worldPoseStamp() const { return worldValid_ ? worldStamp_ : 0; }
    // When the local pose or scale was last set, on a clock that only goes forward:
    // localStamp() <= localClock() read earlier means it was not set since.
    std::uint64_t localStamp() const { return localStamp_; }
    static std::uint64_t localClock();

private:
    friend class GameObject;
    friend class Scene;
    void DetachFromParent();
    // The world pose is kept once worked out and worked out again only after this transform
    // or one above it changed. A valid cache implies valid caches all the way up.
    void Invalidate();
    bool HasZeroScale() const;
    void UpdateWorld() const;
    void LocalSet();
    const Mat4& worldMatrix() const {
        if (!worldValid_) UpdateWorld();
        return worldMatrix_;
    }

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.f};
    Quat localRotation_ = IdentityQuat();
    Vec3 localScale_{1.f};

    mutable bool worldValid_ = false;
    mutable bool inverseValid_ = false;
    mutable Mat4 worldMatrix_{1.f};
    mutable Mat4 inverseMatrix_{1.f};
    mutable Quat worldRotation_ = IdentityQuat();
    mutable Vec3 worldScale_{1.f};
    mutable std::uint64_t worldStamp_ = 0;
    std::uint64_t localStamp_ = 0;
};

}  // namespace rl
