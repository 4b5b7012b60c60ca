#pragma once
// Keys by name ("UpArrow", "Space", "P"), as scripts and the settings file write them.
#include <string_view>

#include "platform/input/Input.h"

namespace rl {

// KeyCode::None for an unknown name.
KeyCode KeyCodeFromName(std::string_view name);
const char* KeyCodeName(KeyCode key);

}  // namespace rl
