/*
 * Decides whether an item property suits an engine and turns its stored constants into bonus
 * percents and rich text. The constants are never shown raw: each passes through its own
 * conversion in the scale factors, both in the getters and in the label. Applicability is a
 * separate question, so the getters return a bonus even for an engine the property does not suit,
 * and callers combine them with canUsing.
 */
#include "economy/ItemProperties.h"

#include <memory>

#include "economy/UnifiedConstantSO.h"
#include "platform/core/NumberText.h"

namespace rl {
ItemProperties::ItemProperties(PropertiesUsingFor usingFor, float forceConstant, float maxSpeedConstant,
                               float overflowDurationConstant, float cluthSentivityConstant)
    : _propertiesUsingFor(usingFor),
      _bonusForceConstant(forceConstant),
      _bonusMaxSpeedConstant(maxSpeedConstant),
      _bonusOverflowDurtationConstant(overflowDurationConstant),
      _bonusCluthSentivityConstant(cluthSentivityConstant) {}

float ItemProperties::getBonusForce(const UnifiedConstantSO& constants) const {
    return constants.getReal_ForceBonus(_bonusForceConstant);
}
float ItemProperties::getBonusMaxSpeed(const UnifiedConstantSO& constants) const {
    return constants.getReal_MaxSpeedBonus(_bonusMaxSpeedConstant);
}
float ItemProperties::getBonusOverflowDuration(const UnifiedConstantSO& constants) const {
    return constants.getReal_OverflowDurationBonus(_bonusOverflowDurtationConstant);
}
float ItemProperties::getBonusCluthSentivity(const UnifiedConstantSO& constants) const {
    return constants.getReal_CluthSentivityBonus(_bonusCluthSentivityConstant);
}

float ItemProperties::getBonusForce() const {
    auto constants = UnifiedConstantSO::GetLocalFile();
    // The 0 given without the asset looks the same as a real bonus of 0, so callers cannot tell
    // the two apart from this value.
    return constants ? getBonusForce(*constants) : 0.f;
}
float ItemProperties::getBonusMaxSpeed() const {
    auto constants = UnifiedConstantSO::GetLocalFile();
    return constants ? getBonusMaxSpeed(*constants) : 0.f;
}
float ItemProperties::getBonusOverflowDuration() const {
    auto constants = UnifiedConstantSO::GetLocalFile();
    return constants ? getBonusOverflowDuration(*constants) : 0.f;
}
float ItemProperties::getBonusCluthSentivity() const {
    auto constants = UnifiedConstantSO::GetLocalFile();
    return constants ? getBonusCluthSentivity(*constants) : 0.f;
}

bool ItemProperties::canUsing(const EngineProperties& engine) const {
    switch (_propertiesUsingFor) {
        case PropertiesUsingFor::All: return true;
        case PropertiesUsingFor::FourStoke: return engine.engineType() == EngineType::FourStoke;
        case PropertiesUsingFor::TwoStore: return engine.engineType() == EngineType::TwoStoke;
        // Camshaft kinds exist only on four-stroke engines, whatever a two-stroke record holds.
        case PropertiesUsingFor::DOHC:
            // A two-stroke record whose camshaft field says DOHC therefore gets false here.
            return engine.engineType() == EngineType::FourStoke && engine.camshaftType() == CamshaftType::DOHC;
        case PropertiesUsingFor::SOHC:
            return engine.engineType() == EngineType::FourStoke && engine.camshaftType() == CamshaftType::SOHC;
        // Intake and transmission are compared alone, without the engine type, so an Fi property
        // suits two-stroke and four-stroke engines alike.
        case PropertiesUsingFor::Fi: return engine.injectionType() == InjectionType::FI;
        case PropertiesUsingFor::Carburetor: return engine.injectionType() == InjectionType::Carburettor;
        case PropertiesUsingFor::AutomaticTranmission: return engine.tranmissionType() == TranmissionType::Automatic;
        case PropertiesUsingFor::ManualTranmission: return engine.tranmissionType() == TranmissionType::Manual;
    }
    // Reached when the stored integer names no listed kind; such a property applies to no engine.
    return false;
}

std::string ItemProperties::getUsingForLabel() const {
    const char* heading = nullptr;
    switch (_propertiesUsingFor) {
        // Returning here also skips the leading space that the other kinds get, so the label of an
        // All property starts straight with its bonus lines.
        case PropertiesUsingFor::All: return {};
        case PropertiesUsingFor::FourStoke: heading = "<color=#FF8500><b>4 Stoke engine:</b></color>\n"; break;
        case PropertiesUsingFor::TwoStore: heading = "<color=#FF8500><b>2 Stoke engine:</b></color>\n"; break;
        case PropertiesUsingFor::DOHC: heading = "<color=#FF8500><b>DOHC camshaft:</b></color>\n"; break;
        case PropertiesUsingFor::SOHC: heading = "<color=#FF8500><b>SOHC camshaft:</b></color>\n"; break;
        case PropertiesUsingFor::Fi: heading = "<color=#FF8500><b>Fi Intake:</b></color>\n"; break;
        case PropertiesUsingFor::Carburetor: heading = "<color=#FF8500><b>Carburetor Intake:</b></color>\n"; break;
        case PropertiesUsingFor::AutomaticTranmission:
            heading = "<color=#FF8500><b>Automatic tranmission</b></color>\n";
            break;
        case PropertiesUsingFor::ManualTranmission:
            heading = "<color=#FF8500><b>Manual tranmission:</b></color>\n";
            break;
    }
    // The heading stays null for a kind outside the list, and the label is then a single space.
    return heading ? std::string(" ") + heading : std::string(" ");
}

std::string ItemProperties::getItemPropertiesLabel() const {
    auto constants = UnifiedConstantSO::GetLocalFile();
    // A default-constructed set of factors stands in for a missing asset, so the heading and the
    // bonus lines still appear. The getters above give 0 directly instead.
    return getItemPropertiesLabel(constants ? *constants : UnifiedConstantSO{});
}

std::string ItemProperties::getItemPropertiesLabel(const UnifiedConstantSO& constants) const {
    // Pairs a constant with the conversion that belongs to it and the text that closes its line,
    // so one loop can write all four bonuses.
    struct Line {
        float constant;
        float (UnifiedConstantSO::*toPercent)(float) const;
        const char* closing;
    };
    // Row order is display order. The first three closings end in a line break and the last does
    // not, so a label ending with the clutch line has no break of its own, while one ending with
    // force, speed or overflow does. The item's full label adds another break after either.
    const Line lines[] = {
        {_bonusForceConstant, &UnifiedConstantSO::getReal_ForceBonus, "%</b> <i>max Force</i> \n"},
        {_bonusMaxSpeedConstant, &UnifiedConstantSO::getReal_MaxSpeedBonus, "%</b> <i>max Speed</i> \n"},
        {_bonusOverflowDurtationConstant, &UnifiedConstantSO::getReal_OverflowDurationBonus,
         "%</b> <i>overflow</i> \n"},
        {_bonusCluthSentivityConstant, &UnifiedConstantSO::getReal_CluthSentivityBonus,
         "%</b> <i>cluth sentivity</i>"},
    };
    std::string text = getUsingForLabel();
    for (const Line& line : lines) {
        // The test is on the stored constant, not the percent, so a line can appear with 0 when
        // the factors convert it to nothing. Written as a negated comparison, it skips zero,
        // negative and NaN constants alike.
        if (!(line.constant > 0.f)) continue;
        text += " +<b>";
        // Calls the row's conversion on the given factors. An All property with only a positive
        // force constant thus yields one line, and one with force and speed yields two, force
        // first.
        text += FormatFloat((constants.*line.toPercent)(line.constant));
        text += line.closing;
    }
    return text;
}

}  // namespace rl
