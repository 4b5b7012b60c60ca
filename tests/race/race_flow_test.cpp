// A whole offline race through the real components and content: the race screen spawns the
// track, the race controller the riders; the start and finish lines, the false start, the
// win rules, falls and respawns, and the reward.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/LocalRace.h"
#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "economy/TrackSO.h"
#include "physics/WheeliePointCaculate.h"
#include "physics/XeController.h"
#include "physics/XeControllerSettingSO.h"
#include "platform/audio/Audio.h"
#include "platform/core/DataFolder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "race/AiController.h"
#include "race/FalldownObject.h"
#include "race/GameController.h"
#include "race/GamePlayCanvasManager.h"
#include "race/PlayerController.h"
#include "race/TrackItemSetting.h"
#include "support/RaceFixture.h"

namespace rl {
namespace {

using test::kFrame;

// The tests build a race with Prepare, move time on with Run or RunUntil, and mostly call the line
// handlers (OnCanVachXuatPhat, OnCanVachDich) directly instead of riding a bike over the line, so
// one rule can be checked without the rest of the race.
class RaceFlow : public test::RaceFixture {};

TEST_F(RaceFlow, RidersStandOnTheirSpawnPointsBehindTheStartLine) {
    Prepare();
    const TrackItemSetting* track = game()->trackItemSetting;
    ASSERT_NE(track, nullptr);
    ASSERT_NE(ai(), nullptr);
    Run(1.f);
    const Vec3 p = player()->transform().position();
    const Vec3 spawn = track->MasterSpawnTransform->position();
    EXPECT_NEAR(p.x, spawn.x, 1e-3f);
    EXPECT_NEAR(p.z, spawn.z, 0.05f);
    EXPECT_NEAR(ai()->transform().position().x, track->OcSpawnTransform->position().x, 1e-3f);
    // The race runs towards larger z, so a smaller z than the start line means behind it;
    // mineJourney is negative there for the same reason.
    EXPECT_LT(p.z, track->VachXuatPhatTransform->position().z);
    EXPECT_EQ(player()->playerState, PlayerState::ReadyToPlay);
    EXPECT_EQ(ai()->playerState, PlayerState::ReadyToPlay);
    EXPECT_LT(player()->mineJourney, 0.f);
}

TEST_F(RaceFlow, TheFightButtonStartsTheCountdownAndTheTimerRunsOnlyAfterIt) {
    Prepare();
    screen()->OnFightButton();
    EXPECT_EQ(game()->gameControllerState, GameControllerState::WaitingLight);
    EXPECT_EQ(screen()->fightLightShown, 1);
    EXPECT_FALSE(screen()->RestartButton->activeSelf());
    screen()->OnFightButton();  // a second press starts no second countdown
    // Both sides of the countdown's end are looked at: 0.1 s before it the state still waits and
    // the timer stands at zero, and the next 0.2 s lead to 0.1 s after it.
    Run(game()->GCsettingSO->DemNguocSecond - 0.1f);
    EXPECT_EQ(game()->gameControllerState, GameControllerState::WaitingLight);
    EXPECT_FALSE(player()->DebaSignal);
    EXPECT_EQ(player()->timer, 0.f);
    Run(0.2f);
    EXPECT_EQ(game()->gameControllerState, GameControllerState::Fight);
    EXPECT_TRUE(player()->DebaSignal);
    EXPECT_TRUE(screen()->RestartButton->activeSelf());
    EXPECT_GT(player()->timer, 0.f);
}

// The second crossing comes one second after the first, while isDebaFailed is still set. It raises
// the notice count to 2 but must not begin the braking again.
TEST_F(RaceFlow, FalseStartShowsTheNoticeEachTimeButHandlesItOnce) {
    Prepare();
    int intoDebaError = 0;
    PlayerState last = player()->playerState;
    player()->OnCanVachXuatPhat();
    Run(1.f);
    player()->OnCanVachXuatPhat();
    EXPECT_EQ(screen()->debaFailedShown, 2);
    EXPECT_TRUE(player()->isDebaFailed);
    for (int i = 0; i < 240; ++i) {
        scene_->Tick(kFrame);
        // Only the change into DebaError is counted, by comparing with the state of the tick
        // before; the many ticks spent in that state add nothing.
        if (player()->playerState == PlayerState::DebaError && last != PlayerState::DebaError) ++intoDebaError;
        last = player()->playerState;
    }
    EXPECT_EQ(intoDebaError, 1);
    // Braked to a standstill and put back on the line.
    EXPECT_EQ(player()->playerState, PlayerState::ReadyToPlay);
    EXPECT_FALSE(player()->isDebaFailed);
}

// Rolled over the line before the signal: braked to a standstill and put back on the spawn
// point, with the points scored on the way wiped.
TEST_F(RaceFlow, AFalseStartPutsTheBikeBackOnItsSpawnPoint) {
    Prepare();
    const Vec3 spawn = game()->trackItemSetting->MasterSpawnTransform->position();
    // Twelve units ahead of the spawn point, so that being put back can be told from never having
    // moved. The points are given for the same reason: without some to lose, the final zero would
    // prove nothing.
    player()->transform().setPosition(spawn + Vec3{0.f, 0.f, 12.f});
    player()->wheeliePointCaculate->UpdateWheeliePoint(true, 100.f, 30.f);
    ASSERT_GT(player()->getCurrentWheeliePoint(), 0.f);
    player()->OnCanVachXuatPhat();
    // DebaError has to be waited for first. ReadyToPlay is also the state of a bike waiting on the
    // line, so a wait for that alone could end before the false start was handled.
    ASSERT_TRUE(RunUntil([] { return player()->playerState == PlayerState::DebaError; }, 2.f));
    ASSERT_TRUE(RunUntil([] { return player()->playerState == PlayerState::ReadyToPlay; }, 3.f));
    EXPECT_NEAR(player()->transform().position().z, spawn.z, 0.05f);
    EXPECT_NEAR(player()->transform().position().x, spawn.x, 1e-3f);
    EXPECT_EQ(player()->getCurrentWheeliePoint(), 0.f);
}

// Only the local player can jump the start; the line looks at the tag of what enters it.
TEST_F(RaceFlow, OnlyThePlayersTagJumpsTheStart) {
    Prepare();
    VachXuatPhat* line = scene_->FindObjectOfType<VachXuatPhat>();
    ASSERT_NE(line, nullptr);
    struct Case {
        const char* tag;
        int notices;
    };
    int expected = 0;
    // One line and one player serve every case, so the notices add up in expected and isDebaFailed
    // stays set once raised. The tag that counts therefore comes last; earlier, it would spoil the
    // checks after it.
    for (const Case c : {Case{"AI OBJECT", 0}, Case{"Untagged", 0}, Case{"Mine Object", 0}, Case{"Player", 1}}) {
        GameObject& rider = scene_->CreateGameObject(std::string("rider ") + c.tag);
        rider.setTag(c.tag);
        Collider& box = rider.AddComponent<BoxCollider>();
        // The trigger callback is called by hand with a collider of the tagged object, so no
        // physics overlap is needed and the tag alone differs between cases.
        line->OnTriggerEnter(box);
        expected += c.notices;
        EXPECT_EQ(screen()->debaFailedShown, expected) << c.tag;
        EXPECT_EQ(player()->isDebaFailed, expected > 0) << c.tag;
    }
}

// The wind-noise mixer value follows the speed through the player's curve, in every state.
TEST_F(RaceFlow, WindNoiseFollowsTheSpeedEveryStep) {
    Prepare();
    ASSERT_TRUE(player()->fxMixer);
    // A straight curve from -80 at standstill to 0 at 100 rises 0.8 for each unit of speed: 50
    // gives -40, 25 gives -60 and 0 gives -80.
    player()->WindNoiseVolumeOnSpeed = Curve::Linear(0.f, -80.f, 100.f, 0.f);
    for (const auto& [state, speed] : {std::pair{PlayerState::Initialize, 50.f}, std::pair{PlayerState::Initialize, 25.f},
                                       std::pair{PlayerState::Done, 0.f}}) {
        player()->playerState = state;
        xe().currentSpeed = speed;
        // One step is called directly after the state and speed are set, because ticking the whole
        // scene would let the bike's own physics change the speed before the mixer value is read.
        player()->FixedUpdate();
        float value = 1.f;
        ASSERT_TRUE(player()->fxMixer->GetFloat("windNoiseVolume", value));
        EXPECT_NEAR(value, -80.f + 0.8f * speed, 1e-3f) << speed;
    }
}

TEST_F(RaceFlow, CrossingTheStartLineAfterTheSignalIsNoFalseStart) {
    Prepare();
    // This stands in for the countdown: it puts the player past the signal, and the same crossing
    // that is a false start in the tests above then shows no notice.
    player()->SetToFightState();
    player()->OnCanVachXuatPhat();
    EXPECT_EQ(screen()->debaFailedShown, 0);
    EXPECT_FALSE(player()->isDebaFailed);
}

TEST_F(RaceFlow, TheFinishIsIgnoredWhileAFalseStartIsHandled) {
    Prepare();
    // The order matters: the false start has to be pending when the finish line reports its
    // crossing.
    player()->OnCanVachXuatPhat();
    player()->OnCanVachDich();
    EXPECT_NE(player()->playerState, PlayerState::Done);
}

TEST_F(RaceFlow, BattleWinRules) {
    struct Case {
        bool aiFinishedFirst;
        bool win;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        Fresh();
        Prepare();
        // The winner is settled at the moment the player crosses, by whether the rival has already
        // finished. The rival's crossing must therefore come before the player's.
        if (c.aiFinishedFirst) {
            ai()->OnCanVachDich();
            EXPECT_EQ(ai()->playerState, PlayerState::Done);
        }
        player()->SetToFightState();
        Run(0.5f);
        player()->OnCanVachDich();
        EXPECT_EQ(player()->playerState, PlayerState::Done);
        EXPECT_EQ(game()->missionRaceResult().isWin, c.win) << "rival first: " << c.aiFinishedFirst;
        EXPECT_NEAR(game()->missionRaceResult().time, player()->timer, 1e-4f);
        player()->OnCanVachDich();  // a second crossing changes nothing
        EXPECT_NEAR(game()->missionRaceResult().time, player()->timer, 0.02f);
    }
}

TEST_F(RaceFlow, TheRivalCrossingTheFinishTwiceCountsOnce) {
    Prepare();
    ai()->OnCanVachDich();
    ASSERT_TRUE(game()->isAiDone);
    // The flag is cleared by hand so that a second crossing would show itself by setting it again;
    // left set, it would look the same whether the crossing counted or not.
    game()->isAiDone = false;
    ai()->OnCanVachDich();
    EXPECT_FALSE(game()->isAiDone);
}

TEST_F(RaceFlow, WheelieTrainingIsWonWhenThePointsReachTheTarget) {
    LocalRaceSetup setup;
    setup.missionType = MissionType::RacePointRequest;
    Prepare(setup);
    EXPECT_EQ(ai(), nullptr);  // wheelie training has no rival
    const float target = game()->missionItem().racePointTarget();
    ASSERT_GT(target, 0.f);
    // Reaching the target exactly is enough, half a point less is not. The lost case stands
    // between two won ones, so a result left over from the call before would be noticed.
    for (const auto& [points, win] : {std::pair{target, true}, std::pair{target - 0.5f, false}, std::pair{target + 1.f, true}}) {
        RaceResult r;
        r.RacePoint = points;
        // The result is handed in without riding; only its points are filled in, so the default
        // time and speed play no part in the verdict.
        game()->OnLocalPlayDone(r);
        EXPECT_EQ(game()->missionRaceResult().isWin, win) << points << " of " << target;
    }
}

// The crash objects are handed the real speed; they hold pushes to those of a 70 km/h fall,
// so a fast crash does not fling the rider out of sight.
TEST_F(RaceFlow, FallSpeedIsClampedAndTheCrashObjectsGetTheRealSpeedUpToTheirCap) {
    // The player's own falldownSpeed is held between 30 and 70: 10 becomes 30, 120 becomes 70 and
    // 50 stays. The crash objects have an upper cap only, so the fall at 10 gives them 10, not 30.
    for (const auto& [speed, clamped] : {std::pair{10.f, 30.f}, std::pair{120.f, 70.f}, std::pair{50.f, 50.f}}) {
        Fresh();
        Prepare();
        ForceFallAt(speed);
        ASSERT_TRUE(player()->isFalldown);
        EXPECT_EQ(player()->falldownSpeed, clamped);
        ASSERT_NE(player()->falldownXeObject, nullptr);
        ASSERT_NE(player()->falldownRagdollObject, nullptr);
        EXPECT_EQ(player()->falldownXeObject->GetComponent<FalldownObject>()->FalldownSpeed,
                  std::min(speed, FalldownObject::kMaxFalldownSpeed));
        // The crashed bike appears two units ahead of the rider's own transform.
        EXPECT_NEAR(player()->falldownXeObject->transform().position().z, player()->transform().position().z + 2.f, 1e-3f);
    }
}

TEST_F(RaceFlow, A70KmhFallRespawnsAfterThreeAndAHalfSecondsWhereItFell) {
    Prepare();
    player()->SetToFightState();
    const float fellAt = player()->transform().position().z;
    player()->wheeliePointCaculate->UpdateWheeliePoint(true, 100.f, 30.f);
    ASSERT_GT(player()->getCurrentWheeliePoint(), 0.f);  // points to lose
    ForceFallAt(70.f);
    // The wait is measured on the fixed-step clock. The 6 s given to RunUntil is only the limit
    // after which the test gives up.
    const double start = scene_->time().fixedTime;
    ASSERT_TRUE(RunUntil([] { return !player()->isFalldown; }, 6.f));
    EXPECT_NEAR(scene_->time().fixedTime - start, 3.5, 0.05);
    EXPECT_NEAR(player()->transform().position().z, fellAt, 0.05f);
    EXPECT_EQ(player()->playerState, PlayerState::ReadyToPlay);
    EXPECT_EQ(player()->getCurrentWheeliePoint(), 0.f);
    EXPECT_EQ(player()->falldownXeObject, nullptr);
    // The player's pointer is already null here; the scene gets a few more frames before it is
    // searched, so a removal carried out at the end of a frame is counted too.
    Run(0.1f);
    EXPECT_EQ(scene_->FindObjectOfType<FalldownObject>(), nullptr);  // the crash objects are gone
}

TEST_F(RaceFlow, AFallDuringAFalseStartRespawnsOnTheSpawnPointAndClearsIt) {
    Prepare();
    const Vec3 spawn = game()->trackItemSetting->MasterSpawnTransform->position();
    // Moved off the spawn point so that the two places of respawn differ. A fall in the race
    // returns the rider to where it fell, but with a false start pending it must be the spawn
    // point, 12 units back.
    player()->transform().setPosition(spawn + Vec3{0.f, 0.f, 12.f});
    player()->OnCanVachXuatPhat();
    ForceFallAt(40.f);
    Run(1.6f);
    EXPECT_EQ(player()->playerState, PlayerState::ReadyToPlay);  // the fall kept the false start from braking
    ASSERT_TRUE(RunUntil([] { return !player()->isFalldown; }, 5.f));
    EXPECT_NEAR(player()->transform().position().z, spawn.z, 0.05f);
    EXPECT_FALSE(player()->isDebaFailed);
}

TEST_F(RaceFlow, AfterTheFinishAFallenPlayerStaysDownButTheRivalRespawns) {
    Prepare();
    player()->SetToFightState();
    player()->OnCanVachDich();
    ForceFallAt(60.f);
    ai()->OnCanVachDich();
    auto settings = XeControllerSettingSO::GetLocalFile();
    const float angle = settings->FalldownAngle;
    // With the limit at -1000 any angle the bike has counts as a fall. Only the rival's step runs
    // before the old value returns, so neither the player nor the respawned rival is thrown by it.
    settings->FalldownAngle = -1000.f;
    ai()->FixedUpdate();  // the rival's fall check runs after its drive step
    settings->FalldownAngle = angle;
    ASSERT_TRUE(ai()->isFalldown);
    // Longer than the 3.5 s a 70 km/h fall takes to respawn, so a rider still down after it is
    // staying down. Both riders had finished before they fell, which leaves the player or rival
    // role as the difference.
    Run(6.f);
    EXPECT_TRUE(player()->isFalldown);
    EXPECT_EQ(player()->playerState, PlayerState::Done);
    EXPECT_FALSE(ai()->isFalldown);
    EXPECT_EQ(ai()->playerState, PlayerState::ReadyToPlay);
}

TEST_F(RaceFlow, ATrackIndexPastTheListSpawnsTheLastTrack) {
    LocalRaceSetup setup;
    // An index past the end is brought back to the last entry of the list, which is what the
    // expectation takes from TrackItems.back().
    setup.trackIndex = 99;
    Prepare(setup);
    auto tracks = TrackSO::GetLocalFile();
    ASSERT_NE(screen()->trackObject, nullptr);
    EXPECT_EQ(screen()->trackObject->name(), tracks->TrackItems.back().fileName);
}

TEST_F(RaceFlow, ClearingTheRaceRemovesEverythingItMade) {
    Prepare();
    screen()->DestroyAllGameplayObject();
    // Gives removals that wait for the end of a frame time to happen before the instances and the
    // spawn transform's children are checked.
    Run(0.1f);
    EXPECT_EQ(PlayerController::Instance, nullptr);
    EXPECT_EQ(AiController::Instance, nullptr);
    EXPECT_EQ(screen()->gameplaySpawnTransform()->childCount(), 0);
    EXPECT_EQ(game()->gameControllerState, GameControllerState::OutGameplay);
}

TEST(RaceResultJson, KeysInOrderAndAMissingKeyKeepsItsDefault) {
    RaceResult r;
    r.speed = 182.5f;
    r.time = 11.25f;
    r.RacePoint = 40.f;
    r.isWin = true;
    // isTimeUp was never set above and is still written as true, its default. That default also
    // survives reading when the key is missing, just as a missing speed stays 0.
    EXPECT_EQ(r.ToJson(), R"({"speed":182.5,"time":11.25,"RacePoint":40.0,"isWin":true,"isTimeUp":true})");
    auto back = RaceResult::FromJson(R"({"speed":100,"time":12,"RacePoint":3,"isWin":false})");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isTimeUp);
    EXPECT_EQ(back->speed, 100.f);
    auto other = RaceResult::FromJson(R"({"isTimeUp":false,"time":9.5})");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->isTimeUp);
    EXPECT_EQ(other->time, 9.5f);
    EXPECT_EQ(other->speed, 0.f);
    // Valid JSON that is not an object is refused instead of giving a result full of defaults.
    EXPECT_FALSE(RaceResult::FromJson("[1,2]"));
}

}  // namespace
}  // namespace rl
