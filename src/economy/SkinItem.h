#pragma once
// One paint scheme of a bike: the model it loads, its name and picture, and its medal price.
#include <cstdint>
#include <optional>
#include <string>

namespace rl {

class UnifiedConstantSO;

class SkinItem {
public:
    SkinItem() = default;
    SkinItem(std::string skinModel, std::string skinName, std::string skinIcon, float constantPrice);

    std::string SkinModel;  // object template of the bike's visual model
    std::string SkinName;
    std::string SkinIcon;   // image path of the picture shown in the skin shop

    // Whole medals of the skin's price constant; also kept in virtualPrice. None when the
    // scale factors asset is missing.
    std::optional<int32_t> getSkinPrice();
    int32_t getSkinPrice(const UnifiedConstantSO& constants);

    int32_t VirtualPrice() const { return virtualPrice; }
    float ConstantPrice() const { return constantPrice; }

    template <class V>
    void Fields(V& v) {
        v("SkinModel", SkinModel);
        v("SkinName", SkinName);
        v("SkinIcon", SkinIcon);
        v("virtualPrice", virtualPrice);
        v("constantPrice", constantPrice);
    }

private:
    int32_t virtualPrice = 0;
    float constantPrice = 0.f;
};

}  // namespace rl
