#pragma once
// Pictures the game draws itself instead of loading files: white symbols (tinted by the
// image's colour) and striped flags in their own colours.
//
//   circle ring check cross plus minus arrow-left arrow-right arrow-up arrow-down play star
//   coin lock gear home restart podium
//   flag:h:#RRGGBB,#RRGGBB,...   stripes from top to bottom (flag:v: from left to right),
//                                optionally ";star=#RRGGBB" or ";disc=#RRGGBB" in the middle,
//                                ";cross=#RRGGBB" or ";nordic=#RRGGBB" over the whole flag
// Flags are 3:2, symbols square. An unknown name yields none.
#include <optional>
#include <string_view>

#include "platform/render/Image.h"

namespace rl {

std::optional<Image> MakeUiIcon(std::string_view name, int height);

}  // namespace rl
