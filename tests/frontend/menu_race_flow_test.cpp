// From the play menu into a race and back, on the real menu scene: the reward shows in the top
// bar, home clears the race and reopens the menu, restart runs the race's entry again.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "ads/AdManagerSettingSO.h"
#include "app/LocalRace.h"
#include "economy/GameMathf.h"
#include "economy/InMatchInformationSO.h"
#include "frontend/PlayMissionCanvasController.h"
#include "platform/core/Transform.h"
#include "race/GameController.h"
#include "race/GamePlayCanvasManager.h"
#include "race/LocalPlayEndingUI.h"
#include "race/PlayerController.h"
#include "support/MenuFixture.h"

namespace rl::test {
namespace {

// Helpers for tests that start on the menu and go into a race. They reach for objects of the menu
// scene, so Open has to come first.
class MenuRaceFlow : public MenuFixture {
protected:
    static GamePlayCanvasManager& screen() { return *GamePlayCanvasManager::Instance; }
    // The order of the checks matters: the controller's pointer is tested before it is used, and
    // the race screen is asked last. Both the controller and the screen must report ready.
    bool RaceReady() const {
        const GameController* game = GameController::Instance;
        return game && game->gameControllerState == GameControllerState::ReadyToPlay && screen().isPlaying;
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // and its own checks fail too.
    void WaitForRace() { ASSERT_TRUE(RunUntil([&] { return RaceReady(); }, 5.f)); }
    // Takes the player's way through the menu, except that the mission is picked by index instead
    // of by tapping its entry.
    void StartWheelieMission(int index) {
        Click(play().WheelieMissionButton->GetComponent<Button>());
        auto* missions = Find(std::string(kPlay) + "Play Mission")->GetComponent<PlayMissionCanvasController>();
        // Has to be set before the refresh, which hands the mission at this index to the match
        // that the start button then runs.
        missions->viewMissionIndex = index;
        missions->RefreshMissionList();
        Click(std::string(kPlay) + "Play Mission/Mission Content Pannel/Start Mission Button");
    }
};

TEST_F(MenuRaceFlow, AWheelieMissionRiddenFromTheMenuPaysIntoTheTopBar) {
    Open();
    StartWheelieMission(0);
    EXPECT_EQ(canvas().mainState, MainState::GamePlayState);
    WaitForRace();
    EXPECT_FALSE(Shown(std::string(kTop)));  // the race has the screen
    EXPECT_FALSE(Shown("Play State Camera Group"));
    // The test sends no input of its own, so reaching the ending panel depends on this component.
    // It is added once the race is ready.
    scene_->CreateGameObject("Race Driver").AddComponent<RaceDriver>();
    ASSERT_TRUE(RunUntil([&] { return screen().LocalPlayEndingPannel->activeSelf(); }, 90.f));
    // Read before going home, because home clears the race. The amount depends on the ride, so
    // later checks add this value instead of a fixed number.
    const int64_t paid = screen().LocalPlayEndingPannel->GetComponent<LocalPlayEndingUI>()->paidCoins();
    EXPECT_GT(paid, 0);  // a clean ride makes the first training's points

    Click("Race Screen/Home Button");
    // The play menu opens with a delay after the state has changed, so the test waits for both the
    // mode selection and its showroom.
    ASSERT_TRUE(RunUntil([&] { return Shown(std::string(kPlay) + "Select Mode") && Shown("Play State Camera Group"); }, 3.f));
    EXPECT_EQ(canvas().mainState, MainState::PlayState);
    EXPECT_FALSE(Shown("Race Screen"));
    // A destroyed object can still be listed among the children, so its flag is checked instead of
    // expecting an empty list.
    for (Transform* child : screen().gameplaySpawnTransform()->children())
        EXPECT_TRUE(child->gameObject().isDestroyed()) << child->gameObject().name() << " outlived the race";
    EXPECT_EQ(GameController::Instance->gameControllerState, GameControllerState::OutGameplay);
    // A new player starts with 10000 coins. If the ride paid 500, the bar would read "10,500".
    EXPECT_EQ(TextAt(std::string(kTop) + "Money Pill/Money Text"), GameMathf::ToMoneyString(int64_t(10000) + paid));
    // Replaces the values in memory with those on disk, so the next check fails if the reward was
    // only shown and not saved.
    saves().Reload_PlayerData();
    EXPECT_EQ(saves().playerData().getMoney(), 10000 + paid);  // saved, for the next start
}

TEST_F(MenuRaceFlow, RestartDrawsANewBattleAndDaytimeButKeepsAWheelieMission) {
    struct Case {
        const char* what;
        bool battle;
    };
    for (Case c : {Case{"battle", true}, Case{"wheelie", false}}) {
        SCOPED_TRACE(c.what);
        // The ads that restarts may bring have their own tests; here nothing covers the button.
        AdManagerSettingSO::GetLocalFile()->EnableAd = false;
        // Opened anew for each case, so the wheelie case does not begin inside the battle's race.
        Open();
        if (c.battle) {
            Click(play().BattleRaceButton->GetComponent<Button>());
        } else {
            StartWheelieMission(1);
        }
        WaitForRace();
        auto match = InMatchInformationSO::GetLocalFile();
        std::set<std::pair<int, int>> missions;  // distance and rival level
        std::set<int> daytimes;
        // The mission as first started. It is not put into the set, so the set holds only what the
        // restarts produced.
        const std::pair<int, int> first{match->missionItem.distanceIndex, int(match->missionItem.aiLevel())};
        const float target = match->missionItem.racePointTarget();
        // One draw may repeat the last, so the test asks only for more than one different value
        // among eight restarts.
        for (int i = 0; i < 8; ++i) {
            Click("Race Screen/Restart Button");
            EXPECT_EQ(canvas().mainState, MainState::GamePlayState);
            // The match is read, and the button pressed again, only once the new race stands
            // ready.
            WaitForRace();
            missions.insert({match->missionItem.distanceIndex, int(match->missionItem.aiLevel())});
            daytimes.insert(match->GetDaytimeValue());
            EXPECT_EQ(match->missionItem.missionType, c.battle ? MissionType::BattleRace : MissionType::RacePointRequest);
            if (!c.battle) {
                EXPECT_EQ(match->missionItem.racePointTarget(), target);
            }
        }
        EXPECT_GT(daytimes.size(), 1u);
        if (c.battle) {
            EXPECT_GT(missions.size(), 1u);
        } else {
            // Comparing whole sets also catches a mission that changed on the first restart and
            // then stayed the same.
            const std::set<std::pair<int, int>> onlyFirst{first};
            EXPECT_EQ(missions, onlyFirst);
        }
        ASSERT_NE(PlayerController::Instance, nullptr);  // a race stands ready after the last restart
    }
}

}  // namespace
}  // namespace rl::test
