/*
 * Checks flag designs, turns them into the icon names the interface draws from, and looks up
 * nations by index. FlagIconName relies on FlagDesign::Problems, which in turn tests each colour
 * with ParseFlagColor, so a name is built only from a design that passed all the checks.
 */
#include "frontend/NationListSO.h"

#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {
namespace {

// Returns 0 to 15, or -1 for any other character, which the caller must test before combining
// digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Reads two digits per channel: "#FF8000" gives 255, then 8 * 16 + 0 = 128, then 0.
std::optional<std::array<uint8_t, 3>> ParseFlagColor(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    std::array<uint8_t, 3> rgb{};
    for (size_t i = 0; i < 3; ++i) {
        const int high = HexDigit(text[1 + 2 * i]);
        const int low = HexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0) return std::nullopt;
        rgb[i] = uint8_t(high * 16 + low);
    }
    return rgb;
}

// Reports the first problem found and stops. The emblem colour is checked last and only when there
// is an emblem, so a plain striped flag may leave it empty.
std::string FlagDesign::Problems() const {
    if (orientation != FlagOrientation::Horizontal && orientation != FlagOrientation::Vertical)
        return "unknown orientation " + std::to_string(int32_t(orientation));
    if (stripeColors.empty() || stripeColors.size() > size_t(kMaxStripes))
        return std::to_string(stripeColors.size()) + " stripes (1 to 4 are drawn)";
    for (const std::string& color : stripeColors)
        if (!ParseFlagColor(color)) return "stripe colour \"" + color + "\" is not #RRGGBB";
    if (emblem == FlagEmblem::None) return "";
    if (int32_t(emblem) < 0 || emblem > FlagEmblem::NordicCross)
        return "unknown emblem " + std::to_string(int32_t(emblem));
    if (!ParseFlagColor(emblemColor)) return "emblem colour \"" + emblemColor + "\" is not #RRGGBB";
    return "";
}

// A vertical flag of "#0000FF" and "#FFFFFF" with a "#FF0000" disc becomes
// "flag:v:#0000FF,#FFFFFF;disc=#FF0000".
std::string FlagIconName(const FlagDesign& design) {
    if (!design.Problems().empty()) return "";
    std::string name = design.orientation == FlagOrientation::Vertical ? "flag:v:" : "flag:h:";
    for (size_t i = 0; i < design.stripeColors.size(); ++i) name += (i ? "," : "") + design.stripeColors[i];
    switch (design.emblem) {
        case FlagEmblem::None: break;
        case FlagEmblem::Disc: name += ";disc=" + design.emblemColor; break;
        case FlagEmblem::Star: name += ";star=" + design.emblemColor; break;
        case FlagEmblem::Cross: name += ";cross=" + design.emblemColor; break;
        case FlagEmblem::NordicCross: name += ";nordic=" + design.emblemColor; break;
    }
    return name;
}

std::shared_ptr<NationListSO> NationListSO::GetLocalFile() { return Resources::Load<NationListSO>(kPath); }

const NationItem* NationListSO::getNationItem(int index) const {
    // Tested before clamping, because Length() - 1 would be -1 here and the clamp would then bring
    // it to 0, an element that does not exist. With five nations, 9 becomes 4 and -3 becomes 0.
    if (nationItems.empty()) return nullptr;
    if (index >= Length()) index = Length() - 1;
    if (index < 0) index = 0;
    return &nationItems[size_t(index)];
}

RL_REGISTER_RESOURCE(NationListSO)

}  // namespace rl
