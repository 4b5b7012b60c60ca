// The online race between this scene and another player through the server's own core: the
// get-ready banners, the master's fight call and the countdown, the finish reports, the time
// limit for the slower rider, and each client's own verdict.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "online/NetRaceFixture.h"
#include "physics/XeController.h"
#include "app/LocalRace.h"
#include "online/NetworkPlayEndingUI.h"
#include "platform/ui/Button.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "race/PlayerState.h"

namespace rl {
namespace {

using test::kRaceView;

// Each case prepares a room with the scene in one role and brings the race to the stage it needs,
// then lets frames pass before it reads anything, because messages take a few frames to travel.
// The scene's own state is read through game() and mine(), its messages through screen_ or the
// real race screen, and what reached the other client through peerLog_. Order matters throughout:
// Prepare comes first, readiness precedes the fight call, and finish times have to fit the time
// that has run since that call. The parameterised suites run one body for both roles or over a
// table of finishes.
class NetworkRace : public test::NetRaceFixture {};

// One case per role.
struct ScreenCase {
    const char* name;
    bool sceneIsMaster;
};

// --- readiness and the fight -----------------------------------------------------------

struct ReadyCase {
    // Becomes the suffix of the test's name, so it may hold letters, digits and underscores but no
    // spaces.
    const char* name;
    bool sceneIsMaster;
    const char* bannerWhenReady;  // "" : the bottom message closes
};

// The parameter comes in through WithParamInterface and not TestWithParam, because the fixture
// already brings testing::Test as a base and a second one would be ambiguous.
class NetworkRaceReady : public NetworkRace, public ::testing::WithParamInterface<ReadyCase> {};

// The two rows reach the same end from opposite sides: as master the scene hears of the other
// player's property, as opponent it presses get-ready itself and sees its own press come back.
TEST_P(NetworkRaceReady, TheGetReadyPressReachesBothScreens) {
    const ReadyCase& c = GetParam();
    Prepare(c.sceneIsMaster);
    if (c.sceneIsMaster) {
        // Until the opponent is ready the master waits with its fight button hidden.
        EXPECT_TRUE(screen_.readyStatus.empty()) << "no property yet, nothing to apply";
        // An explicit false goes first, since without a property the screen is told nothing. It
        // has to produce the waiting message before the true that follows replaces it.
        ASSERT_TRUE(peer_->SetCustomProperties({{NetworkGameController::kReadyProperty, false}}));
        Frames(4);
        ASSERT_FALSE(screen_.readyStatus.empty());
        EXPECT_FALSE(screen_.readyStatus.back());
        EXPECT_TRUE(screen_.bottomShown);
        EXPECT_EQ(screen_.bottom, "WAIT FOR CLIENT READY");
        ASSERT_TRUE(peer_->SetCustomProperties({{NetworkGameController::kReadyProperty, true}}));
    } else {
        // The opponent's own press; the status checked below must arrive without any help from the
        // peer.
        game()->Ready();
    }
    Frames(4);
    ASSERT_FALSE(screen_.readyStatus.empty());
    EXPECT_TRUE(screen_.readyStatus.back());
    // The first character decides: an empty text means the bottom message has to be closed, and
    // the wording is compared only when there is one.
    EXPECT_EQ(screen_.bottomShown, *c.bannerWhenReady != '\0');
    if (*c.bannerWhenReady) { EXPECT_EQ(screen_.bottom, c.bannerWhenReady); }
}

INSTANTIATE_TEST_SUITE_P(Roles, NetworkRaceReady,
                         ::testing::Values(ReadyCase{"master", true, ""},
                                           ReadyCase{"opponent", false, "WAIT FOR MASTER START RACE"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows the master's call in two stages: the lights come on and the peer is told within three
// frames, while state and start signal change only once the countdown is over.
TEST_F(NetworkRace, TheMastersFightStartsBothClocksAfterTheCountdown) {
    Prepare(true);
    ASSERT_TRUE(peer_->SetCustomProperties({{NetworkGameController::kReadyProperty, true}}));
    Frames(4);
    game()->Fight();
    Frames(3);
    EXPECT_EQ(screen_.fightLights, 1);
    EXPECT_TRUE(std::find(screen_.calls.begin(), screen_.calls.end(), "fight-called") != screen_.calls.end());
    // rfind with position 0 is a starts-with test, needed because the log adds more text after the
    // @. The size check also rules out a call delivered twice.
    EXPECT_TRUE(peerLog_.calls.size() == 1 && peerLog_.calls[0].rfind("OnReceiveFightSignal@", 0) == 0)
        << "the other client counts down too";
    EXPECT_EQ(game()->gameControllerState, GameControllerState::ReadyToPlay) << "ReadyToPlay straight to Fight";
    EXPECT_FALSE(mine()->DebaSignal);
    // The tenth of a second on top takes the run past the end of the countdown, so the checks do
    // not hang on one exact frame.
    Run(game()->GCsettingSO->DemNguocSecond + 0.1f);
    EXPECT_EQ(game()->gameControllerState, GameControllerState::Fight);
    EXPECT_TRUE(mine()->DebaSignal);
    // The clock has already run a little since the signal, so its growth over the next second is
    // compared, not its absolute value.
    const float clock = mine()->Out_Timer();
    Run(1.f);
    EXPECT_NEAR(mine()->Out_Timer() - clock, 1.f, 0.05f);
}

TEST_F(NetworkRace, AFightCallFromTheOpponentStartsNothing) {
    Prepare(true);
    ASSERT_TRUE(peer_->SetCustomProperties({{NetworkGameController::kReadyProperty, true}}));
    Frames(4);
    // The server turns it down; and were it to pass, the controller would not take it.
    peer_->RPC(kRaceView, NetworkGameController::kFightCall, RpcTarget::AllViaServer);
    // Time enough for a wrongly accepted call to show itself: after the master's own call the
    // lights are on within three frames.
    Run(4.f);
    EXPECT_EQ(screen_.fightLights, 0);
    EXPECT_EQ(game()->gameControllerState, GameControllerState::ReadyToPlay);
}

// The mirror of the master's case: the call comes from the peer, and by the time ReadyAndFight
// returns the countdown is over, as the start signal shows.
TEST_F(NetworkRace, TheOpponentCountsDownOnTheMastersCall) {
    Prepare(false);
    ReadyAndFight(false);
    EXPECT_EQ(screen_.fightLights, 1);
    EXPECT_TRUE(mine()->DebaSignal);
}

// --- finishing and the verdict -----------------------------------------------------------

TEST_F(NetworkRace, TheFinishTravelsAsARaceResultWithoutTheVerdict) {
    Prepare(true);
    ReadyAndFight(true);
    // Eight seconds have to pass before a time of 7.5 is reported, because the server refuses
    // results that do not fit the time since the fight call.
    Run(8.f);
    // Drops what the peer heard earlier, the fight call among it, so that exactly one entry can be
    // expected after the finish.
    peerLog_.calls.clear();
    SceneFinishes(7.5f, 181.f);
    Frames(3);
    ASSERT_EQ(peerLog_.calls.size(), 1u);
    const std::string& call = peerLog_.calls[0];
    ASSERT_EQ(call.rfind("OnReceivedDoneSignal@", 0), 0u) << call;
    // The record starts after the first equals sign of the log entry. ordered_json keeps the keys
    // in the order they were sent; plain json would sort them and hide a changed order.
    const auto json = nlohmann::ordered_json::parse(call.substr(call.find('=') + 1));
    std::vector<std::string> keys;
    for (const auto& [k, v] : json.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"speed", "time", "RacePoint", "isWin", "isTimeUp"}));
    EXPECT_FLOAT_EQ(json["time"].get<float>(), 7.5f);
    EXPECT_FLOAT_EQ(json["speed"].get<float>(), 181.f);
    // Still false although the rider has finished: the verdict needs both results, so the sender
    // cannot put it into its report.
    EXPECT_FALSE(json["isWin"].get<bool>());
    EXPECT_FALSE(json["isTimeUp"].get<bool>());
    EXPECT_EQ(mine()->playerState, PlayerState::Done);
    EXPECT_TRUE(screen_.waitShown);
    // The finisher's waiting panel starts from the full time limit granted to the slower rider.
    EXPECT_FLOAT_EQ(screen_.waitTime, float(game()->GCsettingSO->NetworkRaceTimeRemaining));
}

// Who finishes first, with what times, and whether the slower one makes it in time.
struct FinishCase {
    const char* name;
    bool sceneFirst;
    float sceneTime;    // < 0: never finishes
    float otherTime;    // < 0: never finishes
    float gapSeconds;   // between the two finishes
    bool sceneWins;
    bool sceneTimeUp;
    bool otherLeft = false;
    bool draw = false;
};

class NetworkRaceFinish : public NetworkRace, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(NetworkRaceFinish, EachClientDecidesItsOwnWinFromBothResults) {
    const FinishCase& c = GetParam();
    Prepare(true);
    ReadyAndFight(true);
    Run(9.f);
    const int limit = game()->GCsettingSO->NetworkRaceTimeRemaining;
    auto first = [&] {
        if (c.sceneFirst && c.sceneTime >= 0.f) SceneFinishes(c.sceneTime);
        if (!c.sceneFirst && c.otherTime >= 0.f) OtherFinishes(c.otherTime);
    };
    auto second = [&] {
        if (!c.sceneFirst && c.sceneTime >= 0.f) SceneFinishes(c.sceneTime);
        if (c.sceneFirst && c.otherTime >= 0.f) OtherFinishes(c.otherTime);
    };
    first();
    Frames(3);
    if (c.otherLeft) game()->is_OcLeftRoom = true;
    Run(c.gapSeconds);
    if (!game()->resultCalculated()) second();
    ASSERT_TRUE(FramesUntil([&] { return game()->resultCalculated(); }, float(limit) + 3.f));
    EXPECT_EQ(screen_.results, 1);
    EXPECT_EQ(game()->mine_RaceResult().isWin, c.sceneWins);
    EXPECT_EQ(game()->oc_RaceResult().isWin, !c.sceneWins && !c.draw);
    EXPECT_EQ(game()->raceIsDraw(), c.draw);
    EXPECT_EQ(game()->mine_RaceResult().isTimeUp, c.sceneTimeUp);
    if (c.sceneTimeUp) { EXPECT_EQ(mine()->playerState, PlayerState::Done) << "out of time, the rider stops"; }
    if (c.otherTime < 0.f) { EXPECT_TRUE(game()->oc_RaceResult().isTimeUp) << "never heard of: the defaults"; }
    Run(2.f);
    EXPECT_EQ(screen_.results, 1) << "the verdict is reached once";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkRaceFinish,
    ::testing::Values(FinishCase{"FasterFirstWins", true, 8.0f, 8.6f, 1.f, true, false},
                      FinishCase{"FirstButSlowerByItsOwnClockLoses", true, 8.6f, 8.0f, 0.2f, false, false},
                      FinishCase{"SecondButFasterWinsAtOnce", false, 8.1f, 8.4f, 2.f, true, false},
                      FinishCase{"EqualTimesAreADraw", false, 8.25f, 8.25f, 1.f, false, false, false, true},
                      FinishCase{"EqualTimesAreADrawForTheFirstToo", true, 8.25f, 8.25f, 1.f, false, false, false, true},
                      FinishCase{"OtherNeverFinishesFinisherWins", true, 8.0f, -1.f, 0.f, true, false},
                      FinishCase{"SceneOutOfTimeLoses", false, -1.f, 8.0f, 0.f, false, true},
                      FinishCase{"OtherLeftFinisherWinsAtOnce", true, 8.0f, -1.f, 0.5f, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The other player's time limit is the wall clock's: a device whose frames run fast (a script
// on a fixed frame time, a busy phone catching up) or slow does not shorten or stretch it.
struct WallClockCase {
    const char* name;
    double wallRate;     // wall seconds per second of this device's frames
    float otherLaterBy;  // frames' seconds between the two finishes
    bool otherCounted;
};

class NetworkRaceWallClock : public NetworkRace, public ::testing::WithParamInterface<WallClockCase> {};

TEST_P(NetworkRaceWallClock, TheWaitForTheOtherFinishCountsRealSeconds) {
    const WallClockCase& c = GetParam();
    Prepare(true);
    ReadyAndFight(true);
    wallRate_ = c.wallRate;
    Run(9.f);
    SceneFinishes(8.0f);
    Run(c.otherLaterBy);
    if (!game()->resultCalculated()) OtherFinishes(8.5f);
    ASSERT_TRUE(FramesUntil([&] { return game()->resultCalculated(); }, 60.f));
    EXPECT_TRUE(game()->mine_RaceResult().isWin);
    EXPECT_EQ(!game()->oc_RaceResult().isTimeUp, c.otherCounted) << "other's time " << game()->oc_RaceResult().time;
    if (c.otherCounted) { EXPECT_FLOAT_EQ(game()->oc_RaceResult().time, 8.5f); }
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkRaceWallClock,
                         ::testing::Values(WallClockCase{"FastFramesStillWaitForTheOther", 0.2, 15.f, true},
                                           WallClockCase{"SlowFramesDoNotWaitLonger", 5.0, 4.f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stakes are paid when the race starts; an opponent who goes before the fight call leaves
// no race to ride, and the one who stays wins at once (not waiting for a fight that cannot come).
class NetworkRaceWalkover : public NetworkRace, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(NetworkRaceWalkover, TheOneWhoStaysWinsAtOnceWhenTheOtherLeavesBeforeTheFight) {
    Prepare(GetParam().sceneIsMaster);
    if (GetParam().sceneIsMaster) {
        ASSERT_TRUE(peer_->SetCustomProperties({{NetworkGameController::kReadyProperty, true}}));
        Frames(4);
    }
    ASSERT_TRUE(peer_->LeaveRoom());
    ASSERT_TRUE(FramesUntil([&] { return game()->resultCalculated(); }, 3.f));
    EXPECT_TRUE(game()->wonByWalkover());
    EXPECT_TRUE(game()->mine_RaceResult().isWin);
    EXPECT_FALSE(game()->oc_RaceResult().isWin);
    EXPECT_EQ(screen_.results, 1);
    Run(2.f);
    EXPECT_EQ(screen_.results, 1);
}

INSTANTIATE_TEST_SUITE_P(Roles, NetworkRaceWalkover,
                         ::testing::Values(ScreenCase{"master", true}, ScreenCase{"opponent", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// After the fight call the race runs on: the one who stays wins by crossing the line.
TEST_F(NetworkRace, AnOpponentGoneAfterTheFightIsRacedToTheLine) {
    Prepare(true);
    ReadyAndFight(true);
    ASSERT_TRUE(peer_->LeaveRoom());
    Run(2.f);
    EXPECT_TRUE(game()->is_OcLeftRoom);
    EXPECT_FALSE(game()->resultCalculated());
    SceneFinishes(8.f);
    ASSERT_TRUE(FramesUntil([&] { return game()->resultCalculated(); }, 3.f));
    EXPECT_TRUE(game()->mine_RaceResult().isWin);
    EXPECT_FALSE(game()->wonByWalkover());
}

// The scene is the slower rider here and stays on the track until the limit has run out.
TEST_F(NetworkRace, TheTimeLimitCountsDownOnTheSlowerRidersBanner) {
    Prepare(false);
    ReadyAndFight(false);
    Run(9.f);
    OtherFinishes(8.0f);
    const int limit = game()->GCsettingSO->NetworkRaceTimeRemaining;
    ASSERT_TRUE(FramesUntil([&] { return game()->resultCalculated(); }, float(limit) + 3.f));
    // One banner per second, counting from the limit down to 1 with no banner for 0: a limit of 3
    // would give 3, 2, 1, which is three texts.
    ASSERT_EQ(screen_.tops.size(), size_t(limit));
    EXPECT_EQ(screen_.tops.front(), "The race will stop in " + std::to_string(limit) + " seconds");
    EXPECT_EQ(screen_.tops.back(), "The race will stop in 1 seconds");
    EXPECT_TRUE(game()->networkIsTimeUp());
    // A finish after the time ran out does not count.
    SceneFinishes(30.f);
    // Gives the late finish time to do harm; the flags must still read as they were set when the
    // time ran out.
    Frames(3);
    EXPECT_FALSE(game()->mine_RaceResult().isWin);
    EXPECT_TRUE(game()->mine_RaceResult().isTimeUp);
}

TEST_F(NetworkRace, AResultThatIsNoRaceResultCountsAsNone) {
    Prepare(true);
    ReadyAndFight(true);
    Run(9.f);
    SceneFinishes(8.0f);
    // The server lets through only plausible results; the controller does not rely on it.
    game()->OnReceivedDoneSignal("{\"time\": \"fast\"");
    // The text breaks off before its closing brace and cannot be parsed, yet the call still counts
    // as the other's finish. Its time stays 0, and 0 against 8.0 makes the scene lose.
    ASSERT_TRUE(FramesUntil([&] { return game()->resultCalculated(); }, 3.f));
    EXPECT_EQ(game()->oc_RaceResult().time, 0.f);
    EXPECT_FALSE(game()->mine_RaceResult().isWin) << "a time of 0 beats any real one";
}

TEST_F(NetworkRace, AnImplausibleFinishIsStoppedByTheServer) {
    Prepare(true);
    ReadyAndFight(true);
    Run(2.f);
    OtherFinishes(0.01f);  // faster than any bike covers the distance
    // More frames than an accepted report is given in the other cases, so a finish that is still
    // missing was refused and is not merely on its way.
    Frames(5);
    EXPECT_FALSE(game()->ocIsDone());
}

// A finish the server's referee turns down never reaches the other player, who wins by it:
// this side must count the race as lost, whichever finish came first, or both get paid.
class NetworkRaceRefusedFinish : public NetworkRace, public ::testing::WithParamInterface<bool> {};

TEST_P(NetworkRaceRefusedFinish, LosesTheRaceTheOtherWins) {
    const bool otherFirst = GetParam();
    Prepare(true);
    ReadyAndFight(true);
    Run(9.f);
    if (otherFirst) {
        OtherFinishes(8.0f);
        Frames(3);
    }
    SceneFinishes(0.01f);  // faster than any bike covers the distance
    if (!otherFirst) {
        Frames(3);
        OtherFinishes(8.0f);
    }
    ASSERT_TRUE(FramesUntil([&] { return game()->resultCalculated(); }, 3.f));
    EXPECT_TRUE(game()->finishRefused());
    EXPECT_FALSE(game()->mine_RaceResult().isWin);
    EXPECT_TRUE(game()->oc_RaceResult().isWin);
    EXPECT_FALSE(game()->raceIsDraw());
    EXPECT_EQ(screen_.results, 1);
}

INSTANTIATE_TEST_SUITE_P(Orders, NetworkRaceRefusedFinish, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("OtherFirst") : std::string("SceneFirst"); });

// An honest finish waits only for the server's word (a round trip), then wins as before.
TEST_F(NetworkRace, AnAcceptedFinishIsJudgedOnceTheServerHasPassedIt) {
    Prepare(true);
    ReadyAndFight(true);
    Run(9.f);
    OtherFinishes(8.6f);
    Frames(3);
    SceneFinishes(8.0f);
    ASSERT_TRUE(FramesUntil([&] { return game()->resultCalculated(); }, 3.f));
    EXPECT_FALSE(game()->finishRefused());
    EXPECT_TRUE(game()->mine_RaceResult().isWin);
}

// The same race on the scene's own race screen: the buttons each role gets, the waiting
// panel with the other's name as typed, and the result panel that settles the stake.
class NetworkRaceOnTheRaceScreen : public NetworkRace, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(NetworkRaceOnTheRaceScreen, ShowsEachRoleItsButtonsAndTheResult) {
    const bool master = GetParam().sceneIsMaster;
    // Has to be chosen before Prepare, which sets the race up.
    useRaceScreen_ = true;
    Prepare(master, "<b>Big</b> Boss");
    GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance;
    // A null pointer counts as not shown, so a button can be asked about without a check of its
    // own.
    auto shown = [](GameObject* o) { return o && o->activeSelf(); };
    EXPECT_FALSE(shown(screen->FightButton));
    // Get-ready belongs to the opponent alone. The fight button is hidden for both at first, as
    // the master's waits for the other's readiness.
    EXPECT_EQ(shown(screen->GetReadyButton), !master);
    EXPECT_FALSE(shown(screen->RestartButton));
    if (master) {
        ASSERT_TRUE(peer_->SetCustomProperties({{NetworkGameController::kReadyProperty, true}}));
        ASSERT_TRUE(FramesUntil([&] { return shown(screen->FightButton); }, 2.f)) << "the opponent is ready";
        // Invoking onClick runs the button's own listeners, so the wiring of the screen is tested
        // along with the controller.
        screen->FightButton->GetComponent<Button>()->onClick.Invoke();
        Frames(3);
        EXPECT_FALSE(shown(screen->FightButton));
    } else {
        screen->GetReadyButton->GetComponent<Button>()->onClick.Invoke();
        ASSERT_TRUE(FramesUntil([&] { return !shown(screen->GetReadyButton); }, 2.f));
        EXPECT_EQ(screen->GamePlay_BottomMessengerText->text, "WAIT FOR MASTER START RACE");
        // Here the peer is the master, so its fight call has to pass, unlike the same call sent by
        // an opponent.
        ASSERT_TRUE(peer_->RPC(kRaceView, NetworkGameController::kFightCall, RpcTarget::AllViaServer));
    }
    ASSERT_TRUE(FramesUntil([&] { return game()->gameControllerState == GameControllerState::Fight; }, 6.f));
    Run(9.f);
    SceneFinishes(8.f);
    Frames(2);
    EXPECT_TRUE(shown(screen->WaitForOcDonePannel));
    // The name is escaped, so the bold tags around it are the banner's own, while the tags the
    // player typed stay text.
    EXPECT_EQ(screen->WaitForOcDoneLabel->text, "WAIT FOR <b>" + EscapeRichText("<b>Big</b> Boss") + "</b> IN " +
                                                    std::to_string(game()->GCsettingSO->NetworkRaceTimeRemaining) +
                                                    " SECOND....");
    // The reverse check: with the banner's markup taken away, the name reads as it was typed, tags
    // included.
    EXPECT_EQ(PlainText(screen->WaitForOcDoneLabel->text).find("WAIT FOR <b>Big</b> Boss IN"), 0u);
    // 8.5 against the scene's 8.0, so the scene wins in both roles and one header fits both rows.
    OtherFinishes(8.5f);
    ASSERT_TRUE(FramesUntil([&] { return shown(screen->NetworkPlayEndingPannel); }, 3.f));
    EXPECT_FALSE(screen->isPlaying);
    auto* panel = screen->NetworkPlayEndingPannel->GetComponent<NetworkPlayEndingUI>();
    EXPECT_EQ(panel->shown().headerLabel, "YOU WIN");
}

INSTANTIATE_TEST_SUITE_P(Roles, NetworkRaceOnTheRaceScreen,
                         ::testing::Values(ScreenCase{"master", true}, ScreenCase{"opponent", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The scripted rider rides the online race as it rides the offline one: it presses its
// role's button, launches on the countdown and crosses the line.
class NetworkRaceDriven : public NetworkRace, public ::testing::WithParamInterface<ScreenCase> {};

// The driver plays the scene's side alone; the peer adds what the other role owes, readiness as
// opponent or the fight call as master.
TEST_P(NetworkRaceDriven, TheBuiltInDriverRidesItsRoleToTheFinish) {
    const bool master = GetParam().sceneIsMaster;
    useRaceScreen_ = true;
    Prepare(master);
    scene_->CreateGameObject("Race Driver").AddComponent<RaceDriver>().plan = RaceDriverPlan{};
    if (master) {
        ASSERT_TRUE(peer_->SetCustomProperties({{NetworkGameController::kReadyProperty, true}}));
    } else {
        // The fight call has to wait for this: the driver presses in its own time, and the
        // property pointer is null until the room has heard of it.
        ASSERT_TRUE(FramesUntil([&] {
            const PropertyValue* ready = peer_->RoomProperty(NetworkGameController::kReadyProperty);
            return ready && std::get<bool>(*ready);
        }, 3.f)) << "the driver pressed get-ready";
        ASSERT_TRUE(peer_->RPC(kRaceView, NetworkGameController::kFightCall, RpcTarget::AllViaServer));
    }
    ASSERT_TRUE(FramesUntil([&] { return game()->mineIsDone(); }, 60.f)) << "journey " << mine()->mineJourney;
    // Loose lower bounds that a result left at zero would fail, without tying the test to the
    // exact ride.
    EXPECT_GT(game()->mine_RaceResult().time, 2.f);
    EXPECT_GT(game()->mine_RaceResult().speed, 50.f);
    // The peer hears of a finish through the server, so the entry proves that the driven time and
    // speed were accepted.
    ASSERT_TRUE(FramesUntil([&] {
        return std::any_of(peerLog_.calls.begin(), peerLog_.calls.end(),
                           [](const std::string& c) { return c.rfind("OnReceivedDoneSignal@", 0) == 0; });
    }, 2.f)) << "the server took the result as plausible";
}

INSTANTIATE_TEST_SUITE_P(Roles, NetworkRaceDriven,
                         ::testing::Values(ScreenCase{"master", true}, ScreenCase{"opponent", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rl
