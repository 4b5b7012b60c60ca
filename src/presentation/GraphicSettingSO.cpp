/*
 * Loads the graphics record from its fixed resource path and resets the current values by copying
 * the default record over them.
 */
#include "presentation/GraphicSettingSO.h"

#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<GraphicSettingSO> GraphicSettingSO::GetLocalFile() { return Resources::Load<GraphicSettingSO>(kPath); }

void GraphicSettingSO::ResetToDefault() { CurrentGraphicSetting = DefaultGraphicSetting; }

RL_REGISTER_RESOURCE(GraphicSettingSO)

}  // namespace rl
