/*
 * Carries active-state changes down the object tree and takes in new components.
 * RefreshActiveInHierarchy combines an object's own flag with its parent's result, tells the scene
 * and goes on to the children; SetActive and OnParentChanged both lead there. Attach sets a
 * component's owner before the scene hears of it.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"

namespace rl {

GameObject::GameObject(Scene& scene, std::string name, std::uint64_t id)
    : scene_(&scene), id_(id), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::setTag(std::string tag) { tag_ = tag.empty() ? "Untagged" : std::move(tag); }

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component& ref = *component;
    Attach(std::move(component));
    return ref;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->owner_ = this;
    Component& ref = *component;
    components_.push_back(std::move(component));
    // A remembered "none of that type" would otherwise hide the new component.
    lookups_.clear();
    scene_->RegisterComponent(ref);
}

void GameObject::OnParentChanged() { RefreshActiveInHierarchy(); }

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform_.parent();
    const bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    // Unchanged means the children are unaffected too: SetActive(false) under an inactive parent
    // stops here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    scene_->OnObjectActiveChanged(*this);
    // Hooks may reshape the hierarchy, so walk a copy.
    const std::vector<Transform*> children = transform_.children();
    for (Transform* child : children) child->gameObject().RefreshActiveInHierarchy();
}

}  // namespace rl
