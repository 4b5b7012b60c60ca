// The match information blackboard and the records it carries: the opponent picked by role,
// time of day, the stake stored as a constant, random missions, the player snapshot and room
// name on the wire, missions, tracks and nations, and the shipped assets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "economy/DistanceSO.h"
#include "economy/InMatchInformationSO.h"
#include "economy/MissionListSO.h"
#include "economy/NetworkPackageData.h"
#include "economy/SaveLoadSystem.h"
#include "economy/TrackSO.h"
#include "economy/UnifiedConstantSO.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "frontend/NationListSO.h"
#include "online/RoomItem.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

// Scale factors with only the two that matter here set.
UnifiedConstantSO Constants(float challengeRewardUC, float betUC) {
    // The arguments are positional: seven and eight are the challenge reward and bet factors, and
    // the 10 and the ones before them are fillers. Constants(10, 7) therefore pays a reward
    // constant times 10 and stores a stake divided by 7.
    return UnifiedConstantSO(10, 1, 1, 1, 1, 1, challengeRewardUC, betUC);
}

// Builds a filled snapshot whose indices differ from one another, so a mix-up between fields
// shows. Skin 1 gives nation 2 and bike 3. Only slot 0 gets an item, and the helmet is the one
// rider part that follows the skin.
NetworkPackageData Snapshot(const std::string& name, int32_t skin, int32_t firstSlot, int32_t forceLevel) {
    NetworkPackageData s;
    s.AuthValues = "1.2.3." + std::to_string(skin);
    s.playerName = name;
    s.nationIndex = skin + 1;
    s.xeIndex = skin + 2;
    s.skinIndex = skin;
    s.xeEquipmentItems.setPointerAtSlot(firstSlot, 0);
    s.racerSkinInformation = std::make_shared<RacerSkinInformation>(skin, 1, 2, 3, 4);
    s.abilityVarible = std::make_shared<AbilityVarible>();
    // Only the force level is set; the other three abilities stay as a new AbilityVarible has
    // them, which the JSON test below relies on.
    s.abilityVarible->SetForceLevel(forceLevel);
    return s;
}

// Each mission's reward constant is ten times its distance index, so a test can tell whether the
// drawn mission and the distance copied into the match belong together.
MissionListSO ListOf(std::vector<int32_t> distanceIndices) {
    MissionListSO list;
    for (int32_t d : distanceIndices)
        list.missionItems.emplace_back(MissionType::BattleRace, d, AI_Level::Medium, 0.f, float(10 * d));
    return list;
}

// ---- the opponent, by role -------------------------------------------------------------------

class MatchInfoOpponent : public ::testing::TestWithParam<bool> {
protected:
    // Both snapshots are filled whichever role is tested, and with different values. An accessor
    // that picked the player's own side would return plausible data, but not the data expected
    // here.
    void SetUp() override {
        match.isMaster = GetParam();
        match.master_networkPackageData = Snapshot("Master", 1, 11, 2);
        match.Oc_networkPackageData = Snapshot("Opponent", 3, 33, 4);
    }
    // Works out the expected side separately from the match: the master faces the Oc snapshot, and
    // the player who is not master faces the master's.
    NetworkPackageData& Other() { return GetParam() ? match.Oc_networkPackageData : match.master_networkPackageData; }

    InMatchInformationSO match;
};

TEST_P(MatchInfoOpponent, EveryAccessorReadsTheOtherPlayersSnapshot) {
    EXPECT_EQ(match.getOcName(), GetParam() ? "Opponent" : "Master");
    // Compares addresses, so the accessor has to hand out the stored snapshot and not a copy of
    // it.
    EXPECT_EQ(&match.OcNetworkPackageData(), &Other());
    EXPECT_EQ(match.getOcSkinIndex(), Other().skinIndex);
    EXPECT_EQ(match.getOcXeEquipmentItems(), Other().xeEquipmentItems);
    EXPECT_EQ(match.getOcAbilityVarible(), Other().abilityVarible);  // the record itself
    // The rider record is compared by value, while the ability line above compares pointers and so
    // demands the same object.
    EXPECT_EQ(match.getOcRacerSkinInf(), *Other().racerSkinInformation);
}

