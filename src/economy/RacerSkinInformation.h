#pragma once
// What the rider wears: one zero-based index per clothing part into the rider model's
// alternatives.
#include <cstdint>

namespace rl {

class NetworkPackageData;

struct RacerSkinInformation {
    RacerSkinInformation() = default;
    RacerSkinInformation(int32_t helmet, int32_t hand, int32_t shirt, int32_t pant, int32_t shoes)
        : HelmetIndex(helmet), HandIndex(hand), ShirtIndex(shirt), PantIndex(pant), ShoesIndex(shoes) {}
    // A copy of the five indices of a received snapshot (defined with the snapshot).
    explicit RacerSkinInformation(const NetworkPackageData& networkPackageData);

    int32_t HelmetIndex = 0;
    int32_t HandIndex = 0;  // gloves
    int32_t ShirtIndex = 0;
    int32_t PantIndex = 0;
    int32_t ShoesIndex = 0;

    bool operator==(const RacerSkinInformation&) const = default;

    template <class V>
    void Fields(V& v) {
        v("HelmetIndex", HelmetIndex);
        v("HandIndex", HandIndex);
        v("ShirtIndex", ShirtIndex);
        v("PantIndex", PantIndex);
        v("ShoesIndex", ShoesIndex);
    }
};

}  // namespace rl
