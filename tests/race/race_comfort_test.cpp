// A pad rides a race through the same input path as a player's pad (the Input's pad state;
// under a window SDL's virtual joystick feeds it, see the render test), the race pauses and
// resumes without changing its outcome, and the touch controls give way to the pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "economy/GameSettingsStore.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Mixer.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiFocusNavigator.h"
#include "race/InputManager.h"
#include "race/LaunchHints.h"
#include "race/RaceHaptics.h"
#include "race/RacePauseController.h"
#include "race/SignalCues.h"
#include "support/PadRide.h"
#include "support/RaceFixture.h"
#include "support/ThumbSize.h"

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

// The layout the player set in SETTINGS is the one the race reads: gas on A, shifts on the
// right trigger; the buttons they replaced do nothing of theirs any more.
TEST_F(RaceComfort, ARacePadLayoutReboundInTheSettingsIsTheOneRidden) {
    GameSettings layout;
    layout.padThrottle = "a";
    layout.padGearUp = "righttrigger";
    layout.padBrake = "rightshoulder";  // no longer a spare gear-up button
    ASSERT_TRUE(scene_->System<GameSettingsStore>().Change(layout));
    Prepare();
    UiScriptPlayer line = Player("tap \"FIGHT\"\npad hold lefttrigger 1\npad hold a\nwait 3.2\npad release lefttrigger\nwait 1.5\n"
                                 "pad hold righttrigger 1\nwait 0.2\n");
    ASSERT_EQ(line.RunHeadless(test::kFrame), 0) << line.message();
    EXPECT_TRUE(InputManager::Instance->isTangGa);
    EXPECT_EQ(xe().CurrentGear, 2);
    // Held, the trigger shifted once; let go and pulled again, once more.
    UiScriptPlayer again = Player("wait 0.5\npad release righttrigger\nwait 0.5\npad hold righttrigger 1\nwait 0.2\n"
                                  "pad release righttrigger\nwait 0.2\n");
    ASSERT_EQ(again.RunHeadless(test::kFrame), 0) << again.message();
    EXPECT_EQ(xe().CurrentGear, 3);
    // What B and the right shoulder did before: B no longer brakes, the shoulder brakes and
    // shifts nothing.
    UiScriptPlayer old = Player("pad hold b\nwait 0.2\n");
    ASSERT_EQ(old.RunHeadless(test::kFrame), 0) << old.message();
    EXPECT_FALSE(InputManager::Instance->isBrake);
    UiScriptPlayer brake = Player("pad release b\npad hold rightshoulder\nwait 0.2\n");
    ASSERT_EQ(brake.RunHeadless(test::kFrame), 0) << brake.message();
    EXPECT_TRUE(InputManager::Instance->isBrake);
    EXPECT_EQ(xe().CurrentGear, 3);
    UiScriptPlayer off = Player("pad release rightshoulder\npad release a\nwait 0.2\n");
    ASSERT_EQ(off.RunHeadless(test::kFrame), 0) << off.message();
    EXPECT_FALSE(InputManager::Instance->isTangGa);
    EXPECT_FALSE(InputManager::Instance->isBrake);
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

// The pause button and the pause panel's three buttons, on a phone held sideways.
TEST_F(RaceComfort, ThePauseButtonAndPanelAreThumbSizedOnAPhoneHeldSideways) {
    Prepare();
    UiScriptPlayer fight = Player("tap \"FIGHT\"\nwait 0.5\n");
    ASSERT_EQ(fight.RunHeadless(test::kFrame), 0) << fight.message();
    UiSystem& ui = scene_->System<UiSystem>();
    ASSERT_TRUE(pause().PauseButton->activeInHierarchy());
    EXPECT_EQ(test::ExpectThumbSizedOnAPhone(ui, *pause().PauseButton), 1);
    UiScriptPlayer paused = Player("tap \"II\"\nwait 0.3\nexpect-text \"RESUME\"\n");
    ASSERT_EQ(paused.RunHeadless(test::kFrame), 0) << paused.message();
    EXPECT_EQ(test::ExpectThumbSizedOnAPhone(ui, *pause().PausePannel), 3);  // RESUME, RESTART, HOME
}

// Paused from the keys or the pad, the focus frame is on RESUME at once: the next press resumes.
TEST_F(RaceComfort, PausedFromTheKeysOrThePadTheNextPressResumes) {
    for (const char* pauseAndPress : {"key P\nwait 0.2\nkey Return\nwait 0.2\n", "pad press start\nwait 0.2\npad press a\nwait 0.2\n"}) {
        SCOPED_TRACE(pauseAndPress);
        Fresh();
        Prepare();
        AddDriver();
        Run(6.f);
        UiScriptPlayer paused = Player(std::string(pauseAndPress, std::strchr(pauseAndPress, '\n') + 1) + "wait 0.2\n");
        ASSERT_EQ(paused.RunHeadless(test::kFrame), 0) << paused.message();
        ASSERT_TRUE(pause().isPaused);
        EXPECT_TRUE(UiFocusNavigator::Instance->isShowing());
        EXPECT_EQ(UiFocusNavigator::Instance->focused->name(), "Resume Button");
        UiScriptPlayer press = Player(std::strchr(pauseAndPress, '\n') + 1 + std::string("wait 0.2\n"));
        ASSERT_EQ(press.RunHeadless(test::kFrame), 0) << press.message();
        EXPECT_FALSE(pause().isPaused);
    }
    // Resumed with Start, the very next A is the rider's: a shift, not the home button the
    // focus would fall on once RESUME has gone.
    const int gear = xe().CurrentGear;
    UiScriptPlayer again = Player("pad press start\nwait 0.2\npad press start\npad press a\nwait 0.5\n");
    ASSERT_EQ(again.RunHeadless(test::kFrame), 0) << again.message();
    EXPECT_FALSE(pause().isPaused);
    EXPECT_EQ(game()->gameControllerState, GameControllerState::Fight);
    EXPECT_EQ(xe().CurrentGear, gear + 1);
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

// Each of the three moments pulses the device (a phone's vibration; the pad's rumble has its own
// hook) with its own strength and length, and none of them does once VIBRATION is off.
TEST_F(RaceComfort, GearChangesOverRevAndFallsRumbleUnlessSwitchedOff) {
    struct Case {
        const char* name;
        std::function<void()> ride;
        float strength;
        int milliseconds;
    };
    const Case cases[] = {
        {"a gear change", [this] {
             AddDriver();
             ASSERT_TRUE(RunUntil([] { return xe().CurrentGear >= 3; }, 20.f));
             Run(0.1f);
         }, RaceHaptics::kGearStrength, RaceHaptics::kGearMs},
        // Never shifting, the engine runs into its over-rev in first gear.
        {"the over-rev", [this] {
             UiScriptPlayer p = Player("tap \"FIGHT\"\npad hold lefttrigger 1\npad hold righttrigger 1\nwait 3.2\n"
                                         "pad release lefttrigger\nwait 4\n");
             ASSERT_EQ(p.RunHeadless(test::kFrame), 0) << p.message();
         }, RaceHaptics::kOverRevStrength, RaceHaptics::kOverRevMs},
        {"a fall", [this] {
             AddDriver();
             Run(6.f);
             ForceFallAt(60.f);
             Run(0.1f);
         }, RaceHaptics::kFallStrength, RaceHaptics::kFallMs},
    };
    for (const Case& c : cases) {
        for (const bool vibration : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (vibration ? ", vibration on" : ", vibration off"));
            Fresh();
            GameSettings settings;
            settings.vibration = vibration;
            ASSERT_TRUE(scene_->System<GameSettingsStore>().Change(settings));
            std::vector<std::pair<float, int>> pulses;
            Haptics& haptics = scene_->System<Haptics>();
            haptics.setDeviceBackend([&](float strength, int ms) {
                pulses.emplace_back(strength, ms);
                return true;
            });
            Prepare();
            c.ride();
            const bool felt = std::find(pulses.begin(), pulses.end(), std::make_pair(c.strength, c.milliseconds)) != pulses.end();
            EXPECT_EQ(felt, vibration);
            if (!vibration) {
                EXPECT_EQ(haptics.pulsesAsked(), 0);
            }
            haptics.setDeviceBackend({});
        }
    }
}

}  // namespace
}  // namespace rl
