/*
 * Repairs the three kinds of save record in place, one BringIntoRange overload for each, and
 * returns a line of text per correction, so an empty result means the record is unchanged. Plain
 * numbers go through Clamp and scaled levels through Level; both append to the caller's fixes,
 * which keeps the lines in the order of the checks.
 */
#include "economy/SaveValueRanges.h"

#include <algorithm>
#include <cstdint>

#include "economy/AbilityVarible.h"
#include "economy/ChosenBikeInformation.h"
#include "economy/XeInformationSO.h"

namespace rl {
namespace {

// Puts `value` into lo..hi, noting what it was.
void Clamp(std::int32_t& value, std::int32_t lo, std::int32_t hi, const std::string& what,
           std::vector<std::string>& fixes) {
    // std::clamp needs lo <= hi. Callers with a computed bound see to that first, by a max with 0
    // or a test that the list is not empty.
    const std::int32_t kept = std::clamp(value, lo, hi);
    if (kept == value) return;
    fixes.push_back(what + " " + std::to_string(value) + " -> " + std::to_string(kept));
    value = kept;
}

void Digits(std::vector<std::int32_t>& digits, const char* what, std::vector<std::string>& fixes) {
    for (std::size_t i = 0; i < digits.size(); ++i)
        Clamp(digits[i], 0, 9, std::string(what) + " digit " + std::to_string(i + 1), fixes);
}

// A stored level (level × factor) held to 1..maxLevel; the level read back is the quotient.
void Level(std::int32_t& stored, std::int32_t factor, std::int32_t maxLevel, const char* what,
           std::vector<std::string>& fixes) {
    // Division drops the remainder, so a stored value whose level is in range stays untouched,
    // remainder included. A maxLevel below 1 means no upper limit. With factor 10 and maxLevel 5,
    // a stored 73 reads as level 7 and becomes 50, while 4 reads as level 0 and becomes 10.
    const std::int32_t level = stored / factor;
    if (level >= 1 && (maxLevel < 1 || level <= maxLevel)) return;
    const std::int32_t kept = level < 1 ? 1 : maxLevel;
    fixes.push_back(std::string(what) + " level " + std::to_string(level) + " -> " + std::to_string(kept));
    stored = kept * factor;
}

}  // namespace

std::vector<std::string> BringIntoRange(nrbf::ProfileRecord& record, int bikeCount) {
    std::vector<std::string> fixes;
    Digits(record.coinArray, "coin", fixes);
    Digits(record.medalArray, "medal", fixes);
    if (bikeCount > 0 && (record.XeDangChon < 0 || record.XeDangChon >= bikeCount)) {
        fixes.push_back("chosen bike " + std::to_string(record.XeDangChon) + " -> 0");
        record.XeDangChon = 0;
    }
    if (record.PlayerName) {
        // Cut at a character boundary: UTF-8 continuation bytes are 10xxxxxx.
        std::size_t characters = 0, end = 0;
        // Only bytes that start a character are counted, and the loop breaks on the start byte of
        // the first one too many, so end is the byte length of the characters kept. Twenty
        // two-byte letters stop it at 32; a name within the limit runs to its full size and is not
        // cut.
        for (; end < record.PlayerName->size(); ++end)
            if ((std::uint8_t((*record.PlayerName)[end]) & 0xC0) != 0x80 && ++characters > kMaxPlayerNameCharacters) break;
        if (end < record.PlayerName->size()) {
            fixes.push_back("a name of " + std::to_string(record.PlayerName->size()) + " bytes cut to " +
                            std::to_string(kMaxPlayerNameCharacters) + " characters");
            record.PlayerName->resize(end);
            record.nameIsAuthText = false;
        }
    }
    if (record.NationIndex < 0) {
        fixes.push_back("nation " + std::to_string(record.NationIndex) + " -> 0");
        record.NationIndex = 0;
    }
    return fixes;
}

std::vector<std::string> BringIntoRange(nrbf::BikeRecord& record, const XeInformationSO* bike, int libraryLength) {
    std::vector<std::string> fixes;
    const EngVaribleOnAbiliity limits = bike ? bike->varibleOnAbility() : EngVaribleOnAbiliity();
    const auto maxLevel = [&](AbilityType type) { return std::int32_t(limits.maxAbilityLevel(type)); };
    // Levels are corrected before the unspent points, whose ceiling is worked out from them.
    Level(record.forceStep, AbilityVarible::kForceFactor, maxLevel(AbilityType::EngineForce), "force", fixes);
    Level(record.maxspeedStep, AbilityVarible::kMaxspeedFactor, maxLevel(AbilityType::MaxSpeed), "max speed", fixes);
    Level(record.overflowDurationStep, AbilityVarible::kOverflowDurationFactor, maxLevel(AbilityType::OverflowDuration),
          "overflow", fixes);
    Level(record.cluthSentivityStep, AbilityVarible::kCluthSentivityFactor, maxLevel(AbilityType::DashForce), "dash",
          fixes);

    // Every level is now at most a few hundred, so the sum cannot overflow.
    const std::int32_t levels = record.forceStep / AbilityVarible::kForceFactor +
                                record.maxspeedStep / AbilityVarible::kMaxspeedFactor +
                                record.overflowDurationStep / AbilityVarible::kOverflowDurationFactor +
                                record.cluthSentivityStep / AbilityVarible::kCluthSentivityFactor;
    const std::int32_t factor = ChosenBikeInformation::kNotUsedAPFactor;
    std::int32_t unspent = record.notUsedAP / factor;
    // Levels that already use up the total leave a bound of 0, never a negative one. With a total
    // of 20 and 14 levels, 9 unspent points become 6. Without a total, the bound is the largest
    // count that factor can multiply without overflow.
    const std::int32_t most = limits.MaxTotalAbilityPoint() > 0 ? std::max(limits.MaxTotalAbilityPoint() - levels, 0)
                                                                 : INT32_MAX / factor;
    Clamp(unspent, 0, most, "unspent points", fixes);
    // Written back only when the count changed, so a remainder below factor survives.
    if (unspent != record.notUsedAP / factor) record.notUsedAP = unspent * factor;

    if (bike && bike->skinLength() > 0) Clamp(record.skinIndex, 0, bike->skinLength() - 1, "skin", fixes);
    else Clamp(record.skinIndex, 0, INT32_MAX, "skin", fixes);
    for (std::size_t i = 0; i < record.pointerIndexLists.size(); ++i) {
        std::int32_t& pointer = record.pointerIndexLists[i];
        // Pointer 0 passes whatever the library length; in a library of 40 entries, 39 is kept and
        // 40 is emptied.
        if (pointer >= 0 && (libraryLength <= 0 || pointer < libraryLength)) continue;
        fixes.push_back("slot " + std::to_string(i + 1) + " item " + std::to_string(pointer) + " -> empty");
        pointer = 0;
    }
    return fixes;
}

std::vector<std::string> BringIntoRange(nrbf::RiderRecord& record) {
    std::vector<std::string> fixes;
    Clamp(record.HelmetIndex, 0, kMaxRiderPiece, "helmet", fixes);
    Clamp(record.HandIndex, 0, kMaxRiderPiece, "gloves", fixes);
    Clamp(record.ShirtIndex, 0, kMaxRiderPiece, "shirt", fixes);
    Clamp(record.PantIndex, 0, kMaxRiderPiece, "trousers", fixes);
    Clamp(record.ShoesIndex, 0, kMaxRiderPiece, "shoes", fixes);
    return fixes;
}

}  // namespace rl
