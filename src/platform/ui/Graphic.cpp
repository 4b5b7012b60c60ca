/*
 * Gives drawing code its node's clip rectangle, or null when unclipped.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/UiSystem.h"

namespace rl {

const Vec4* UiDrawContext::clip() const { return node.clipped ? &node.clip : nullptr; }

}  // namespace rl
