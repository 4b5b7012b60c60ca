// In a browser SDL is linked into the program: there is nothing to load.
#include "platform/window/SdlLoader.h"

namespace rl {

bool SdlLoaded() { return true; }

SdlPreload::SdlPreload() = default;
SdlPreload::~SdlPreload() = default;

}  // namespace rl
