/*
 * Loads the three room option lists as resources, each from the fixed path its class declares, and
 * hands the caller a shared pointer to the loaded list.
 */
#include "economy/RoomOptionLists.h"

#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<BetsSO> BetsSO::GetLocalFile() { return Resources::Load<BetsSO>(kPath); }
std::shared_ptr<CrankshaftLimitSO> CrankshaftLimitSO::GetLocalFile() {
    return Resources::Load<CrankshaftLimitSO>(kPath);
}
std::shared_ptr<PistonLimitSO> PistonLimitSO::GetLocalFile() { return Resources::Load<PistonLimitSO>(kPath); }

RL_REGISTER_RESOURCE(BetsSO)
RL_REGISTER_RESOURCE(CrankshaftLimitSO)
RL_REGISTER_RESOURCE(PistonLimitSO)

}  // namespace rl
