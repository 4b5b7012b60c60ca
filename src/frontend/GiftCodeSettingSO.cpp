/*
 * Loads the gift settings from their fixed path; the name editor falls back to built-in defaults
 * on null.
 */
#include "frontend/GiftCodeSettingSO.h"

#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<GiftCodeSettingSO> GiftCodeSettingSO::GetLocalFile() { return Resources::Load<GiftCodeSettingSO>(kPath); }

RL_REGISTER_RESOURCE(GiftCodeSettingSO)

}  // namespace rl
