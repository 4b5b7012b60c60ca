/*
 * Loads the race lengths through Resources from kPath and registers DistanceSO as a resource type.
 */
#include "economy/DistanceSO.h"

#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<DistanceSO> DistanceSO::GetLocalFile() { return Resources::Load<DistanceSO>(kPath); }

RL_REGISTER_RESOURCE(DistanceSO)

}  // namespace rl
