// The interface sound player: each source gets its clip from the settings asset, the button
// and message-kind sounds play their own sources (restarting them), the transition whoosh
// and the themes wait for their delay, and a theme follows the main state current when the
// delay ends. Also the three start-light sounds.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "frontend/CanvasManager.h"
#include "frontend/FightLighSoundFX.h"
#include "frontend/MusicSoundSO.h"
#include "frontend/UI_FXsound.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Mixer.h"
#include "platform/json/FieldIO.h"
#include "support/ContentFixture.h"

namespace rl {
namespace {

// Source field, asset field: the player's table.
const std::vector<std::pair<std::string, std::string>> kTable = {
    {"TranssisionSlide_Source", "TranssisionSlideClip"},
    {"Play_Source", "PlayButtonClip"},
    {"CanvasButtonFX_Source", "CanvasButtonButtonClip"},
    {"TabButtonFX_Source", "TabButtonClip"},
    {"ItemButtonFX_Source", "ItemButtonClip"},
    {"Select_Source", "SelectButtonClip"},
    {"Equipment_Source", "EquipmentButtonClip"},
    {"UnEquipment_Source", "UnEquipmentButtonClip"},
    {"AddAbility_Source", "AddAbilityClip"},
    {"RecoverAbility_Source", "RecoverAbilityClip"},
    {"FullAbility_Source", "FullAbilityClip"},
    {"OkMessengerButton_Source", "OKmessengerButtonClip"},
    {"CancelMessengerButton_Source", "CANCELmessengerButtonClip"},
    {"SingleLabel_Source", "SingleLabelClip"},
    {"Popup_Source", "PopupClip"},
    {"Congratulations_Source", "CongratulationsClip"},
    {"Notification_Source", "NotificationClip"},
    {"Question_Source", "QuestionClip"},
    {"Error_Source", "ErrorClip"},
    {"Warning_Source", "WarningClip"},
    {"PlayStateTheme_Source", "PlayStateThemeClip"},
    {"GarageStateTheme_Source", "GarageStateThemeClip"},
    {"RacerCustomStateTheme_Source", "RacerCustomThemeClip"},
    {"InRoomTheme_Source", "InRoomThemeClip"},
};

// A 0.25 s delay is two of these frames and 0.5 s is four, so a test can look at the frame before
// a sound is due and at the frame it starts.
constexpr float kFrame = 0.125f;  // exact in binary: delays land on known frames

// Builds a settings asset and a player from kTable, so a test can tell from a clip's or a source's
// name which sound it met. Adding a row to kTable extends the asset, the scene and the checks
// together.
class UiSounds : public test::ContentFixture {
protected:
    // The order matters: clips are registered and the asset is written before the player is
    // instantiated, because the player takes its clips from that asset. A failed ASSERT here keeps
    // the test body from running, so tests use ui without checking it again.
    void SetUp() override {
        ContentFixture::SetUp();
        // Every clip its own name, short enough for the tests; themes one second and looping.
        std::string asset = R"({"$type":"MusicSoundSO")";
        for (const auto& [source, field] : kTable) {
            const std::string clip = "Test " + field;
            // The asset field's name decides the kind: with "Theme" in it the clip gets 48000
            // samples at 48000 Hz, one second, otherwise 24000, half a second.
            const bool theme = field.find("Theme") != std::string::npos;
            AudioClip::Register(std::make_shared<AudioClip>(clip, std::vector<float>(theme ? 48000 : 24000, 0.1f), 48000));
            // The leading comma is right even for the first entry, since "$type" already stands in
            // the object.
            asset += ",\"" + field + "\":\"" + clip + "\"";
        }
        // These two names are not registered as clips here; the cheer test compares names and
        // plays nothing.
        asset += R"(,"CrowdReactionClips":["Test Cheer A","Test Cheer B"]})";
        WriteResource("GAME SETTINGS/Music Sound SO", asset);

        // The player as the scene lays it out: a child with a source per sound.
        std::string json = R"({"name":"UI FX","children":[)";
        std::string fields;
        for (size_t i = 0; i < kTable.size(); ++i) {
            const bool theme = kTable[i].second.find("Theme") != std::string::npos;
            // Here the array starts empty, so the first child goes without a comma. The child
            // carries the source field's name, which is what makes "UI FX/Play_Source" a valid
            // path for SourceOf.
            json += std::string(i ? "," : "") + R"({"name":")" + kTable[i].first + R"(","components":[{"type":"AudioSource","loop":)" +
                    (theme ? "true" : "false") + "}]}";
            // The component's field refers to its child by name; field and child share one, so the
            // same string appears on both sides.
            fields += ",\"" + kTable[i].first + "\":\"" + kTable[i].first + "\"";
        }
        json += R"(],"components":[{"type":"UI_FXsound")" + fields + "}]}";
        GameObject* made = Templates::InstantiateText(scene, json, "UI FX");
        ASSERT_NE(made, nullptr);
        ui = made->GetComponent<UI_FXsound>();
        ASSERT_NE(ui, nullptr);
        canvas = &scene.CreateGameObject("Canvas").AddComponent<CanvasManager>();
        scene.Tick(0.f);  // the state machine starts (into the play menu) before a test sets its state
    }
    // Gives null when the child or its source is missing. Callers use the result unchecked, so
    // pass a source name from kTable.
    AudioSource* SourceOf(const std::string& field) {
        GameObject* o = scene.Find("UI FX/" + field);
        return o ? o->GetComponent<AudioSource>() : nullptr;
    }
    // Names of the sources playing now.
    std::vector<std::string> Playing() {
        std::vector<std::string> out;
        // The result follows kTable's order, not the order in which sounds began; an expected list
        // of several names would have to do the same.
        for (const auto& [source, field] : kTable)
            if (SourceOf(source)->isPlaying()) out.push_back(source);
        return out;
    }
    // Silences sources but leaves a delay already running in the player alone, so a test that
    // loops over delayed sounds must let one run out before starting the next.
    void StopAll() {
        for (const auto& entry : kTable) SourceOf(entry.first)->Stop();
    }

