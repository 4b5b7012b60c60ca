#pragma once
// Component types by name, so that templates and the scene file can create them.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneInstance.h"

namespace rl {

class Component;

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T>
    static bool Register(const char* name) {
        return RegisterFactory(name, [] {
            auto made = std::make_unique<T>();
            RegisterSceneInstance(*made);
            return std::unique_ptr<Component>(std::move(made));
        });
    }
    static bool RegisterFactory(std::string name, Factory factory);
    // A new, unattached component of that type, or null when no such type exists.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();
};

}  // namespace rl
