#pragma once
// How the shop draws items ("GAME SETTINGS/Item UI setting SO"): the placeholder pictures and
// the colour of each quality tier.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ScriptableObject.h"
#include "platform/core/Types.h"

namespace rl {

class ItemUIsettingSO : public ScriptableObject {
    RL_RESOURCE(ItemUIsettingSO)
public:
    static constexpr const char* kPath = "GAME SETTINGS/Item UI setting SO";
    static std::shared_ptr<ItemUIsettingSO> GetLocalFile();

    std::string Null_ItemBackgroundImage;
    std::string Null_ItemSprite;
    std::string ItemBackgroundImage;
    std::vector<Vec4> ItemLevelColors;  // by quality tier

    // The tier's colour; past the end the last one, white for an empty list.
    Vec4 getLevelColor(int qualityLevel) const;

    template <class V>
    void Fields(V& v) {
        v("Null_ItemBackgroundImage", Null_ItemBackgroundImage);
        v("Null_ItemSprite", Null_ItemSprite);
        v("ItemBackgroundImage", ItemBackgroundImage);
        v("ItemLevelColors", ItemLevelColors);
    }
};

}  // namespace rl