    // ui and canvas point at components living in this scene; the fixture does not delete them.
    Scene scene;
    UI_FXsound* ui = nullptr;
    CanvasManager* canvas = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(UiSounds, EverySourceIsGivenItsClipAndDeclaredInTableOrder) {
    EXPECT_EQ(UI_FXsound::Instance, ui);
    auto asset = MusicSoundSO::GetLocalFile();
    ASSERT_NE(asset, nullptr);
    for (const auto& [source, field] : kTable) EXPECT_EQ(SourceOf(source)->clip, "Test " + field) << source;

    // kTable is not alphabetical, so the comparison below relies on Json keeping keys in the order
    // they were written.
    Json written = Json::object();
    FieldWriter writer(written, JsonWriteContext{});
    ui->WriteFields(writer);
    std::vector<std::string> keys;
    for (const auto& item : written.items()) keys.push_back(item.key());
    std::vector<std::string> expected;
    for (const auto& entry : kTable) expected.push_back(entry.first);
    // Whole lists are compared, so a source field that is added, dropped or moved in the player
    // needs the same change in kTable.
    EXPECT_EQ(keys, expected);
}

TEST_F(UiSounds, EachOperationPlaysItsOwnSource) {
    // Covers the 19 sounds that start at once. The other five sources in kTable, the transition
    // and the four themes, take a delay and have tests of their own.
    const std::vector<std::pair<std::function<void()>, std::string>> ops = {
        {[&] { ui->PlayStartButtonSound(); }, "Play_Source"},
        {[&] { ui->PlayCanvasButtonSound(); }, "CanvasButtonFX_Source"},
        {[&] { ui->PlayTabButtonSound(); }, "TabButtonFX_Source"},
        {[&] { ui->PlayItemButtonSound(); }, "ItemButtonFX_Source"},
        {[&] { ui->PlaySelectButtonSound(); }, "Select_Source"},
        {[&] { ui->PlayEquipmentButtonSound(); }, "Equipment_Source"},
        {[&] { ui->PlayUnEquipmentButtonSound(); }, "UnEquipment_Source"},
        {[&] { ui->PlayAddAbilityButtonSound(); }, "AddAbility_Source"},
        {[&] { ui->PlayRecoverAbilityButtonSound(); }, "RecoverAbility_Source"},
        {[&] { ui->PlayFullAbilityButtonSound(); }, "FullAbility_Source"},
        {[&] { ui->Play_OKmessengerButton(); }, "OkMessengerButton_Source"},
        {[&] { ui->Play_CANCELmessengerButton(); }, "CancelMessengerButton_Source"},
        {[&] { ui->Play_SingleLabelSound(); }, "SingleLabel_Source"},
        {[&] { ui->PlayMessengerTypeSound(MessengerType::Popup); }, "Popup_Source"},
        {[&] { ui->PlayMessengerTypeSound(MessengerType::Notification); }, "Notification_Source"},
        {[&] { ui->PlayMessengerTypeSound(MessengerType::Congratulations); }, "Congratulations_Source"},
        {[&] { ui->PlayMessengerTypeSound(MessengerType::Question); }, "Question_Source"},
        {[&] { ui->PlayMessengerTypeSound(MessengerType::Error); }, "Error_Source"},
        {[&] { ui->PlayMessengerTypeSound(MessengerType::Warning); }, "Warning_Source"},
    };
    for (const auto& [op, source] : ops) {
        StopAll();
        op();
        // No frame runs between the call and this check, so the source must start inside the call.
        // Comparing the full list also catches a second source started by mistake.
        EXPECT_EQ(Playing(), Names{source});
    }
    StopAll();
    // The casts make values just past either end of the enum, which must fall through without
    // starting a source.
    ui->PlayMessengerTypeSound(static_cast<MessengerType>(6));
    ui->PlayMessengerTypeSound(static_cast<MessengerType>(-1));
    EXPECT_EQ(Playing(), Names{}) << "outside the six kinds: nothing";
}

TEST_F(UiSounds, TwoMessageBoxesInARowRestartTheirKindsSound) {
    AudioSource* warning = SourceOf("Warning_Source");
    ui->PlayMessengerTypeSound(MessengerType::Warning);
    scene.RunFrames(2, kFrame);
    EXPECT_FLOAT_EQ(warning->playTime(), 0.25f);
    // Finds the mixer's entry by clip name and returns its serial, or 0 when the clip is not in
    // the snapshot. It reads the last snapshot, so a frame has to run after a press before the new
    // serial can be seen.
    const auto serialOf = [&] {
        for (const auto& p : scene.System<AudioSystem>().lastSnapshot().sources)
            if (p.clip && p.clip->name() == "Test WarningClip") return p.serial;
        return std::uint32_t(0);
    };
    const std::uint32_t first = serialOf();
    ui->PlayMessengerTypeSound(MessengerType::Warning);
    // The position is back at zero before the next frame, not merely once the mixer has caught up.
    EXPECT_EQ(warning->playTime(), 0.f);
    scene.Tick(kFrame);
    EXPECT_TRUE(warning->isPlaying());
    // One frame after the restart gives 0.125; a sound that had simply carried on would be at
    // 0.375, still inside its half second and still playing.
    EXPECT_FLOAT_EQ(warning->playTime(), 0.125f);
    EXPECT_NE(serialOf(), first) << "the mixer is told to start the clip again";
}

TEST_F(UiSounds, TheTransitionWhooshWaitsForItsDelay) {
    // After one frame 0.125 s have passed and nothing sounds; after the second the total is
    // exactly 0.25 s, and reaching the delay is enough.
    ui->PlayTranssisionSlideSound(0.25f);
    EXPECT_EQ(Playing(), Names{});
    scene.Tick(kFrame);
    EXPECT_EQ(Playing(), Names{});
    scene.Tick(kFrame);
    EXPECT_EQ(Playing(), Names{"TranssisionSlide_Source"});
}

TEST_F(UiSounds, TheThemeIsThatOfTheStateCurrentWhenTheDelayEnds) {
    struct Case {
        MainState atCall, atEnd;
        const char* theme;  // "" for none
    };
    // Where the two states differ, a player that picked its theme at the call would start the
    // wrong source; the first row is the plain case of no change.
    const Case cases[] = {
        {MainState::PlayState, MainState::PlayState, "PlayStateTheme_Source"},
        {MainState::PlayState, MainState::GarageState, "GarageStateTheme_Source"},
        {MainState::GarageState, MainState::RacerCustomState, "RacerCustomStateTheme_Source"},
        {MainState::PlayState, MainState::InRoomState, "InRoomTheme_Source"},
        {MainState::PlayState, MainState::GamePlayState, ""},
        {MainState::InRoomState, MainState::none, ""},
    };
    for (const Case& c : cases) {
        StopAll();
        canvas->mainState = c.atCall;
        ui->TurnOnThemeMusic(0.25f);
        scene.Tick(kFrame);
        EXPECT_EQ(Playing(), Names{}) << "still waiting";
        // The switch comes halfway through the delay, after the call and before the frame that
        // ends it.
        canvas->mainState = c.atEnd;
        scene.Tick(kFrame);
        // The first character of "" is the terminating zero, so such a row expects an empty list.
        EXPECT_EQ(Playing(), *c.theme ? Names{c.theme} : Names{}) << int(c.atCall) << " -> " << int(c.atEnd);
    }
}

TEST_F(UiSounds, EnteringTheRaceStopsTheMenuThemeAndStartsNone) {
    canvas->mainState = MainState::GarageState;
    ui->TurnOnThemeMusic(0.f);
    scene.Tick(kFrame);
    EXPECT_EQ(Playing(), Names{"GarageStateTheme_Source"});
    // Sixteen frames of 0.125 s make two seconds; without the loop flag set in SetUp the theme
    // would have ended by now.
    scene.RunFrames(16, kFrame);  // two seconds: the one-second theme loops on
    EXPECT_EQ(Playing(), Names{"GarageStateTheme_Source"});

    // A state change stops the themes, and the entered state asks for its own.
    ui->TurnOffThemeMusic();
    canvas->mainState = MainState::GamePlayState;
    ui->TurnOnThemeMusic(0.5f);
    // Eight frames are one second, twice the delay, so the silence means no theme was chosen and
    // not that the wait is still on.
    scene.RunFrames(8, kFrame);
    EXPECT_EQ(Playing(), Names{});
    // TurnOff stops all four, whichever plays.
    for (const char* theme : {"PlayStateTheme_Source", "GarageStateTheme_Source", "RacerCustomStateTheme_Source",
                              "InRoomTheme_Source"})
        SourceOf(theme)->Play();
    ui->TurnOffThemeMusic();
    EXPECT_EQ(Playing(), Names{});
}

TEST_F(UiSounds, TheRoutinesDieWithThePlayer) {
    canvas->mainState = MainState::PlayState;
    ui->TurnOnThemeMusic(0.25f);
    ui->PlayTranssisionSlideSound(0.25f);
    // Deactivated before a frame has run, so both delays are still pending. The first four frames,
    // 0.5 s, outlast them while inactive; the next four show that reactivating does not resume
    // them.
    ui->gameObject().SetActive(false);
    scene.RunFrames(4, kFrame);
    ui->gameObject().SetActive(true);
    scene.RunFrames(4, kFrame);
    EXPECT_EQ(Playing(), Names{});
}

TEST_F(UiSounds, CrowdCheersAreDrawnFromTheWholeList) {
    auto asset = MusicSoundSO::GetLocalFile();
    ASSERT_NE(asset, nullptr);
    std::set<std::string> drawn;
    // With two equally likely names, the chance that 200 draws miss one is 2 × 0.5^200, so the
    // random draw does not make the test unsteady.
    for (int i = 0; i < 200; ++i) drawn.insert(asset->getRandom_ReactionClip());
    EXPECT_EQ(drawn, (std::set<std::string>{"Test Cheer A", "Test Cheer B"}));
    // An empty list must give an empty name instead of picking from nothing.
    MusicSoundSO empty;
    EXPECT_EQ(empty.getRandom_ReactionClip(), "");
}

TEST_F(UiSounds, AMissingSettingsAssetLeavesTheScenesClipsAndPlaysNothingElse) {
    // SetUp already had the asset loaded, so what is held in memory is dropped before the file is
    // replaced.
    Resources::Clear();
    content_.Write("resources/GAME SETTINGS/Music Sound SO.json", "{}");  // not an asset
    Scene other;
    GameObject& o = other.CreateGameObject("Lone");
    AudioSource& s = o.AddComponent<AudioSource>();
    s.clip = "Test ErrorClip";
    UI_FXsound* lone = nullptr;
    {
        // Holds back the component's awakening until the block closes, so Error_Source is already
        // set at that point. Otherwise the player would find no source to touch and the clip check
        // below would prove nothing.
        Scene::DeferAwake defer(other);
        lone = &o.AddComponent<UI_FXsound>();
        lone->Error_Source = &s;
    }
    EXPECT_EQ(s.clip, "Test ErrorClip");
    lone->PlayMessengerTypeSound(MessengerType::Error);
    lone->PlayStartButtonSound();  // no source: nothing, and no crash
    EXPECT_TRUE(s.isPlaying());
}

TEST(FightLightSounds, EachStartLightEventPlaysItsSource) {
    Scene scene;
    GameObject& o = scene.CreateGameObject("Lights");
    // This test has no fixture to register clips, so these names must be known already; the check
    // names the one that is not.
    for (const char* clip : {"Light Waiting", "Light Timer", "Light Fight"})
        ASSERT_TRUE(AudioClip::Known(clip)) << clip;
    auto& fx = o.AddComponent<FightLighSoundFX>();
    auto make = [&](const char* name, const char* clip) {
        AudioSource& s = scene.CreateGameObject(name).AddComponent<AudioSource>();
        s.clip = clip;
        return &s;
    };
    fx.Waiting_AS = make("Waiting", "Light Waiting");
    fx.Timer_AS = make("Timer", "Light Timer");
    fx.Fight_AS = make("Fight", "Light Fight");
    const std::vector<std::pair<std::function<void()>, AudioSource*>> events = {
        {[&] { fx.Play_Waiting_Sound(); }, fx.Waiting_AS},
        {[&] { fx.Play_Timer_Sound(); }, fx.Timer_AS},
        {[&] { fx.Play_Fight_Sound(); }, fx.Fight_AS},
    };
    for (const auto& [event, source] : events) {
        // Stopping the three first means a source still playing from the previous event cannot be
        // taken for a wrong start.
        for (AudioSource* s : {fx.Waiting_AS, fx.Timer_AS, fx.Fight_AS}) s->Stop();
        event();
        for (AudioSource* s : {fx.Waiting_AS, fx.Timer_AS, fx.Fight_AS}) EXPECT_EQ(s->isPlaying(), s == source);
    }
    // Built on the stack without a GameObject, so the calls must cope with unset sources; getting
    // through them without a crash is the whole check.
    FightLighSoundFX bare;  // no sources set: silent
    bare.Play_Waiting_Sound();
    bare.Play_Timer_Sound();
    bare.Play_Fight_Sound();
}

}  // namespace
}  // namespace rl
