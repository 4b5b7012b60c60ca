#pragma once
// The two texts that, typed as a name in the name editor, give coins or medals instead
// ("GAME SETTINGS/GIFT CODE SO"). Settings rather than code, so a build can change or
// retire them; the values below are used when the asset says nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/ScriptableObject.h"

namespace rl {

class GiftCodeSettingSO : public ScriptableObject {
    RL_RESOURCE(GiftCodeSettingSO)

public:
    static constexpr const char* kPath = "GAME SETTINGS/GIFT CODE SO";
    static std::shared_ptr<GiftCodeSettingSO> GetLocalFile();

    std::string coinCode = "//plzgivegold-ok";
    int64_t coinGift = 1000000;
    std::string medalCode = "//plzgivemedal!";
    int32_t medalGift = 1000;

    template <class V>
    void Fields(V& v) {
        v("coinCode", coinCode);
        v("coinGift", coinGift);
        v("medalCode", medalCode);
        v("medalGift", medalGift);
    }
};

}  // namespace rl
