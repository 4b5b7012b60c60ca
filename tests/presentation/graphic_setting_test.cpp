// The graphic settings screen of the play menu on the real scene: toggles change only the
// screen, Apply puts them in force, Back forgets them, Reset goes back to the defaults at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/render/PostProcessVolume.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "presentation/GraphicSettingManager.h"
#include "presentation/GraphicSettingSO.h"
#include "race/GamePlayCanvasManager.h"
#include "race/TrackItemSetting.h"
#include "support/MenuFixture.h"

namespace rl::test {
namespace {

// Runs the settings screen against the loaded menu scene by comparing three places a setting can
// live: the widgets (manager()), the stored record (current()) and the renderer's live values
// (quality()). A test calls Open() first, since these accessors reach into the scene and the
// manager instance without a null check, and then OpenScreen() if it needs the widgets. Taps
// should move only the widgets; Apply and Reset should bring all three into agreement.
class GraphicSettings : public MenuFixture {
protected:
    static constexpr const char* kScreen = "Menu Canvas/Play State Pannel/Graphic Setting";
    static constexpr const char* kPannel = "Menu Canvas/Play State Pannel/Graphic Setting/Settings Pannel/";

    static GraphicSettingManager& manager() { return *GraphicSettingManager::Instance; }
    const QualitySettings& quality() const { return scene_->System<RenderWorld>().quality(); }
    // Hands out a reference to the live record, so a test that needs the earlier values has to
    // copy them before acting.
    GraphicSetting& current() { return GraphicSettingSO::GetLocalFile()->CurrentGraphicSetting; }

