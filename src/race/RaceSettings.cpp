// The race's settings assets.
#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"
#include "race/FalldownSettingSO.h"
#include "race/GameControllerSettingSO.h"

namespace rl {

// Each getter loads from its own class's kPath. The result can be null, so callers keep a
// fallback, such as a fall rate of 20.
std::shared_ptr<GameControllerSettingSO> GameControllerSettingSO::GetLocalFile() {
    return Resources::Load<GameControllerSettingSO>(kPath);
}

std::shared_ptr<FalldownSettingSO> FalldownSettingSO::GetLocalFile() { return Resources::Load<FalldownSettingSO>(kPath); }

RL_REGISTER_RESOURCE(GameControllerSettingSO)
RL_REGISTER_RESOURCE(FalldownSettingSO)

}  // namespace rl
