#pragma once
#include <cstdint>

namespace rl {

// The garage's four sub-screens.
enum class GarageCanvasShowing : int32_t {
    myGarage = 0,
    itemEquipment = 1,
    abilityInfo = 2,
    changeSkin = 3,
};

// The shop list's filters.
enum class ItemFillter : int32_t {
    All = 0,
    Force = 1,
    MaxSpeed = 2,
    OverflowDuration = 3,
    CluthSentivity = 4,
};

}  // namespace rl
