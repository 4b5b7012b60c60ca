#pragma once
// The static `Instance` of a component that exists once per scene. It is set when the
// component is created (added to its object) and cleared when that component goes, so a
// stale pointer never lingers.
//
//   class GameController : public Component, public SceneInstance<GameController> { ... };
//   GameController::Instance->Fight();
#include <type_traits>

namespace rl {

template <class T>
class SceneInstance {
public:
    static inline T* Instance = nullptr;

    void RegisterInstance(T* self) {
        self_ = self;
        Instance = self;
    }

protected:
    SceneInstance() = default;
    ~SceneInstance() {
        if (self_ && Instance == self_) Instance = nullptr;
    }
    SceneInstance(const SceneInstance&) = delete;
    SceneInstance& operator=(const SceneInstance&) = delete;

private:
    T* self_ = nullptr;
};

// Called for every component made by AddComponent or by the registry.
template <class T>
void RegisterSceneInstance(T& component) {
    if constexpr (std::is_base_of_v<SceneInstance<T>, T>) component.SceneInstance<T>::RegisterInstance(&component);
}

}  // namespace rl
