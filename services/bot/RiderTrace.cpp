#include "RiderTrace.h"

#include <chrono>
#include <cstdio>

#include "online/NetworkPlayerController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace rl::bot {

bool RiderTrace::open(const std::string& path) {
    if (path.empty()) return true;
    out_.open(path, std::ios::trunc);
    return out_.good();
}

void RiderTrace::sample(const Scene& scene) {
    if (!out_.is_open()) return;
    const NetworkPlayerController* mine = NetworkPlayerController::MineInstance();
    const GameObject* other = scene.FindWithTag(NetworkPlayerController::kOcTag);
    if (!mine && !other) return;
    // The two bots' clocks are the one wall clock of the machine, whatever namespace they run in.
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    char line[96];
    const auto z = [](const Transform& t) { return static_cast<double>(t.position().z); };
    if (mine && other)
        std::snprintf(line, sizeof line, "%.4f %.3f %.3f\n", now, z(mine->transform()), z(other->transform()));
    else if (mine)
        std::snprintf(line, sizeof line, "%.4f %.3f -\n", now, z(mine->transform()));
    else
        std::snprintf(line, sizeof line, "%.4f - %.3f\n", now, z(other->transform()));
    out_ << line;
}

}  // namespace rl::bot
