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
#include "platform/ui/UiSystem.h"
#include "support/MenuFixture.h"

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

TEST_F(SettingsScreen, ADamagedFileIsReplacedByTheDefaultsAndToldOnce) {
    for (const char* damaged : {"{\"musicVolume\": 0.5, \"clutchKey\": ", "{\"musicVolume\": 7}",
                                "{\"gearUpKey\": \"Space\"}", "[]"}) {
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
    UiSystem& ui = scene_->System<UiSystem>();
    ui.setScreenSize(Vec2(915.f, 412.f));
    const GameObject* pannel = scene_->Find(std::string(kPlay) + "Settings Pannel");
    int controls = 0;
    const UiScreenReader reader(ui);
    for (const VisibleControl& c : reader.controls()) {
        if (!c.object->transform().IsChildOf(pannel->transform())) continue;
        ++controls;
        const Vec4 box = ui.NodeOf(*c.object)->frame.screenBounds();
        EXPECT_GE(box.z - box.x, 44.f) << c.object->name();
        EXPECT_GE(box.w - box.y, 44.f) << c.object->name();
    }
    EXPECT_GE(controls, 12);  // back, four volume steps, two toggles, defaults, five keys
}

}  // namespace
}  // namespace rl
