#pragma once
// What the rider wears: one zero-based index per clothing part into the rider model's
// alternatives. (The copy made from an opponent's snapshot comes with online play.)
#include <cstdint>

namespace rl {

struct RacerSkinInformation {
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
