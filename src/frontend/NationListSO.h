#pragma once
// The nations a player can fly ("GAME SETTINGS/NATION LIST SO"); the profile's NationIndex
// indexes it and each label is also the name of that nation's chat channel.
//
// A flag is drawn by the interface from its FlagDesign, so no flag picture has to ship;
// NationIcon keeps the image path ("Flags/<label>") for a picture should one be added.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ScriptableObject.h"

namespace rl {

enum class FlagOrientation : int32_t {
    Horizontal = 0,  // stripes top to bottom
    Vertical = 1,    // stripes hoist to fly
};

enum class FlagEmblem : int32_t {
    None = 0,
    Disc = 1,         // centred disc
    Star = 2,         // centred five-pointed star
    Cross = 3,        // centred cross over the full width and height
    NordicCross = 4,  // cross with its upright towards the hoist
};

// A flag as equal stripes with an optional emblem on top. Colours are "#RRGGBB".
struct FlagDesign {
    static constexpr int kMaxStripes = 4;

    FlagOrientation orientation = FlagOrientation::Horizontal;
    std::vector<std::string> stripeColors;  // 1 to 4, in order
    FlagEmblem emblem = FlagEmblem::None;
    std::string emblemColor;  // unused without an emblem

    // What is wrong with the design, "" when the interface can draw it.
    std::string Problems() const;

    template <class V>
    void Fields(V& v) {
        v("orientation", orientation);
        v("stripeColors", stripeColors);
        v("emblem", emblem);
        v("emblemColor", emblemColor);
    }
};

// The interface's own picture of the flag (see UiIcons.h); "" for a design it cannot draw.
std::string FlagIconName(const FlagDesign& design);

// Red, green and blue of "#RRGGBB" (either case); none for any other text.
std::optional<std::array<uint8_t, 3>> ParseFlagColor(std::string_view text);

struct NationItem {
    std::string NationLabel;
    std::string NationIcon;  // image path, "Flags/<label>"
    FlagDesign flagDesign;

    template <class V>
    void Fields(V& v) {
        v("NationLabel", NationLabel);
        v("NationIcon", NationIcon);
        v("flagDesign", flagDesign);
    }
};

class NationListSO : public ScriptableObject {
    RL_RESOURCE(NationListSO)

public:
    static constexpr const char* kPath = "GAME SETTINGS/NATION LIST SO";
    static std::shared_ptr<NationListSO> GetLocalFile();

    std::vector<NationItem> nationItems;

    int Length() const { return int(nationItems.size()); }
    // The nation at index; the last one at or beyond the end and the first below 0, since
    // indices also arrive from other players. None only for an empty list.
    const NationItem* getNationItem(int index) const;

    template <class V>
    void Fields(V& v) {
        v("nationItems", nationItems);
    }
};

}  // namespace rl
