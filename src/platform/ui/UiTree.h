#pragma once
// Finding a widget's parts by name when its fields do not name them.
#include <string_view>

#include "platform/core/GameObject.h"

namespace rl {

// The first object below `root` (depth first, inactive ones too) with this name.
inline GameObject* FindDescendant(GameObject& root, std::string_view name) {
    for (Transform* child : root.transform().children()) {
        if (child->gameObject().name() == name) return &child->gameObject();
        if (GameObject* deeper = FindDescendant(child->gameObject(), name)) return deeper;
    }
    return nullptr;
}

template <class T>
T* FindChildComponent(GameObject& root, std::string_view name) {
    GameObject* o = FindDescendant(root, name);
    return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace rl
