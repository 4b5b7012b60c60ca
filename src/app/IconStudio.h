#pragma once
// The pictures the interface shows for bikes and shop items, made by `revline sim icons`:
// a thumbnail of every paint of every catalogue bike, rendered from its real skin template,
// and the shop's part symbols and the garage's ability pictures, drawn from shapes. All are
// written next to the paths the content names them by ("Skin Icons/<bike>/<paint>",
// "Item Shop/Icons/<part>", "Ability Icons/<ability> <level>") plus ".png".
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Image.h"

namespace rl {

// The part symbols the shop's items name, in the order the tool draws them.
const std::vector<std::string>& ShopIconNames();

// A white symbol on a transparent square of `size` pixels, anti-aliased; an empty picture for
// a name the shop does not use.
Image DrawShopIcon(std::string_view name, int size);

// An ability's picture at a level (1 to 5: the lit segments of its ring), white on a
// transparent square; empty for a name other than "Force", "Max Speed", "Over-rev", "Dash".
Image DrawAbilityIcon(std::string_view name, int level, int size);

// Pulls a picture off its background: the same frame drawn over black and over a light
// colour (as the renderer's output, tone mapped) gives each pixel's coverage and its colour.
// The corner pixels are taken as the two backgrounds.
Image MatteFromTwoBackgrounds(const Image& overBlack, const Image& overLight);

}  // namespace rl
