#pragma once
// What a headless run did: frames, time, and where each object started and ended.
#include <map>
#include <ostream>

#include "platform/core/Scene.h"

namespace rl {

class SceneReport {
public:
    explicit SceneReport(Scene& scene);
    // Call after every frame.
    void Sample();
    void Print(std::ostream& out) const;

private:
    struct Track {
        std::string path;
        Vec3 first{0.f};
        Vec3 last{0.f};
        float lowest = 0.f;
        float highest = 0.f;
        bool seen = false;
    };
    Scene& scene_;
    std::map<std::uint64_t, Track> tracks_;
    int frames_ = 0;
    int createdDuringRun_ = 0;
    std::uint64_t firstIdAtStart_ = 0;
};

}  // namespace rl
