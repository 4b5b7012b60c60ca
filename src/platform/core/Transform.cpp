/*
 * Keeps each object's pose relative to its parent and works out the world pose only when someone
 * asks for it. The local setters store a value and go through LocalSet, which stamps the change
 * and leaves this transform and everything below it stale; the next world read calls UpdateWorld,
 * which first brings the parents up to date. World setters convert into the parent's space and
 * store a local value. SetParent reads the world pose before it moves a transform, so that it can
 * restore it under the new parent.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/GameObject.h"

namespace rl {
namespace {

// The same bits: setting a pose to what it already is keeps the world poses worked out below
// it (physics writes back bodies at rest, layouts place widgets where they were, every frame).
template <class T>
bool SameBits(const T& a, const T& b) {
    // Bits, not values: going from 0 to -0 counts as a change, while the same NaN again does not.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Raised before use, so a handed-out stamp is never 0, the value worldPoseStamp keeps for a stale
// pose. World reads write the cache and this counter although they are const, so they must not run
// on two threads at once.
std::uint64_t gWorldStamps = 0;
std::uint64_t gLocalClock = 0;

}  // namespace

std::uint64_t Transform::localClock() { return gLocalClock; }

void Transform::LocalSet() {
    localStamp_ = ++gLocalClock;
    Invalidate();
}

void Transform::Invalidate() {
    if (!worldValid_) return;  // nothing below can be valid either
    worldValid_ = false;
    inverseValid_ = false;
    for (Transform* child : children_) child->Invalidate();
}

void Transform::UpdateWorld() const {
    const Mat4 local = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                       glm::scale(Mat4(1.f), localScale_);
    if (parent_) {
        // worldMatrix() refreshes a stale parent, so it must come before the parent's rotation and
        // scale are read directly.
        worldMatrix_ = parent_->worldMatrix() * local;
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        worldMatrix_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldValid_ = true;
    inverseValid_ = false;
    worldStamp_ = ++gWorldStamps;
}

void Transform::setLocalPosition(Vec3 p) {
    const Vec3 value = p;
    if (SameBits(value, localPosition_)) return;
    localPosition_ = value;
    LocalSet();
}

void Transform::setLocalRotation(Quat q) {
    const Quat value = glm::normalize(q);
    if (SameBits(value, localRotation_)) return;
    localRotation_ = value;
    LocalSet();
}

void Transform::setLocalScale(Vec3 s) {
    const Vec3 value = s;
    if (SameBits(value, localScale_)) return;
    localScale_ = value;
    LocalSet();
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return Vec3(worldMatrix()[3]);
}

Quat Transform::rotation() const {
    if (!parent_) return localRotation_;
    // Called only to refresh worldRotation_; the matrix itself is not used.
    worldMatrix();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    if (worldValid_) return worldScale_;
    // The same products in the same order as UpdateWorld, without the matrices: a moved body's
    // colliders ask for their scale every physics step.
    return parent_->lossyScale() * localScale_;
}

void Transform::setPosition(Vec3 p) { setLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::setRotation(Quat q) {
    const Quat local = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    if (SameBits(local, localRotation_)) return;
    localRotation_ = local;
    LocalSet();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp) {
    setRotation(LookRotation(worldTarget - position(), worldUp));
}

Mat4 Transform::localToWorldMatrix() const { return worldMatrix(); }

Mat4 Transform::worldToLocalMatrix() const {
    // Must come before the inverseValid_ test: working the world pose out again clears that flag.
    const Mat4& world = worldMatrix();
    if (!inverseValid_) {
        inverseMatrix_ = glm::inverse(world);
        inverseValid_ = true;
    }
    return inverseMatrix_;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    const Mat4& m = worldMatrix();
    return Vec3(m * Vec4(local, 1.f));
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    // A zero scale somewhere has no inverse: that axis maps to 0, level by level.
    if (HasZeroScale()) {
        // For example, with no parent or rotation, position (1, 0, 0) and scale (2, 0, 1), world
        // (5, 3, 4) becomes (4, 3, 4) and then (2, 0, 4).
        Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
        p = glm::inverse(localRotation_) * (p - localPosition_);
        return {localScale_.x != 0.f ? p.x / localScale_.x : 0.f, localScale_.y != 0.f ? p.y / localScale_.y : 0.f,
                localScale_.z != 0.f ? p.z / localScale_.z : 0.f};
    }
    return Vec3(worldToLocalMatrix() * Vec4(world, 1.f));
}

bool Transform::HasZeroScale() const {
    const Vec3 s = lossyScale();
    return s.x == 0.f || s.y == 0.f || s.z == 0.f;
}

namespace {
std::uint64_t gHierarchyVersion = 0;
}

std::uint64_t Transform::hierarchyVersion() { return gHierarchyVersion; }

void Transform::DetachFromParent() {
    if (!parent_) return;
    ++gHierarchyVersion;
    Invalidate();
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(*this)) return;  // would make a loop
    ++gHierarchyVersion;
    // Read while the old parent is still linked; after DetachFromParent these would give the local
    // values.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    DetachFromParent();
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    Invalidate();
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        // World scale 6 under a parent's 2 gives local 3. Where the parent's axis is 0 no local
        // scale could restore it, so the world value is stored as it is.
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
        localScale_ = {ps.x != 0.f ? worldScale.x / ps.x : worldScale.x, ps.y != 0.f ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0.f ? worldScale.z / ps.z : worldScale.z};
        LocalSet();
    }
    owner_->OnParentChanged();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[size_t(index)];
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::Find(std::string_view path) {
    Transform* current = this;
    // Ends with null as soon as a name is missing or ".." goes above the root. From a transform
    // with children a and c, "a//../c" goes to a, skips the empty part, climbs back and reaches c;
    // among children of equal name the first wins.
    while (!path.empty() && current) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            current = current->parent_;
            continue;
        }
        Transform* next = nullptr;
        for (Transform* c : current->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        current = next;
    }
    return current;
}

std::string Transform::PathFrom(const Transform* ancestor) const {
    std::string path;
    // If `ancestor` is null or not above this transform, the walk goes on to the root and includes
    // its name. From itself the path is empty.
    for (const Transform* t = this; t && t != ancestor; t = t->parent_)
        path = path.empty() ? t->gameObject().name() : t->gameObject().name() + "/" + path;
    return path;
}

}  // namespace rl
