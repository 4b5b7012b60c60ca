// A pad rides a race through the same input path as a player's pad (the Input's pad state;
// under a window SDL's virtual joystick feeds it, see the render test), the race pauses and
// resumes without changing its outcome, and the touch controls give way to the pad.
#include <gtest/gtest.h>

#include <string>

#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "economy/GameSettingsStore.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Mixer.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "race/InputManager.h"
#include "race/LaunchHints.h"
#include "race/RaceHaptics.h"
#include "race/RacePauseController.h"
#include "race/SignalCues.h"
#include "support/PadRide.h"
#include "support/RaceFixture.h"

namespace rl {
namespace {


class RaceComfort : public test::RaceFixture {
protected:
    UiScriptPlayer Player(const std::string& text) {
        std::string error;
        auto script = ParseUiScript(text, "comfort.txt", error);
        EXPECT_TRUE(script) << error;
        return UiScriptPlayer(*scene_, script ? std::move(*script) : UiScript{}, false);
    }
    void AddDriver() {
        std::string error;
        auto plan = ParseRaceDriver("builtin:good", error);
        ASSERT_TRUE(plan) << error;
        scene_->CreateGameObject("Race Driver").AddComponent<RaceDriver>().plan = *plan;
    }
    static float ClutchAlpha() {
        const CanvasGroup* group = InputManager::Instance->conButton->GetComponent<CanvasGroup>();
        return group ? group->alpha : 1.f;
    }
    static RacePauseController& pause() { return *RacePauseController::Instance; }
};

TEST_F(RaceComfort, APadRidesARaceToTheFinishAndTheTouchControlsGiveWay) {
    Prepare();
    UiScriptPlayer player = Player(std::string("tap \"FIGHT\"\n") + test::kPadRide + "expect-text \"MISSION COMPLETE!\"\n");
    // Into the race: the pad is in use, the on-screen controls have faded out.
    EXPECT_EQ(player.RunHeadless(test::kFrame, 60 * 6), 1);
    EXPECT_TRUE(InputManager::Instance->isPadInUse);
    EXPECT_LT(ClutchAlpha(), 0.05f);
    EXPECT_GT(xe().currentSpeed, 30.f);
    ASSERT_EQ(player.RunHeadless(test::kFrame), 0) << player.message();
    const RaceResult& result = game()->missionRaceResult();
    EXPECT_TRUE(result.isWin);
    EXPECT_GT(result.time, 10.f);
    EXPECT_LT(result.time, 20.f);

    // The next touch brings the controls back.
    UiScriptPlayer touch = Player("tap-at 640 600\nwait 1\n");
    ASSERT_EQ(touch.RunHeadless(test::kFrame), 0) << touch.message();
    EXPECT_FALSE(InputManager::Instance->isPadInUse);
    EXPECT_FLOAT_EQ(ClutchAlpha(), 1.f);
}

TEST_F(RaceComfort, APauseStopsTheRaceAndItsSoundAndTheFinishTimeStaysTheSame) {
    Prepare();
    AddDriver();
    ASSERT_TRUE(RunUntil([] { return game()->missionRaceResult().time > 0.f; }, 40.f));
    const float unpaused = game()->missionRaceResult().time;
    ASSERT_GT(unpaused, 10.f);

    Fresh();
    Prepare();
    AddDriver();
    UiScriptPlayer script = Player("wait 7\nkey P\nwait 0.1\nexpect-text \"RESUME\"\n");
    ASSERT_EQ(script.RunHeadless(test::kFrame), 0) << script.message();
    ASSERT_TRUE(pause().isPaused);
    const float position = xe().transform().position().z, timer = player()->Out_Timer();
    Run(4.f);
    EXPECT_EQ(xe().transform().position().z, position);
    EXPECT_EQ(player()->Out_Timer(), timer);
    // The engines are silent while paused.
    const auto& engines = scene_->System<AudioSystem>().lastSnapshot().engines;
    ASSERT_FALSE(engines.empty());
    for (const auto& engine : engines) EXPECT_EQ(engine.gain, 0.f);

    UiScriptPlayer resume = Player("pad press start\nwait 0.5\n");
    ASSERT_EQ(resume.RunHeadless(test::kFrame), 0) << resume.message();
    EXPECT_FALSE(pause().isPaused);
    EXPECT_GT(player()->Out_Timer(), timer);
    ASSERT_TRUE(RunUntil([] { return game()->missionRaceResult().time > 0.f; }, 40.f));
    EXPECT_EQ(game()->missionRaceResult().time, unpaused);
}

TEST_F(RaceComfort, EscapeAndALostFocusPauseAndThePanelGoesHome) {
    Prepare();
    AddDriver();
    Run(6.f);
    UiScriptPlayer escape = Player("key Escape\nwait 0.2\ntap \"RESUME\"\nwait 0.2\n");
    ASSERT_EQ(escape.RunHeadless(test::kFrame), 0) << escape.message();
    EXPECT_FALSE(pause().isPaused);
    scene_->System<Input>().ReportFocusLost();
    Run(0.1f);
    EXPECT_TRUE(pause().isPaused);
    EXPECT_EQ(scene_->time().timeScale, 0.f);
    UiScriptPlayer home = Player("tap \"HOME\"\nwait 1\n");
    ASSERT_EQ(home.RunHeadless(test::kFrame), 0) << home.message();
    EXPECT_FALSE(pause().isPaused);
    EXPECT_EQ(scene_->time().timeScale, 1.f);
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

class LaunchHintsOnTheLine : public RaceComfort {};

TEST_F(LaunchHintsOnTheLine, ANewProfileIsShownEachStepUntilItIsDoneAndAWinEndsThem) {
    Prepare();
    LaunchHints* hints = GamePlayCanvasManager::Instance->gameObject().GetComponent<LaunchHints>();
    ASSERT_NE(hints, nullptr);
    // The lamps: the player is told what to hold, one control at a time, as each is done.
    UiScriptPlayer line = Player("tap \"FIGHT\"\nwait 0.3\nexpect-text \"Hold CLUTCH\"\nhold \"CLUTCH\"\nwait 0.3\n"
                                 "expect-text \"Hold GAS\"\nhold-at 1170 460\nwait 0.3\nexpect-text \"Watch the lamps\"\n"
                                 "wait 3\nexpect-text \"Let go of CLUTCH\"\nrelease \"CLUTCH\"\n"
                                 // The red line: GEAR + is pointed at, and a shift ends it.
                                 // The shift plate says it too, in words over the gear number.
                                 "expect-text \"GEAR + at the red line\"\nexpect-text \"SHIFT\"\n"
                                 "tap \"GEAR +\"\nwait 0.3\n");
    ASSERT_EQ(line.RunHeadless(test::kFrame), 0) << line.message();
    EXPECT_EQ(hints->shown, LaunchHints::Hint::None);
    EXPECT_FALSE(GamePlayCanvasManager::Instance->gameObject().GetComponent<SignalCues>()->ShiftPlate->activeSelf());
    // The green lamps say GO.
    EXPECT_NE(screen()->GamePlay_FightLight->transform().Find("Lamp 1/Green/Go Mark"), nullptr);

    // The driver wins the next race: no more hints, on this start or the next.
    Fresh();
    Prepare();
    AddDriver();
    ASSERT_TRUE(RunUntil([] { return game()->missionRaceResult().time > 0.f; }, 40.f));
    ASSERT_TRUE(game()->missionRaceResult().isWin);
    Run(0.5f);
    Fresh();
    Prepare();
    EXPECT_TRUE(scene_->System<GameSettingsStore>().settings().hasWonARace);
    UiScriptPlayer again = Player("tap \"FIGHT\"\nwait 1\n");
    ASSERT_EQ(again.RunHeadless(test::kFrame), 0) << again.message();
    EXPECT_EQ(GamePlayCanvasManager::Instance->gameObject().GetComponent<LaunchHints>()->shown, LaunchHints::Hint::None);
}

TEST_F(LaunchHintsOnTheLine, SkipTurnsThemOff) {
    Prepare();
    UiScriptPlayer skip = Player("tap \"FIGHT\"\nwait 0.3\ntap \"SKIP\"\nwait 0.3\n");
    ASSERT_EQ(skip.RunHeadless(test::kFrame), 0) << skip.message();
    EXPECT_FALSE(scene_->System<GameSettingsStore>().settings().launchHints);
    EXPECT_EQ(GamePlayCanvasManager::Instance->gameObject().GetComponent<LaunchHints>()->shown, LaunchHints::Hint::None);
}

TEST_F(RaceComfort, GearChangesOverRevAndFallsRumbleUnlessSwitchedOff) {
    Prepare();
    AddDriver();
    Haptics& haptics = scene_->System<Haptics>();
    ASSERT_TRUE(RunUntil([&] { return xe().CurrentGear >= 3; }, 20.f));
    Run(0.1f);
    const int pulses = haptics.pulsesAsked();
    EXPECT_GE(pulses, 2);  // each shift
    ForceFallAt(60.f);
    Run(0.1f);
    EXPECT_GT(haptics.pulsesAsked(), pulses);
    EXPECT_FLOAT_EQ(haptics.lastStrength(), RaceHaptics::kFallStrength);

    GameSettings off = scene_->System<GameSettingsStore>().settings();
    off.vibration = false;
    scene_->System<GameSettingsStore>().Change(off);
    Fresh();
    Prepare();
    AddDriver();
    ASSERT_TRUE(RunUntil([&] { return xe().CurrentGear >= 3; }, 20.f));
    EXPECT_EQ(scene_->System<Haptics>().pulsesAsked(), 0);
}

}  // namespace
}  // namespace rl
