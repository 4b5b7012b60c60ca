/*
 * Gathers the state of the current race from the shared save, match and catalogue objects into a
 * recording header, and turns a header into the key of its best-run slot. BestRunKeyOfCurrentRace
 * goes through both steps, so a race about to start and a stored recording get their keys by the
 * same rule. Each source may be absent, in which case its fields are left as they were.
 */
#include "race/replay/RecordingSetUp.h"

#include <chrono>

#include "economy/ChosenBikeInformation.h"
#include "economy/DistanceSO.h"
#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "economy/XeLibrarySO.h"
#include "platform/core/Random.h"
#include "economy/MissionListSO.h"
#include "race/replay/RecordingCodec.h"

namespace rl {
namespace {

// Missions are matched by their values, as no index is read from the match. If two missions in a
// list agree in all five values, CurrentMissionIndex returns the first.
bool SameMission(const MissionItem& a, const MissionItem& b) {
    return a.missionType == b.missionType && a.distanceIndex == b.distanceIndex && a.aiLevel() == b.aiLevel() &&
           a.racePointTarget() == b.racePointTarget() && a.ConstantCoinReward() == b.ConstantCoinReward();
}

}  // namespace

int CurrentMissionIndex() {
    auto match = InMatchInformationSO::GetLocalFile();
    auto catalogue = XeLibrarySO::GetLocalFile();
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    // The result -1 covers a missing source, a missing list and no match alike; BestRunKey then
    // gives no key for a mission race.
    if (!match || !catalogue || !saves) return -1;
    auto list = MissionListSO::getCurrentMissionLists(*catalogue, saves->playerData().XeDangChon, match->missionType);
    if (!list) return -1;
    for (size_t i = 0; i < list->missionItems.size(); ++i)
        if (SameMission(list->missionItems[i], match->missionItem)) return int(i);
    return -1;
}

RecordingHeader HeaderOfCurrentRace(RecordedRaceKind kind) {
    RecordingHeader h;
    h.gameVersion = std::string(kGameVersionText);
    h.kind = kind;
    // Taken at the moment of the call, like the date, so it matters when the header is built.
    h.randomState = Random::SaveState();
    h.dateUnixSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (SaveLoadSystem* saves = SaveLoadSystem::Instance) {
        h.bike = saves->playerData().XeDangChon;
        h.playerName = saves->playerData().PlayerName;
        if (const ChosenBikeInformation* owned = saves->getCurrentChosenBikeInf()) {
            h.skinIndex = owned->skinIndex();
            if (auto levels = owned->getAbilityVarible()) h.abilitySteps = levels->StoredSteps();
        }
        if (const auto& look = saves->racerSkinInformation())
            h.riderLook = {look->HelmetIndex, look->HandIndex, look->ShirtIndex, look->PantIndex, look->ShoesIndex};
    }
    if (auto match = InMatchInformationSO::GetLocalFile()) {
        h.distanceIndex = match->distanceIndex;
        h.trackIndex = match->trackIndex;
        h.daytime = match->GetDaytimeValue();
        // The index is tested for being negative before the cast, since -1 as size_t would be a
        // huge number. An index outside the list leaves the distance at its default.
        if (auto distances = DistanceSO::GetLocalFile();
            distances && h.distanceIndex >= 0 && size_t(h.distanceIndex) < distances->distanceItems.size())
            h.distanceMeters = distances->distanceItems[size_t(h.distanceIndex)].distanceValue;
    }
    // Online races are told apart by distance, not by mission, so no mission is looked up for
    // them.
    h.missionIndex = kind == RecordedRaceKind::Online ? -1 : CurrentMissionIndex();
    return h;
}

std::string BestRunKey(const RecordingHeader& h) {
    switch (h.kind) {
        // Adding 0.5 before the cut rounds to the nearest metre: 402.3 becomes 402.8 and gives
        // "online-402", while 402.6 gives "online-403".
        case RecordedRaceKind::Online: return "online-" + std::to_string(int(h.distanceMeters + 0.5f));
        case RecordedRaceKind::BattleRace:
            // An index of -1 must not reach the key, or all unidentified missions of a bike would
            // share one slot.
            if (h.missionIndex < 0) return {};
            return "bike" + std::to_string(h.bike) + "-battle" + std::to_string(h.missionIndex);
        case RecordedRaceKind::WheelieTraining:
            if (h.missionIndex < 0) return {};
            return "bike" + std::to_string(h.bike) + "-wheelie" + std::to_string(h.missionIndex);
    }
    return {};
}

std::string BestRunKeyOfCurrentRace() {
    auto match = InMatchInformationSO::GetLocalFile();
    if (!match) return {};
    // The network type is tested first, so an online race gets a distance key whatever its mission
    // type says.
    RecordedRaceKind kind = match->networkType == NetworkType::NetworkRace ? RecordedRaceKind::Online
                            : match->missionType == MissionType::RacePointRequest ? RecordedRaceKind::WheelieTraining
                                                                                  : RecordedRaceKind::BattleRace;
    RecordingHeader h = HeaderOfCurrentRace(kind);
    return BestRunKey(h);
}

}  // namespace rl
