#include "frontend/CanvasManager.h"

#include "platform/json/FieldIO.h"

namespace rl {

RL_REGISTER_COMPONENT(CanvasManager)

}  // namespace rl
