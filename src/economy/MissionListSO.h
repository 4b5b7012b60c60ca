#pragma once
// A list of missions offered with one bike; every catalogue bike names two of them, its
// battle races and its wheelie trainings (content under "Missions/<bike>/").
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "economy/MissionItem.h"
#include "economy/MissionType.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

class XeLibrarySO;

class MissionListSO : public ScriptableObject {
    RL_RESOURCE(MissionListSO)

public:
    // The list at a resource path, or none (with one error line from the loader).
    static std::shared_ptr<MissionListSO> GetLocalFile(std::string_view path);

    // The list the play menu offers now: the chosen bike's (XeDangChon, clamped to the last
    // catalogue bike) wheelie list when the match's mission type is RacePointRequest, its
    // battle list otherwise. None without the save system, the catalogue, the match
    // information or a list on that bike.
    static std::shared_ptr<MissionListSO> getCurrentMissionLists();
    static std::shared_ptr<MissionListSO> getCurrentMissionLists(const XeLibrarySO& catalogue, int xeDangChon,
                                                                 MissionType missionType);

    // Any mission of the list, the last one included; 0 for a list of one mission or none.
    int getRandomMissionIndex() const;
    // Image path of the icon for a mission type: WheelieIcon for RacePointRequest,
    // BattleRaceIcon otherwise.
    const std::string& getMissionTypeIcon(MissionType type) const;

    std::string BattleRaceIcon;  // image paths
    std::string WheelieIcon;
    std::vector<MissionItem> missionItems;

    template <class V>
    void Fields(V& v) {
        v("BattleRaceIcon", BattleRaceIcon);
        v("WheelieIcon", WheelieIcon);
        v("missionItems", missionItems);
    }
};

}  // namespace rl
