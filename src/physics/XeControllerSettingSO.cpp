/*
 * Fetches the shared drivetrain settings from their fixed path and registers the type for loading.
 */
#include "physics/XeControllerSettingSO.h"

#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<XeControllerSettingSO> XeControllerSettingSO::GetLocalFile() {
    return Resources::Load<XeControllerSettingSO>(kPath);
}

RL_REGISTER_RESOURCE(XeControllerSettingSO)

}  // namespace rl
