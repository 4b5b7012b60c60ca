#pragma once
// The snapshot a player publishes about itself in an online room: who it is and the bike it
// brings (bike, paint, item slots, ability levels) and how its rider is dressed. Its JSON
// text is a room property; the other client reads it over an empty snapshot.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "economy/AbilityVarible.h"
#include "economy/RacerSkinInformation.h"
#include "economy/XeEquipmentItems.h"

namespace rl {

class FieldReader;

class NetworkPackageData {
public:
    // The empty snapshot: no identity, the name "Error to load !!!", nation, bike and skin 0,
    // five empty slots, rider indices 0 and no ability record.
    NetworkPackageData() = default;

    std::string AuthValues;
    std::string playerName = "Error to load !!!";
    int32_t nationIndex = 0;
    int32_t xeIndex = 0;
    int32_t skinIndex = 0;
    XeEquipmentItems xeEquipmentItems;  // a copy, never the bike's own slots
    // The local player's snapshot holds the rider record and the bike's ability record
    // themselves, so it always shows what they hold now. The rider record is never null.
    std::shared_ptr<RacerSkinInformation> racerSkinInformation = std::make_shared<RacerSkinInformation>();
    std::shared_ptr<AbilityVarible> abilityVarible;

    // One JSON object without white space, keys in field order; the slots as
    // xeEquipmentItems.virtualPointerIndexLists, the levels as their stored steps
    // (_forceStep, _maxspeedStep, _overflowDurationStep, _cluthSentivityStep).
    std::string ToJson() const;
    // An empty snapshot overwritten by the keys the text holds; none when it is no JSON object.
    static std::optional<NetworkPackageData> FromJson(std::string_view text);

    template <class V>
    void Fields(V& v);

private:
    // The wire forms of the two records that have no JSON binding of their own.
    struct EquipmentJson {
        std::vector<int32_t> virtualPointerIndexLists;

        template <class V>
        void Fields(V& v) {
            v("virtualPointerIndexLists", virtualPointerIndexLists);
        }
    };
    struct AbilityJson {
        // A level-1 record's steps, for keys a sender left out.
        std::array<int32_t, 4> steps = AbilityVarible().StoredSteps();

        template <class V>
        void Fields(V& v) {
            v("_forceStep", steps[0]);
            v("_maxspeedStep", steps[1]);
            v("_overflowDurationStep", steps[2]);
            v("_cluthSentivityStep", steps[3]);
        }
    };
};

template <class V>
void NetworkPackageData::Fields(V& v) {
    constexpr bool reading = std::is_same_v<V, FieldReader>;
    v("AuthValues", AuthValues);
    v("playerName", playerName);
    v("nationIndex", nationIndex);
    v("xeIndex", xeIndex);
    v("skinIndex", skinIndex);

    EquipmentJson equipment{xeEquipmentItems.virtualPointerIndexLists()};
    v("xeEquipmentItems", equipment);
    if constexpr (reading) xeEquipmentItems = XeEquipmentItems::FromPointerIndexList(equipment.virtualPointerIndexLists);

    v("racerSkinInformation", racerSkinInformation);
    if constexpr (reading) {
        if (!racerSkinInformation) racerSkinInformation = std::make_shared<RacerSkinInformation>();
    }

    std::shared_ptr<AbilityJson> ability;
    if (abilityVarible) ability = std::make_shared<AbilityJson>(AbilityJson{abilityVarible->StoredSteps()});
    const std::shared_ptr<AbilityJson> before = ability;
    v("abilityVarible", ability);
    // Only a key that was read replaces the record, so the object itself is kept otherwise.
    if constexpr (reading) {
        if (ability != before)
            abilityVarible =
                ability ? std::make_shared<AbilityVarible>(AbilityVarible::FromStoredSteps(ability->steps)) : nullptr;
    }
}

}  // namespace rl
