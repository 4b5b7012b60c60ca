/*
 * Loads an engine record by path and registers its type with the resource loader.
 */
#include "physics/StandardEngineSO.h"

#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<StandardEngineSO> StandardEngineSO::Load(std::string_view path) {
    return Resources::Load<StandardEngineSO>(path);
}

RL_REGISTER_RESOURCE(StandardEngineSO)

}  // namespace rl
