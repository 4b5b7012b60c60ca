#pragma once
// The race being prepared or run ("Matchs/InMatchInformationSO"): local or online, the two
// players' snapshots, track, distance, time of day, mission and stake. The menus and room
// screens write it, the race and its screens read it. The loaded asset stays in memory, so
// what is written lives until the game closes; nothing of it is saved.
#include <cstdint>
#include <memory>
#include <optional>

#include "economy/AbilityVarible.h"
#include "economy/Daytime.h"
#include "economy/MissionItem.h"
#include "economy/MissionType.h"
#include "economy/NetworkPackageData.h"
#include "economy/PlayerData.h"
#include "economy/RacerSkinInformation.h"
#include "economy/XeEquipmentItems.h"
#include "online/RoomItem.h"
#include "platform/core/ScriptableObject.h"

namespace rl {

class MissionListSO;
class TrackSO;
class UnifiedConstantSO;

enum class NetworkType : int32_t { LocalRace = 0, NetworkRace = 1 };

class InMatchInformationSO : public ScriptableObject {
    RL_RESOURCE(InMatchInformationSO)

public:
    static constexpr const char* kPath = "Matchs/InMatchInformationSO";
    static std::shared_ptr<InMatchInformationSO> GetLocalFile();

    NetworkType networkType = NetworkType::LocalRace;
    bool isMaster = false;      // this device created the online room
    bool isFriendRoom = false;  // the room is a private one, joined by its id
    RoomItem roomItem;          // the public room being created
    NetworkPackageData master_networkPackageData;
    NetworkPackageData Oc_networkPackageData;
    int32_t trackIndex = 0;     // into the track list
    int32_t distanceIndex = 0;  // into the race distances
    Daytime daytime = Daytime::Morning;
    MissionType missionType = MissionType::BattleRace;
    MissionItem missionItem;

    // The other player's snapshot: the opponent's for the room's master, the master's
    // otherwise. Both clients keep the two snapshots in the same two fields.
    NetworkPackageData& OcNetworkPackageData();
    const NetworkPackageData& OcNetworkPackageData() const;

    // A profile of the other player (identity, name, nation, bike; no coins or medals).
    PlayerData getOcPlayerData() const;
    std::string getOcName() const;
    int32_t getOcSkinIndex() const;
    // A copy: changing it leaves the snapshot as it is.
    XeEquipmentItems getOcXeEquipmentItems() const;
    // The snapshot's own record; none when the snapshot carries no levels.
    std::shared_ptr<AbilityVarible> getOcAbilityVarible() const;
    RacerSkinInformation getOcRacerSkinInf() const;

    // The stake in whole coins: the stored constant x betUC, truncated. It follows a change
    // of betUC and can read one coin below the value set. None without the scale factors.
    std::optional<int32_t> getBetValue() const;
    int32_t getBetValue(const UnifiedConstantSO& constants) const;
    // Stores value / betUC; nothing changes without the scale factors.
    void setBetValue(int32_t value);
    void setBetValue(int32_t value, const UnifiedConstantSO& constants);
    float BetConstantValue() const { return betConstantValue; }
    int32_t maxBet() const { return _maxBet; }

    // Any track of the list; the index stays as it was without the list.
    void SetRandomTrack();
    void SetRandomTrack(const TrackSO& tracks);
    void SetRandomDaytime();
    // 0 Morning, 1 Noon, anything else AfterNoon.
    void SetDaytimeWithValue(int value);
    // Morning 0, Noon 1, otherwise 2.
    int GetDaytimeValue() const;
    // A random mission of the current mission list (the chosen bike's list of this match's
    // type), and its distance. Nothing changes without a list or with an empty one.
    void setRandomMissionItem();
    void setRandomMissionItem(const MissionListSO& missionList);

    template <class V>
    void Fields(V& v) {
        v("networkType", networkType);
        v("isMaster", isMaster);
        v("isFriendRoom", isFriendRoom);
        v("roomItem", roomItem);
        v("master_networkPackageData", master_networkPackageData);
        v("Oc_networkPackageData", Oc_networkPackageData);
        v("trackIndex", trackIndex);
        v("distanceIndex", distanceIndex);
        v("daytime", daytime);
        v("missionType", missionType);
        v("missionItem", missionItem);
        v("betConstantValue", betConstantValue);
        v("_maxBet", _maxBet);
    }

private:
    float betConstantValue = 0.f;  // the stake as a bet constant
    int32_t _maxBet = 0;           // the highest stake in coins; asset data
};

}  // namespace rl