    void OpenScreen() {
        Click(std::string(kPlay) + "Select Mode/Graphic Setting Button");
        ASSERT_TRUE(Shown(kScreen));
    }
    // A tap on a toggle as the UI gives it.
    void Tap(Toggle* toggle) {
        // Flips the toggle's state directly once Reaches() confirms that the object can be tapped,
        // then runs one menu frame so the screen can react before the next check.
        ASSERT_NE(toggle, nullptr);
        ASSERT_TRUE(Reaches(toggle->gameObject())) << toggle->gameObject().name();
        toggle->setIsOn(!toggle->isOn());
        scene_->Tick(kMenuFrame);
    }
    // The log is left out so that logging during a test cannot count as a change. The ordered set
    // gives a stable sequence, whereas directory iteration order is unspecified.
    std::set<std::filesystem::path> DataFiles() const {
        std::set<std::filesystem::path> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(data_.path()))
            if (e.path().filename() != "revline.log") files.insert(e.path());
        return files;
    }
    // Joins path and size as "path:size;" for each entry, so an added, removed or resized file
    // alters the string. Contents are not read.
    std::string Snapshot() const {
        std::string all;
        for (const auto& f : DataFiles()) all += f.string() + ":" + std::to_string(std::filesystem::file_size(f)) + ";";
        return all;
    }
};

TEST_F(GraphicSettings, TheStartPutsTheShippedRecordInForce) {
    Open();
    const GraphicSetting& shipped = current();
    EXPECT_EQ(quality().shadows, shipped.EnableShadow);
    // The record keeps anti-aliasing as a flag while the renderer takes a number: on becomes 2,
    // off becomes 0.
    EXPECT_EQ(quality().antiAliasing, shipped.AntiAliasing ? 2 : 0);
    EXPECT_EQ(quality().targetFrameRate, 120);
}

TEST_F(GraphicSettings, ApplyStoresTheScreenPutsItInForceAndReturnsToTheModes) {
    Open();
    OpenScreen();
    // Both must start on, otherwise the checks for "off" after Apply would pass without Apply
    // doing anything.
    ASSERT_TRUE(current().EnableShadow && current().AntiAliasing);
    Tap(manager().Shadow_Off);
    Tap(manager().AA_Off);
    Tap(manager().FullmeshRender_Off);
    manager().RenderDistanceSlider->setValue(0.25f);
    EXPECT_TRUE(current().EnableShadow);  // nothing changes before apply
    EXPECT_TRUE(quality().shadows);
    // The two halves of a setting are separate toggles, so tapping one must also put out the
    // other.
    EXPECT_TRUE(manager().Shadow_Off->isOn());
    EXPECT_FALSE(manager().Shadow_On->isOn());
    Click(std::string(kPannel) + "Apply Button");
    EXPECT_FALSE(current().EnableShadow);
    EXPECT_FALSE(current().AntiAliasing);
    EXPECT_FALSE(current().FullMeshRender);
    EXPECT_FLOAT_EQ(current().RenderDistance, 0.25f);
    // Post-processing was not touched on the screen, so Apply has to carry it over unchanged while
    // it writes the other fields.
    EXPECT_TRUE(current().EnablePostProcessing);
    EXPECT_TRUE(quality().postProcessing);
    EXPECT_FALSE(quality().shadows);
    EXPECT_EQ(quality().antiAliasing, 0);
    EXPECT_EQ(quality().targetFrameRate, 120);
    EXPECT_FALSE(Shown(kScreen));
    EXPECT_TRUE(Shown(std::string(kPlay) + "Select Mode"));
}

TEST_F(GraphicSettings, PostProcessingOffLeavesTheShowroomVolumesOut) {
    Open();
    OpenScreen();
    // With no volumes in the scene the evaluation below would be neutral anyway and would prove
    // nothing about the switch.
    ASSERT_FALSE(scene_->System<RenderWorld>().volumes().empty());  // the menu's showroom has its looks
    Tap(manager().PP_Off);
    Click(std::string(kPannel) + "Apply Button");
    EXPECT_FALSE(current().EnablePostProcessing);
    EXPECT_FALSE(quality().postProcessing);
    // Default-constructed settings are the baseline: with post-processing off, the volumes still
    // exist but must contribute nothing to the evaluated result.
    const PostProcessSettings neutral;
    const PostProcessSettings applied = PostProcessVolume::Evaluate(scene_->System<RenderWorld>());
    EXPECT_FLOAT_EQ(applied.bloomIntensity, neutral.bloomIntensity);
    EXPECT_FLOAT_EQ(applied.vignetteIntensity, neutral.vignetteIntensity);
    EXPECT_FLOAT_EQ(applied.contrast, neutral.contrast);
}

// Tap() asks the lit toggle to turn off, because it inverts the current state. The pair must
// refuse, or neither half would be lit and the screen would show no choice.
TEST_F(GraphicSettings, TappingTheLitHalfKeepsItLit) {
    Open();
    OpenScreen();
    ASSERT_TRUE(manager().Shadow_On->isOn());
    Tap(manager().Shadow_On);
    EXPECT_TRUE(manager().Shadow_On->isOn());
    EXPECT_FALSE(manager().Shadow_Off->isOn());
}

TEST_F(GraphicSettings, BackWithoutApplyChangesNothingAndTheScreenShowsTheRecordAgain) {
    Open();
    // A copy, not a reference: bound to the live record, the comparison after Back would compare
    // the record with itself.
    const GraphicSetting before = current();
    // Taken after Open() so that files written during startup belong to the baseline.
    const std::string disk = Snapshot();
    OpenScreen();
    Tap(manager().Shadow_Off);
    Tap(manager().PP_Off);
    Click(std::string(kPannel) + "Header/Back Button");
    EXPECT_TRUE(current() == before);
    EXPECT_TRUE(quality().shadows);
    EXPECT_EQ(Snapshot(), disk);  // the settings write no file
    // Reopening must reload the widgets from the record; otherwise the abandoned taps would still
    // show and a later Apply would store them.
    OpenScreen();
    EXPECT_TRUE(manager().Shadow_On->isOn());
    EXPECT_FALSE(manager().Shadow_Off->isOn());
    EXPECT_TRUE(manager().PP_On->isOn());
}

TEST_F(GraphicSettings, ResetPutsTheDefaultsInForceAtOnceAndStaysOnTheScreen) {
    Open();
    auto asset = GraphicSettingSO::GetLocalFile();
    // These defaults differ from the shipped record, which has shadows and anti-aliasing on, so a
    // Reset that did nothing would be noticed. The checks below read them back as shadows off,
    // antiAliasing 0 and a slider at 0.4.
    asset->DefaultGraphicSetting = {true, 0.4f, false, false, true};
    OpenScreen();
    Click(std::string(kPannel) + "Reset Button");
    EXPECT_TRUE(current() == asset->DefaultGraphicSetting);
    EXPECT_FALSE(quality().shadows);
    EXPECT_EQ(quality().antiAliasing, 0);
    EXPECT_EQ(quality().targetFrameRate, 120);
    EXPECT_TRUE(Shown(kScreen));
    EXPECT_TRUE(manager().Shadow_Off->isOn());
    EXPECT_FLOAT_EQ(manager().RenderDistanceSlider->value(), 0.4f);
}

TEST_F(GraphicSettings, TheNextRaceReadsTheAppliedRecord) {
    Open();
    OpenScreen();
    Tap(manager().FullmeshRender_Off);
    Click(std::string(kPannel) + "Apply Button");
    Click(std::string(kPlay) + "Select Mode/Battle Race Button");
    ASSERT_TRUE(RunUntil([&] { return canvas().mainState == MainState::GamePlayState; }, 3.f));
    // Reaching the play state does not guarantee a track yet, so this waits separately, for up to
    // 3 more seconds, and tests the instance before asking it for the track.
    ASSERT_TRUE(RunUntil([&] {
        return GamePlayCanvasManager::Instance && GamePlayCanvasManager::Instance->currentTrack();
    }, 3.f));
    Run(0.1f);  // the track has started
    const TrackItemSetting* track = GamePlayCanvasManager::Instance->currentTrack();
    ASSERT_NE(track->PropMesh, nullptr);
    EXPECT_FALSE(track->PropMesh->activeSelf());  // the race's scenery follows the applied choice
}

}  // namespace
}  // namespace rl::test