// A snapshot holds no money or medals, so the profile built from it reads zero for both. The digit
// arrays must still have their full length, not be left empty.
TEST_P(MatchInfoOpponent, ProfileCarriesIdentityAndBikeButNoCurrency) {
    const PlayerData profile = match.getOcPlayerData();
    EXPECT_EQ(profile.AuthValues, Other().AuthValues);
    EXPECT_EQ(profile.PlayerName, Other().playerName);
    EXPECT_EQ(profile.NationIndex, Other().nationIndex);
    EXPECT_EQ(profile.XeDangChon, Other().xeIndex);
    EXPECT_EQ(profile.getMoney(), 0);
    EXPECT_EQ(profile.getMedal(), 0);
    EXPECT_EQ(profile.coinArray.size(), size_t(PlayerData::kCoinDigits));
    EXPECT_EQ(profile.medalArray.size(), size_t(PlayerData::kMedalDigits));
    EXPECT_FALSE(profile.textsShared());
}

// Writing 99 must stay in the local slots. The snapshot holds 11 or 33 in slot 0, so 99 could only
// appear there if both objects shared their slot storage.
TEST_P(MatchInfoOpponent, EquipmentIsACopyOfTheSnapshots) {
    XeEquipmentItems slots = match.getOcXeEquipmentItems();
    slots.setPointerAtSlot(99, 0);
    EXPECT_NE(Other().xeEquipmentItems.getPointerAtSlot(0), 99);
}

