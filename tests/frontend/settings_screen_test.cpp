// The SETTINGS screen as a player uses it: volumes, vibration and a race key changed by taps
// and a key press, still there when the game starts again; a damaged settings file goes back
// to the defaults and the player is told once.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/ui/UiScreenReader.h"
#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "economy/GameSettingsStore.h"
#include "platform/audio/Audio.h"
#include "platform/core/Resources.h"
#include "platform/input/Haptics.h"
#include "platform/ui/UiFocusNavigator.h"
#include "platform/ui/UiSystem.h"
#include "support/MenuFixture.h"
#include "support/ThumbSize.h"

namespace rl {
namespace {

constexpr const char* kCard = "Menu Canvas/Play State Pannel/Settings Pannel/Card/";

class SettingsScreen : public test::MenuFixture {
protected:
    void Play(const std::string& text) {
        std::string error;
        auto script = ParseUiScript(text, "settings.txt", error);
        ASSERT_TRUE(script) << error;
        UiScriptPlayer player(*scene_, std::move(*script), false);
        ASSERT_EQ(player.RunHeadless(kMenuFrame), 0) << player.message();
    }
    const GameSettings& settings() { return scene_->System<GameSettingsStore>().settings(); }
    bool Visible(const std::string& text) { return UiScreenReader(scene_->System<UiSystem>()).HasText(text); }
    static std::string FileText() {
        std::ifstream in(GameSettingsStore::File());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SettingsScreen, ChangesByTapAndKeyAreKeptForTheNextStart) {
    Open();
    const std::string k(kCard);
    Play("tap \"SETTINGS\"\n"
         "tap-path " + k + "MUSIC Down\n"
         "tap-path " + k + "MUSIC Down\n"
         "tap-path " + k + "EFFECTS Down\n"
         "tap-path " + k + "VIBRATION Toggle\n"
         "tap \"Space\"\n"
         "expect-text \"PRESS A KEY\"\n"
         "key C\n"
         "tap \"UpArrow\"\n"
         "key C\n"  // taken by the clutch: the two swap
         "expect-text \"60%\"\n"
         "expect-text \"90%\"\n"
         "tap-path " + k + "Back Button\n"
         "wait 0.5\n");
    EXPECT_FALSE(scene_->Find(std::string(kPlay) + "Settings Pannel")->activeSelf());
    EXPECT_TRUE(canvas().isCanChangeMainState);

    // The next start of the game reads them back and puts them in force.
    scene_.reset();
    Resources::Clear();
    Open();
    EXPECT_NEAR(settings().musicVolume, 0.6f, 1e-5f);
    EXPECT_NEAR(settings().effectsVolume, 0.9f, 1e-5f);
    EXPECT_FALSE(settings().vibration);
    EXPECT_EQ(settings().throttleKey, "C");
    EXPECT_EQ(settings().clutchKey, "UpArrow");
    EXPECT_EQ(scene_->System<GameSettingsStore>().keys().throttle, KeyCode::C);
    EXPECT_FALSE(scene_->System<Haptics>().enabled());
    float music = 0.f;
    ASSERT_TRUE(Resources::Load<AudioMixer>("Audio/Master Mixer")->GetFloat("musicVolume", music));
    EXPECT_NEAR(music, -3.f + 20.f * std::log10(0.6f), 1e-3f);
    Play("tap \"SETTINGS\"\nexpect-text \"60%\"\nexpect-text \"OFF\"\n");
}

// The pad's controls as a pad-only player changes them: the d-pad to a binding, A to ask, the
// new button to answer. Neither press reaches the menu; one another action had swaps; START
// cancels; the next start of the game has them.
TEST_F(SettingsScreen, PadControlsAreReboundFromThePadAndKept) {
    Open();
    const std::string k(kCard);
    Play("tap \"SETTINGS\"\nwait 0.5\n");
    UiFocusNavigator& focus = *UiFocusNavigator::Instance;
    // The first press shows the focus at the top left; down the right hand column from there.
    Play("pad press dpdown\nwait 0.1\n");
    for (int i = 0; i < 8 && focus.focused && focus.focused->name().find(" Pad") == std::string::npos; ++i)
        Play("pad press dpright\nwait 0.1\n");
    ASSERT_EQ(focus.focused, scene_->Find(k + "GAS Pad")) << (focus.focused ? focus.focused->name() : "none");
    for (int i = 0; i < 4; ++i) Play("pad press dpdown\nwait 0.1\n");
    ASSERT_EQ(focus.focused, scene_->Find(k + "GEAR - Pad")) << (focus.focused ? focus.focused->name() : "none");
    // A asks; the answer is Y, not the A that asked, and the focus stays put.
    Play("pad press a\nwait 0.1\nexpect-text \"PRESS A BUTTON\"\nexpect-text \"START or Escape cancels\"\n"
         "pad press dpup\nwait 0.1\n");
    EXPECT_EQ(settings().padGearDown, "dpup");
    EXPECT_EQ(focus.focused, scene_->Find(k + "GEAR - Pad"));
    Play("pad press a\nwait 0.1\npad press y\nwait 0.1\n");
    EXPECT_EQ(settings().padGearDown, "y");
    EXPECT_EQ(focus.focused, scene_->Find(k + "GEAR - Pad"));
    EXPECT_TRUE(scene_->Find(std::string(kPlay) + "Settings Pannel")->activeSelf());
    // A pulled trigger answers too; the gas had it, and takes the gear's button.
    Play("pad press a\nwait 0.1\npad hold righttrigger 1\nwait 0.1\npad release righttrigger\nwait 0.1\n"
         "expect-text \"GEAR - and GAS have swapped.\"\n");
    EXPECT_EQ(settings().padGearDown, "righttrigger");
    EXPECT_EQ(settings().padThrottle, "y");
    // B is a button to take here (the brake's own): START cancels, Escape too, and neither
    // closes the screen.
    Play("pad press dpup\nwait 0.1\npad press a\nwait 0.1\npad press start\nwait 0.1\n"
         "pad press a\nwait 0.1\nkey Escape\nwait 0.1\n");
    EXPECT_EQ(settings().padGearUp, "a");
    EXPECT_TRUE(scene_->Find(std::string(kPlay) + "Settings Pannel")->activeSelf());
    Play("pad press a\nwait 0.1\npad press b\nwait 0.1\n");
    EXPECT_EQ(settings().padGearUp, "b");
    EXPECT_EQ(settings().padBrake, "a");
    // Done: B goes back.
    Play("pad press b\nwait 0.5\n");
    EXPECT_FALSE(scene_->Find(std::string(kPlay) + "Settings Pannel")->activeSelf());

    scene_.reset();
    Resources::Clear();
    Open();
    const RacePad& pad = scene_->System<GameSettingsStore>().pad();
    EXPECT_EQ(pad.throttle, PadControl::Button(PadButton::Y));
    EXPECT_EQ(pad.gearDown, PadControl::Trigger(PadAxis::TriggerRight));
    EXPECT_EQ(pad.gearUp, PadControl::Button(PadButton::B));
    EXPECT_EQ(pad.brake, PadControl::Button(PadButton::A));
    Play("tap \"SETTINGS\"\nexpect-text \"RT\"\n");
}

// The keyboard alone: the arrows to a key, Return to ask, an arrow as the answer. The answer
// moves no focus; Escape while asking cancels and closes nothing; Escape after closes.
TEST_F(SettingsScreen, ARaceKeyIsReboundFromTheKeyboardAlone) {
    Open();
    const std::string k(kCard);
    Play("tap \"SETTINGS\"\nwait 0.5\nkey DownArrow\nwait 0.1\n");
    UiFocusNavigator& focus = *UiFocusNavigator::Instance;
    for (int i = 0; i < 8 && focus.focused && focus.focused->name().find(" Key") == std::string::npos; ++i)
        Play("key RightArrow\nwait 0.1\n");
    ASSERT_EQ(focus.focused, scene_->Find(k + "GAS Key")) << (focus.focused ? focus.focused->name() : "none");
    Play("key Return\nwait 0.1\nexpect-text \"PRESS A KEY\"\nkey DownArrow\nwait 0.1\n");
    EXPECT_EQ(settings().throttleKey, "DownArrow");
    EXPECT_EQ(settings().brakeKey, "UpArrow");  // the brake had it: the two swap
    EXPECT_EQ(focus.focused, scene_->Find(k + "GAS Key"));
    Play("key Return\nwait 0.1\nkey Escape\nwait 0.1\n");
    EXPECT_EQ(settings().throttleKey, "DownArrow");
    EXPECT_TRUE(scene_->Find(std::string(kPlay) + "Settings Pannel")->activeSelf());
    Play("key Escape\nwait 0.5\n");
    EXPECT_FALSE(scene_->Find(std::string(kPlay) + "Settings Pannel")->activeSelf());
}

// A file from before the pad's controls were kept is no damaged file: they read the defaults.
TEST_F(SettingsScreen, AnOlderFileWithoutPadControlsKeepsItsKeysAndReadsThePadDefaults) {
    std::ofstream(GameSettingsStore::File()) << R"({"musicVolume": 0.3, "effectsVolume": 1, "vibration": false,
        "launchHints": true, "hasWonARace": false, "throttleKey": "W", "clutchKey": "Space", "brakeKey": "S",
        "gearUpKey": "E", "gearDownKey": "Q"})";
    Open();
    Run(1.f);
    EXPECT_FALSE(Visible("could not be read"));
    EXPECT_NEAR(settings().musicVolume, 0.3f, 1e-5f);
    EXPECT_EQ(settings().throttleKey, "W");
    EXPECT_EQ(settings().padThrottle, GameSettings{}.padThrottle);
    EXPECT_EQ(scene_->System<GameSettingsStore>().pad().gearUp, PadControl::Button(PadButton::A));
}

TEST_F(SettingsScreen, ADamagedFileIsReplacedByTheDefaultsAndToldOnce) {
    for (const char* damaged : {"{\"musicVolume\": 0.5, \"clutchKey\": ", "{\"musicVolume\": 7}",
                                "{\"gearUpKey\": \"Space\"}", "[]", "{\"padBrake\": \"a\"}",
                                "{\"padThrottle\": \"start\"}", "{\"padClutch\": \"leftx\"}",
                                "{\"padGearUp\": 3}"}) {
        SCOPED_TRACE(damaged);
        std::ofstream(GameSettingsStore::File()) << damaged;
        Open();
        Play("expect-text \"Your settings could not be read\"\ntap \"OK\"\nwait 0.5\n");
        EXPECT_EQ(settings(), GameSettings{});
        GameSettings read;
        EXPECT_TRUE(SettingsFromText(FileText(), read)) << FileText();
        EXPECT_EQ(read, GameSettings{});

        // Told once: the next start has a good file and says nothing.
        scene_.reset();
        Resources::Clear();
        Open();
        Run(1.f);
        EXPECT_FALSE(Visible("could not be read"));
        scene_.reset();
        Resources::Clear();
    }
}

// A phone held sideways shows 915x412 CSS pixels: every control of the screen is at least 44
// of them each way, the least a thumb hits reliably.
TEST_F(SettingsScreen, EveryControlIsThumbSizedOnAPhoneHeldSideways) {
    Open();
    Play("tap \"SETTINGS\"\nwait 0.5\n");
    const GameObject* pannel = scene_->Find(std::string(kPlay) + "Settings Pannel");
    const int controls = test::ExpectThumbSizedOnAPhone(scene_->System<UiSystem>(), *pannel);
    EXPECT_GE(controls, 17);  // back, four volume steps, two toggles, defaults, five keys, five pad controls
}

}  // namespace
}  // namespace rl
