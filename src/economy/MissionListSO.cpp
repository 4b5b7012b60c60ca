/*
 * Finds the mission list that fits the chosen bike and the match's mission type, and picks an
 * entry or icon from a list. The call without arguments gathers the save, catalogue and match,
 * then hands them to the overload that chooses. The bikes hold the lists, so nothing is loaded by
 * path on that route.
 */
#include "economy/MissionListSO.h"

#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "economy/XeLibrarySO.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/json/FieldIO.h"

namespace rl {

std::shared_ptr<MissionListSO> MissionListSO::GetLocalFile(std::string_view path) {
    return Resources::Load<MissionListSO>(path);
}

std::shared_ptr<MissionListSO> MissionListSO::getCurrentMissionLists() {
    if (!SaveLoadSystem::Instance) {
        Log::Error("MissionListSO: no save system to name the chosen bike");
        return nullptr;
    }
    auto catalogue = XeLibrarySO::GetLocalFile();
    auto match = InMatchInformationSO::GetLocalFile();
    if (!catalogue || !match) return nullptr;
    return getCurrentMissionLists(*catalogue, SaveLoadSystem::Instance->playerData().XeDangChon, match->missionType);
}

std::shared_ptr<MissionListSO> MissionListSO::getCurrentMissionLists(const XeLibrarySO& catalogue, int xeDangChon,
                                                                     MissionType missionType) {
    auto bike = catalogue.getXeInformationSO(xeDangChon);
    if (!bike) return nullptr;
    // Any type other than RacePointRequest gets the battle list. The result is null if the bike
    // names none, so callers must test it.
    return missionType == MissionType::RacePointRequest ? bike->WheelieMissionListSO : bike->BattleRaceMissionListSO;
}

int MissionListSO::getRandomMissionIndex() const {
    // Every mission can come up, the hardest (last) one included.
    return Random::Range(0, int(missionItems.size()));
}

const std::string& MissionListSO::getMissionTypeIcon(MissionType type) const {
    return type == MissionType::RacePointRequest ? WheelieIcon : BattleRaceIcon;
}

RL_REGISTER_RESOURCE(MissionListSO)

}  // namespace rl