// Runs every case above once per role. The suffix names the local player's role, so a failure
// under Master concerns reading the Oc snapshot.
INSTANTIATE_TEST_SUITE_P(MatchInfoByRole, MatchInfoOpponent, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Master" : "Opponent"; });

// ---- time of day ---------------------------------------------------------------------------

TEST(MatchInfoDaytime, ValuesMapBothWays) {
    // The value read back has its own column because values outside 0 to 2 do not survive the
    // trip: 7 and -1 are both stored as AfterNoon and come back as 2.
    struct Case {
        int value;
        Daytime daytime;
        int readBack;
    };
    const Case cases[] = {{0, Daytime::Morning, 0}, {1, Daytime::Noon, 1}, {2, Daytime::AfterNoon, 2},
                          {7, Daytime::AfterNoon, 2}, {-1, Daytime::AfterNoon, 2}};
    InMatchInformationSO match;
    for (const Case& c : cases) {
        match.SetDaytimeWithValue(c.value);
        EXPECT_EQ(match.daytime, c.daytime) << c.value;
        EXPECT_EQ(match.GetDaytimeValue(), c.readBack) << c.value;
    }
}

TEST(MatchInfoDaytime, RandomDrawsReachAllThree) {
    // The fixed seed makes the 200 draws the same on each run, so the test cannot fail by bad luck
    // now and then.
    Random::InitState(5);
    InMatchInformationSO match;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        match.SetRandomDaytime();
        seen.insert(match.GetDaytimeValue());
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

// ---- the stake -----------------------------------------------------------------------------

TEST(MatchInfoBet, StoredAsAConstantAndReadBackInCoins) {
    // The stake is divided by betUC when stored, then multiplied by it and cut to whole coins when
    // read. 1000 with a factor of 10 is kept as 100. 31 with 7 is kept as about 4.43, whose
    // product falls just short of 31 and is cut to 30; 35 with 7 is exactly 5 and loses nothing.
    struct Case {
        float betUC;
        int32_t stake;
        float storedConstant;
        int32_t readBack;
    };
    const Case cases[] = {
        {10.f, 1000, 100.f, 1000},
        {10.f, 0, 0.f, 0},
        {7.f, 31, 31.f / 7.f, 30},  // single precision loses the last coin
        {7.f, 35, 5.f, 35},
    };
    for (const Case& c : cases) {
        const UnifiedConstantSO constants = Constants(10, c.betUC);
        InMatchInformationSO match;
        match.setBetValue(c.stake, constants);
        EXPECT_FLOAT_EQ(match.BetConstantValue(), c.storedConstant) << c.stake;
        EXPECT_EQ(match.getBetValue(constants), c.readBack) << c.stake << " with betUC " << c.betUC;
    }
}

// The match keeps the constant and not the coins. 1000 at factor 10 is stored as 100, so reading
// it at factor 20 gives 2000. Both sides must use the same factor to see the same stake.
TEST(MatchInfoBet, StakeFollowsAChangedBetFactor) {
    InMatchInformationSO match;
    match.setBetValue(1000, Constants(10, 10));
    EXPECT_EQ(match.getBetValue(Constants(10, 20)), 2000);
}

class MatchInfoLoaded : public ::testing::Test {
protected:
    // Resources is shared by the whole process. Clearing it before and after each test keeps an
    // asset put in by one test from answering a lookup in another.
    void SetUp() override { Resources::Clear(); }
    void TearDown() override { Resources::Clear(); }
    LogCapture log;
};

TEST_F(MatchInfoLoaded, StakeUsesTheSharedScaleFactors) {
    // The overloads without a constants argument look the factors up at this path, so the asset
    // has to be in place before the stake is set.
    Resources::Put(UnifiedConstantSO::kPath, std::make_shared<UnifiedConstantSO>(Constants(10, 10)));
    InMatchInformationSO match;
    match.setBetValue(1000);
    EXPECT_FLOAT_EQ(match.BetConstantValue(), 100.f);
    EXPECT_EQ(match.getBetValue(), 1000);
}

TEST_F(MatchInfoLoaded, WithoutScaleFactorsTheStakeIsNoneAndUnchanged) {
    // The path is occupied by the wrong type instead of being left empty, because after a mere
    // Clear a lookup can still load the shipped asset, as the last group of tests does.
    Resources::Put(UnifiedConstantSO::kPath, std::make_shared<TrackSO>());  // an asset of another type
    InMatchInformationSO match;
    match.setBetValue(1000);
    EXPECT_EQ(match.BetConstantValue(), 0.f);
    // No value is distinct from a stake of zero: it tells the caller that the factors were
    // missing, while the stored constant stays at its initial 0.
    EXPECT_EQ(match.getBetValue(), std::nullopt);
    EXPECT_GT(log.errorCount(), 0);
}

// ---- random mission and track ----------------------------------------------------------------

TEST(MatchInfoRandomMission, SetsTheMissionAndItsDistance) {
    Random::InitState(1);
    const MissionListSO list = ListOf({0, 1, 2, 3});
    InMatchInformationSO match;
    std::set<int32_t> drawn;
    for (int i = 0; i < 200; ++i) {
        // Resetting the index before each draw makes a call that forgets to copy the distance fail
        // at once, instead of passing on the previous round's value.
        match.distanceIndex = -1;
        match.setRandomMissionItem(list);
        EXPECT_EQ(match.distanceIndex, match.missionItem.distanceIndex);
        EXPECT_EQ(match.missionItem.ConstantCoinReward(), float(10 * match.distanceIndex));
        drawn.insert(match.distanceIndex);
    }
    EXPECT_EQ(drawn, (std::set<int32_t>{0, 1, 2, 3}));  // the last mission comes up too
}

// A draw from an empty list has nothing to pick and must return early. Distance and mission both
// keep the 2 from the draw before, so they still agree.
TEST(MatchInfoRandomMission, OneMissionAlwaysAndNoMissionLeavesTheMatchAlone) {
    InMatchInformationSO match;
    match.setRandomMissionItem(ListOf({2}));
    EXPECT_EQ(match.distanceIndex, 2);
    match.setRandomMissionItem(ListOf({}));
    EXPECT_EQ(match.distanceIndex, 2);
    EXPECT_EQ(match.missionItem.distanceIndex, 2);
}

TEST(MatchInfoRandomMission, TrackDrawsCoverTheList) {
    Random::InitState(2);
    TrackSO tracks;
    // Default items are enough here, since the draw depends on the list's length alone. Three
    // tracks must give 0, 1 and 2, and never 3.
    tracks.TrackItems.resize(3);
    InMatchInformationSO match;
    std::set<int32_t> drawn;
    for (int i = 0; i < 100; ++i) {
        match.SetRandomTrack(tracks);
        drawn.insert(match.trackIndex);
    }
    EXPECT_EQ(drawn, (std::set<int32_t>{0, 1, 2}));
}

// The whole path: the save system's chosen bike and the match's mission type pick the list.
class MatchInfoCurrentList : public ::testing::Test {
protected:
    // The lists hold one mission each, with a distance that identifies the list: battle races give
    // 0 and 1 for the two bikes, wheelie lists give 2 and 3. The data folder is redirected first,
    // so the save system started later works in the temporary folder.
    void SetUp() override {
        SetDataFolderOverride(folder.path());
        Resources::Clear();
        auto catalogue = std::make_shared<XeLibrarySO>();
        for (int bike = 0; bike < 2; ++bike) {
            auto info = std::make_shared<XeInformationSO>();
            info->BattleRaceMissionListSO = std::make_shared<MissionListSO>(ListOf({bike}));
            info->WheelieMissionListSO = std::make_shared<MissionListSO>(ListOf({bike + 2}));
            catalogue->xeInforationSOs.push_back(info);
        }
        Resources::Put(XeLibrarySO::kPath, catalogue);
        // Registers the very object the tests hold, so a mission type changed through the fixture
        // is what a lookup at this path sees.
        Resources::Put(InMatchInformationSO::kPath, match);
    }
    // The scene goes first, so the save system is destroyed while the folder override and the
    // assets it ran with are still in place.
    void TearDown() override {
        scene.reset();
        SetDataFolderOverride({});
        Resources::Clear();
    }
    // Called from the tests and not from SetUp, because one test needs the system to be absent.
    // The returned reference is valid only while the fixture's scene lives.
    SaveLoadSystem& StartSaves() {
        scene = std::make_unique<Scene>();
        return scene->CreateGameObject("Save Load System").AddComponent<SaveLoadSystem>();
    }

    test::TempFolder folder;
    std::unique_ptr<Scene> scene;
    std::shared_ptr<InMatchInformationSO> match = std::make_shared<InMatchInformationSO>();
    LogCapture log;
};

TEST_F(MatchInfoCurrentList, ChosenBikeAndMissionTypePickTheList) {
    SaveLoadSystem& saves = StartSaves();
    struct Case {
        int32_t chosenBike;
        MissionType type;
        int32_t distanceIndex;  // tells the lists apart
    };
    // Bike 1 with race points gives 1 + 2 = 3. Bike 7 is past the two in the catalogue, falls back
    // to bike 1 and gives 3 as well.
    const Case cases[] = {{0, MissionType::BattleRace, 0},
                          {1, MissionType::BattleRace, 1},
                          {1, MissionType::RacePointRequest, 3},
                          {7, MissionType::RacePointRequest, 3},  // beyond the catalogue: the last bike
                          {0, MissionType(5), 0}};                // any other type: battle races
    for (const Case& c : cases) {
        saves.playerData().XeDangChon = c.chosenBike;
        match->missionType = c.type;
        // With a single mission in each list the draw is certain, so the distance shows which list
        // was picked and no seed is needed.
        match->setRandomMissionItem();
        EXPECT_EQ(match->distanceIndex, c.distanceIndex) << c.chosenBike << " " << int(c.type);
    }
}

// The chosen bike comes from the save system, so without one the lookup logs the reason and
// returns null. The draw must cope with that null and leave the match as it was.
TEST_F(MatchInfoCurrentList, WithoutTheSaveSystemThereIsNoList) {
    EXPECT_EQ(MissionListSO::getCurrentMissionLists(), nullptr);
    EXPECT_TRUE(log.contains("no save system"));
    match->distanceIndex = 3;
    match->setRandomMissionItem();
    EXPECT_EQ(match->distanceIndex, 3);
}

TEST_F(MatchInfoCurrentList, SnapshotOfThePlayerSharesLevelsAndRiderButCopiesSlots) {
    SaveLoadSystem& saves = StartSaves();
    saves.SetNameAndNation("Rider", 4);
    saves.SetXeDangChon(1);
    saves.SetSkinIndex(1, 2);
    saves.SetEquipmentItem(1, 3, 17);
    const NetworkPackageData snapshot = saves.getNetworkPackageData();
    EXPECT_EQ(snapshot.AuthValues, saves.playerData().AuthValues);
    EXPECT_EQ(snapshot.playerName, "Rider");
    EXPECT_EQ(snapshot.nationIndex, 4);
    EXPECT_EQ(snapshot.xeIndex, 1);
    EXPECT_EQ(snapshot.skinIndex, 2);
    EXPECT_EQ(snapshot.xeEquipmentItems.getPointerAtSlot(3), 17);
    ChosenBikeInformation& bike = saves.chosenBikeInformations()[1];
    // Pointer comparison: the snapshot refers to the same ability and rider records as the save
    // system, so a later change to those records shows through it.
    EXPECT_EQ(snapshot.abilityVarible, bike.getAbilityVarible());
    EXPECT_EQ(snapshot.racerSkinInformation, saves.racerSkinInformation());
    // Emptying slot 3 after the snapshot was taken must not reach it. It keeps 17, the item fitted
    // at the time.
    saves.SetEquipmentItem(1, 3, 0);
    EXPECT_EQ(snapshot.xeEquipmentItems.getPointerAtSlot(3), 17);
}

// ---- the snapshot and the room name on the wire ------------------------------------------------

TEST(MatchInfoSnapshotJson, WritesEveryFieldInDeclarationOrder) {
    // The quotes in the name force escaping. Skin 2 gives nation 3 and bike 4, and item 7 is
    // followed by four empty slots. Force level 3 travels as step 9, and the steps 5, 7 and 11 are
    // what a new ability record holds. The text is compared whole, so key order and spelling count
    // too.
    NetworkPackageData s = Snapshot("Rider \"One\"", 2, 7, 3);
    EXPECT_EQ(s.ToJson(),
              "{\"AuthValues\":\"1.2.3.2\",\"playerName\":\"Rider \\\"One\\\"\",\"nationIndex\":3,\"xeIndex\":4,"
              "\"skinIndex\":2,\"xeEquipmentItems\":{\"virtualPointerIndexLists\":[7,0,0,0,0]},"
              "\"racerSkinInformation\":{\"HelmetIndex\":2,\"HandIndex\":1,\"ShirtIndex\":2,\"PantIndex\":3,"
              "\"ShoesIndex\":4},\"abilityVarible\":{\"_forceStep\":9,\"_maxspeedStep\":5,"
              "\"_overflowDurationStep\":7,\"_cluthSentivityStep\":11}}");
}

TEST(MatchInfoSnapshotJson, RoundTripGivesTheSameValues) {
    // The name has letters outside ASCII and a line break, so both encoding and escaping have to
    // survive the trip.
    const NetworkPackageData sent = Snapshot("Tên người chơi\n", 3, 21, 5);
    const auto received = NetworkPackageData::FromJson(sent.ToJson());
    ASSERT_TRUE(received);
    EXPECT_EQ(received->AuthValues, sent.AuthValues);
    EXPECT_EQ(received->playerName, sent.playerName);
    EXPECT_EQ(received->nationIndex, sent.nationIndex);
    EXPECT_EQ(received->xeIndex, sent.xeIndex);
    EXPECT_EQ(received->skinIndex, sent.skinIndex);
    EXPECT_EQ(received->xeEquipmentItems, sent.xeEquipmentItems);
    EXPECT_EQ(*received->racerSkinInformation, *sent.racerSkinInformation);
    ASSERT_TRUE(received->abilityVarible);
    EXPECT_EQ(*received->abilityVarible, *sent.abilityVarible);
    // Writing the received snapshot again and comparing the full text also catches a field that
    // the checks above do not name.
    EXPECT_EQ(received->ToJson(), sent.ToJson());
}

TEST(MatchInfoSnapshotJson, ReadsOverAnEmptySnapshot) {
    LogCapture log;
    // An object with no known key is still a snapshot: reading starts from the defaults and
    // overwrites only what it finds. The ability record has no default object, so it stays null
    // and is written back as null.
    const auto empty = NetworkPackageData::FromJson("{\"unknown\":1}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->playerName, "Error to load !!!");
    EXPECT_EQ(empty->AuthValues, "");
    EXPECT_EQ(empty->xeEquipmentItems, XeEquipmentItems());
    EXPECT_EQ(*empty->racerSkinInformation, RacerSkinInformation());
    EXPECT_EQ(empty->abilityVarible, nullptr);
    EXPECT_EQ(empty->ToJson().substr(empty->ToJson().rfind(',')), ",\"abilityVarible\":null}");

    // Short slot lists are filled with empty slots; missing steps are level 1.
    const auto partial = NetworkPackageData::FromJson(
        "{\"xeEquipmentItems\":{\"virtualPointerIndexLists\":[4,5]},\"abilityVarible\":{\"_forceStep\":12},"
        "\"racerSkinInformation\":null}");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->xeEquipmentItems.virtualPointerIndexLists(), (std::vector<int32_t>{4, 5, 0, 0, 0}));
    ASSERT_TRUE(partial->abilityVarible);
    // Step 12 reads as level 4, in line with level 3 being written as step 9 above: three steps to
    // a level.
    EXPECT_EQ(partial->abilityVarible->forceLevel(), 4);
    EXPECT_EQ(partial->abilityVarible->maxspeedLevel(), 1);
    // An explicit null for the rider still leaves a record in place, unlike the ability record,
    // which may be null.
    ASSERT_TRUE(partial->racerSkinInformation);
    EXPECT_EQ(log.errorCount(), 0);
}

// Empty or cut-off text gives none, and so does valid JSON that is an array, number or string.
// Only an object is read over the defaults, so a caller can tell a bad message from a sparse one.
TEST(MatchInfoSnapshotJson, TextThatIsNoObjectGivesNone) {
    LogCapture log;
    for (const char* text : {"", "{\"playerName\":", "[]", "42", "\"name\""})
        EXPECT_FALSE(NetworkPackageData::FromJson(text)) << text;
}

TEST(MatchInfoSnapshotJson, ProfileAndRiderBuiltFromASnapshot) {
    const NetworkPackageData s = Snapshot("Rival", 4, 0, 1);
    const PlayerData profile(s);
    EXPECT_EQ(profile.PlayerName, "Rival");
    EXPECT_EQ(profile.getMoney(), 0);
    EXPECT_EQ(profile.getMedal(), 0);
    const RacerSkinInformation rider(s);
    EXPECT_EQ(rider, (RacerSkinInformation{4, 1, 2, 3, 4}));
}

TEST(MatchInfoRoomName, JsonWithTheFourKeysInOrder) {
    RoomItem item;
    // The unset names are the four-letter text NULL in quotes, not a JSON null, so a reader gets
    // ordinary strings.
    EXPECT_EQ(item.ToJson(), "{\"Nt\":0,\"Na\":\"NULL\",\"xeInd\":0,\"XeNa\":\"NULL\"}");
    item.Nt = 3;
    item.Na = "A \"quoted\" name";
    item.xeInd = 5;
    EXPECT_EQ(item.ToJson(), "{\"Nt\":3,\"Na\":\"A \\\"quoted\\\" name\",\"xeInd\":5,\"XeNa\":\"NULL\"}");
    EXPECT_EQ(RoomItem::FromJson(item.ToJson()), item);
}

TEST(MatchInfoRoomName, MissingKeysKeepDefaultsAndOtherNamesAreNone) {
    LogCapture log;
    const auto partial = RoomItem::FromJson("{\"Na\":\"Solo\",\"extra\":true}");
    ASSERT_TRUE(partial);
    EXPECT_EQ(*partial, (RoomItem{0, "Solo", 0, "NULL"}));
    // A bare number is valid JSON but no object, so a friend room's name yields none and is not
    // mistaken for a room with default values.
    EXPECT_FALSE(RoomItem::FromJson("123456"));  // a friend room's id
    EXPECT_FALSE(RoomItem::FromJson("not json"));
}

// ---- missions, tracks, nations ---------------------------------------------------------------

class MatchInfoMission : public ::testing::Test {
protected:
    void SetUp() override { distances.distanceItems = {{201.2f}, {402.3f}, {804.7f}, {1000.f}}; }
    DistanceSO distances;
};

TEST_F(MatchInfoMission, NamesAndTypeTexts) {
    struct Case {
        MissionType type;
        int32_t distanceIndex;
        AI_Level level;
        const char* name;
        const char* typeText;
    };
    // Only battle races add a level to the distance. An unknown level leaves the dash with nothing
    // after it, and other types end in a single space after the distance. An unknown type also has
    // an empty type text.
    const Case cases[] = {
        {MissionType::BattleRace, 1, AI_Level::Hard, "402.3m - Hard", "BATTLE RACE"},
        {MissionType::BattleRace, 3, AI_Level::VeryHard, "1000m - Very hard", "BATTLE RACE"},
        {MissionType::BattleRace, 0, AI_Level(9), "201.2m - ", "BATTLE RACE"},
        {MissionType::RacePointRequest, 1, AI_Level::Hard, "402.3m ", "WHEELIE TRAINING"},
        {MissionType(4), 2, AI_Level::Easy, "804.7m ", ""},
    };
    for (const Case& c : cases) {
        MissionItem mission(c.type, c.distanceIndex, c.level, 100.f, 1.f);
        EXPECT_EQ(mission.getMissionName(distances), c.name);
        // getMissionName stores its result in missionLabel, so the label is current only after
        // that call.
        EXPECT_EQ(mission.missionLabel, c.name);
        EXPECT_EQ(mission.getMissionTypeText(), c.typeText);
    }
}

// The list has four distances, so index 4 is the first one outside it. The name falls back to the
// cached label, with exactly one error logged.
TEST_F(MatchInfoMission, DistanceOutsideTheListKeepsTheCachedName) {
    LogCapture log;
    MissionItem mission(MissionType::BattleRace, 4, AI_Level::Easy, 0.f, 1.f);
    mission.missionLabel = "old";
    EXPECT_EQ(mission.getMissionName(distances), "old");
    EXPECT_EQ(log.errorCount(), 1);
}

// 123.47 times the reward factor 10 is 1234.7, cut to 1234 and not rounded up. The bet factor of
// 100 must play no part. VirtualCoinReward then returns the amount kept by that call.
TEST_F(MatchInfoMission, RewardIsTheTruncatedProductAndIsCached) {
    MissionItem mission(MissionType::BattleRace, 0, AI_Level::Easy, 0.f, 123.47f);
    EXPECT_EQ(mission.getRewardCoin(Constants(10, 100)), 1234);
    EXPECT_EQ(mission.VirtualCoinReward(), 1234);
}

TEST_F(MatchInfoMission, ListIconByType) {
    MissionListSO list;
    list.BattleRaceIcon = "battle";
    list.WheelieIcon = "wheelie";
    EXPECT_EQ(list.getMissionTypeIcon(MissionType::RacePointRequest), "wheelie");
    EXPECT_EQ(list.getMissionTypeIcon(MissionType::BattleRace), "battle");
    // An unknown type falls back to the battle icon here, whereas its type text is empty.
    EXPECT_EQ(list.getMissionTypeIcon(MissionType(3)), "battle");
}

TEST(MatchInfoTrack, IndexBeyondTheListGivesTheLastTrack) {
    TrackSO tracks;
    // Null is returned only for an empty list. Otherwise the index is clamped to the ends: 9 gives
    // the last track and -1 the first, so callers must check for null but not for range.
    EXPECT_EQ(tracks.getTrackItem(0), nullptr);
    tracks.TrackItems = {{"A", "", "Alpha"}, {"B", "", "Beta"}};
    EXPECT_EQ(tracks.getTrackItem(1)->fileName, "Beta");
    EXPECT_EQ(tracks.getTrackItem(9)->fileName, "Beta");
    EXPECT_EQ(tracks.getTrackItem(-1)->fileName, "Alpha");
    // The path is built from the file name Alpha, not from A, the first field of the item.
    EXPECT_EQ(tracks.getTrackItem(0)->templatePath(), "Tracks/Alpha");
}

TEST(MatchInfoFlag, ColoursAndDesignsTheInterfaceCanDraw) {
    // Hex digits are accepted in either case. The refused texts lack the hash, have five or seven
    // digits, or use letters beyond F.
    EXPECT_EQ(ParseFlagColor("#DA251d"), (std::array<uint8_t, 3>{0xDA, 0x25, 0x1D}));
    for (const char* bad : {"", "DA251D", "#DA251", "#DA251DD", "#GG0000"}) EXPECT_FALSE(ParseFlagColor(bad)) << bad;

    struct Case {
        FlagDesign design;
        bool drawable;
    };
    // One to three stripes pass in these cases, while none or five are refused. An emblem needs a
    // valid colour of its own, so the star without one fails. Orientations and emblems outside the
    // enums are refused even when all colours are good.
    const Case cases[] = {
        {{FlagOrientation::Vertical, {"#000000", "#FFFFFF", "#FF0000"}, FlagEmblem::None, ""}, true},
        {{FlagOrientation::Horizontal, {"#FFFFFF"}, FlagEmblem::Disc, "#BC002D"}, true},
        {{FlagOrientation::Horizontal, {}, FlagEmblem::None, ""}, false},
        {{FlagOrientation::Horizontal, {"#000000", "#000000", "#000000", "#000000", "#000000"}, FlagEmblem::None, ""},
         false},
        {{FlagOrientation::Horizontal, {"red"}, FlagEmblem::None, ""}, false},
        {{FlagOrientation::Horizontal, {"#FFFFFF"}, FlagEmblem::Star, ""}, false},
        {{FlagOrientation(2), {"#FFFFFF"}, FlagEmblem::None, ""}, false},
        {{FlagOrientation::Horizontal, {"#FFFFFF"}, FlagEmblem(9), "#000000"}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].design.Problems().empty(), cases[i].drawable) << i << ": " << cases[i].design.Problems();
}

// ---- what ships ------------------------------------------------------------------------------

class MatchInfoShippedContent : public ::testing::Test {
protected:
    // Starts from an empty cache, so what is checked is loaded from the shipped content and not
    // left over from an asset another test put in.
    void SetUp() override {
        SetContentFolder({});
        Resources::Clear();
    }
    void TearDown() override { Resources::Clear(); }
    LogCapture log;
};

TEST_F(MatchInfoShippedContent, MatchInformationStartsAsALocalRace) {
    auto match = InMatchInformationSO::GetLocalFile();
    ASSERT_TRUE(match);
    EXPECT_EQ(match->networkType, NetworkType::LocalRace);
    EXPECT_FALSE(match->isMaster);
    EXPECT_EQ(match->maxBet(), 100000);
    EXPECT_EQ(match->distanceIndex, 1);
    EXPECT_EQ(match->BetConstantValue(), 0.f);
    EXPECT_EQ(match->master_networkPackageData.playerName, "Error to load !!!");
    EXPECT_EQ(match->roomItem, RoomItem());
    // A second lookup returns the same object, so what one screen writes into the match is there
    // for the next.
    EXPECT_EQ(InMatchInformationSO::GetLocalFile(), match);  // one blackboard for every screen
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(MatchInfoShippedContent, EveryBikeHasBothMissionLists) {
    auto catalogue = XeLibrarySO::GetLocalFile();
    auto distances = DistanceSO::GetLocalFile();
    auto constants = UnifiedConstantSO::GetLocalFile();
    ASSERT_TRUE(catalogue && distances && constants);
    ASSERT_EQ(catalogue->Length(), 6);
    const int distanceCount = int(distances->distanceItems.size());
    // Kept across the loop over bikes. Each bike's best race must pay strictly more than that of
    // the bike before it, so the order of the catalogue matters when rewards are changed.
    int previousBestReward = 0;
    for (int bike = 0; bike < catalogue->Length(); ++bike) {
        auto info = catalogue->getXeInformationSO(bike);
        ASSERT_TRUE(info);
        SCOPED_TRACE(info->xeName);
        ASSERT_TRUE(info->BattleRaceMissionListSO);
        ASSERT_TRUE(info->WheelieMissionListSO);
        ASSERT_FALSE(info->BattleRaceMissionListSO->missionItems.empty());
        ASSERT_FALSE(info->WheelieMissionListSO->missionItems.empty());

        std::set<AI_Level> levels;
        std::set<int32_t> battleDistances;
        int bestReward = 0;
        // Takes a copy on purpose: getRewardCoin caches its result in the mission, and the copy
        // keeps that out of the shared asset.
        for (MissionItem mission : info->BattleRaceMissionListSO->missionItems) {
            EXPECT_EQ(mission.missionType, MissionType::BattleRace);
            EXPECT_GE(mission.distanceIndex, 0);
            EXPECT_LT(mission.distanceIndex, distanceCount);
            EXPECT_FALSE(mission.getAiLevelLabel().empty());
            levels.insert(mission.aiLevel());
            battleDistances.insert(mission.distanceIndex);
            const int coins = mission.getRewardCoin(*constants);
            // Only the first bike has fixed limits, 1000 to 2500 coins for each race; later bikes
            // are bound by the rising best reward alone.
            if (bike == 0) {
                EXPECT_GE(coins, 1000);
                EXPECT_LE(coins, 2500);
            }
            bestReward = std::max(bestReward, coins);
        }
        EXPECT_EQ(levels.size(), 4u);
        EXPECT_GE(battleDistances.size(), 3u);
        EXPECT_GT(bestReward, previousBestReward);  // dearer bikes pay more
        previousBestReward = bestReward;

        // Restarts for each bike. Targets must be above zero and strictly rising, so the first
        // mission has the lowest target and the last the highest. That is why the two checks after
        // the loop need look only at the ends: at most 60 to begin with, at least 350 to finish.
        float previousTarget = 0.f;
        for (MissionItem mission : info->WheelieMissionListSO->missionItems) {
            EXPECT_EQ(mission.missionType, MissionType::RacePointRequest);
            EXPECT_GE(mission.distanceIndex, 0);
            EXPECT_LT(mission.distanceIndex, distanceCount);
            EXPECT_GT(mission.racePointTarget(), previousTarget);
            previousTarget = mission.racePointTarget();
            EXPECT_GT(mission.getRewardCoin(*constants), 0);
        }
        EXPECT_LE(info->WheelieMissionListSO->missionItems.front().racePointTarget(), 60.f);
        EXPECT_GE(previousTarget, 350.f);
    }
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(MatchInfoShippedContent, TracksNameTheirTemplates) {
    auto tracks = TrackSO::GetLocalFile();
    ASSERT_TRUE(tracks);
    EXPECT_GE(tracks->Length(), 3);
    EXPECT_LE(tracks->Length(), 4);
    for (const TrackItem& track : tracks->TrackItems) {
        EXPECT_FALSE(track.TrackName.empty());
        // The path uses the file name, so this holds only if each shipped track's file name equals
        // its TrackName. Renaming one without the other fails here.
        EXPECT_EQ(track.templatePath(), "Tracks/" + track.TrackName);
    }
    EXPECT_EQ(log.errorCount(), 0);
}

TEST_F(MatchInfoShippedContent, NationsHaveUniqueLabelsAndDrawableFlags) {
    auto nations = NationListSO::GetLocalFile();
    ASSERT_TRUE(nations);
    EXPECT_GE(nations->Length(), 10);
    std::set<std::string> labels;
    for (const NationItem& nation : nations->nationItems) {
        // The insert reports false for a label already seen. Labels also form the icon path, so
        // two nations with one label would share a flag.
        EXPECT_TRUE(labels.insert(nation.NationLabel).second) << nation.NationLabel;
        EXPECT_EQ(nation.NationIcon, "Flags/" + nation.NationLabel);
        // Compared with an empty text instead of calling empty(), so a failure prints which
        // problem the design has.
        EXPECT_EQ(nation.flagDesign.Problems(), "") << nation.NationLabel;
    }
    EXPECT_EQ(log.errorCount(), 0);
}

}  // namespace
}  // namespace rl
