/*
 * Holds an object's components and finds them by type, on the object itself, down its subtree or
 * up its parents. GetComponent remembers its answers in lookups_, which Attach empties, and the
 * single-result searches through children and parents are built on it. The searches that return a
 * vector go through GetComponents, which scans the list anew. Components already marked destroyed
 * are passed over even while they are still in the list.
 */
#pragma once
// A scene object: name, tag, layer, active flag, transform and components.
// Objects are created and owned by their Scene.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "platform/core/Transform.h"

namespace rl {

class Scene;

class GameObject {
public:
    GameObject(Scene& scene, std::string name, std::uint64_t id);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Scene& scene() const { return *scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    std::uint64_t id() const { return id_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool isDestroyed() const { return destroyPending_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        // Taken before the move below, which empties owned but leaves the component where it is.
        T& ref = *owned;
        // Done here, where the concrete type T is still known; Attach sees only a Component.
        RegisterSceneInstance(ref);
        Attach(std::move(owned));
        return ref;
    }
    // Adds a component made elsewhere (by the registry, for templates).
    Component& AddComponent(std::unique_ptr<Component> component);

    // Gives the first live component in list order that converts to T, or null. Because of the
    // dynamic_cast, T may be a base class: asking for it also finds derived components.
    template <class T>
    T* GetComponent() const {
        // The answer per asked-for type is kept until a component comes or goes: objects are
        // asked the same few questions every frame, and each dynamic_cast is slow.
        const std::type_info* type = &typeid(T);
        // An entry to overwrite, so that a repeated search for one type does not add a second
        // entry.
        ComponentLookup* kept = nullptr;
        for (ComponentLookup& l : lookups_)
            if (l.type == type) {
                // A remembered null counts as an answer, so asking again for a type the object
                // lacks costs no new scan. The cast from void* is valid because the pointer was
                // stored as a T* under this same type.
                if (!l.component || !l.component->isDestroyed()) return static_cast<T*>(l.cast);
                kept = &l;  // the one found is on its way out: look again
                break;
            }
        T* found = nullptr;
        // Kept beside found because a T* need not point at the Component part of the object, and
        // isDestroyed has to be asked of the Component.
        Component* owner = nullptr;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) {
                found = t;
                owner = c.get();
                break;
            }
        if (!kept) kept = &lookups_.emplace_back();
        *kept = {type, owner, found};
        return found;
    }
    // Returns a new vector of non-owning pointers, so adding components while looping over the
    // result does not disturb the loop.
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
        return out;
    }
    // Searches depth first, this object before its children. Unless includeInactive is set, an
    // inactive object ends the search for its whole branch, not just for itself.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // Starts with this object, not its parent, and ignores active flags, unlike the searches
    // downwards.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend class Transform;
    void Attach(std::unique_ptr<Component> component);
    void OnParentChanged();
    void RefreshActiveInHierarchy();
    // Visits objects in the same order as GetComponentInChildren. One vector is passed through the
    // whole walk, so no per-child results need joining.
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform_.children())
            child->gameObject().CollectInChildren<T>(out, includeInactive);
    }

    struct ComponentLookup {
        const std::type_info* type = nullptr;
        Component* component = nullptr;  // null: none of that type
        void* cast = nullptr;            // the component as the type asked for
    };
    // Mutable because the const GetComponent fills it: even a const lookup writes to the object,
    // so it must not run on two threads at once.
    mutable std::vector<ComponentLookup> lookups_;  // cleared whenever components_ changes

    Scene* scene_;
    std::uint64_t id_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    // Declared before components_, so it is destroyed after them and still exists while their
    // destructors run.
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Defined here because it needs the complete GameObject. Attach sets owner_ only after the
// component is constructed, so a component's constructor cannot rely on this call.
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

}  // namespace rl
