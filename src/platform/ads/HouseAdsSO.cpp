/*
 * Loads the house ads from kPath through Resources and registers their type there.
 */
#include "platform/ads/HouseAdsSO.h"

#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<HouseAdsSO> HouseAdsSO::GetLocalFile() { return Resources::Load<HouseAdsSO>(kPath); }

RL_REGISTER_RESOURCE(HouseAdsSO)

}  // namespace rl
