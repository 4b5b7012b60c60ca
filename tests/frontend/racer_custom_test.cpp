// Rider customisation played through the real interface with the scripted player: the entry
// after its delay, the five slots without wrap-around, the rider file written on every accepted
// press and left alone otherwise, and the bottom-bar lock while the name editor is open.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "economy/NrbfCodec.h"
#include "economy/SaveFiles.h"
#include "frontend/RacerCustomMainStateController.h"
#include "frontend/RacerSkinCanvasController.h"
#include "frontend/UI_FXsound.h"
#include "platform/audio/Audio.h"
#include "presentation/RacerSetting.h"
#include "presentation/RotateCameraGroupController.h"
#include "support/MenuFixture.h"

namespace rl {
namespace {

constexpr const char* kPanel = "Menu Canvas/Racer Custom State Pannel";
constexpr const char* kGroup = "Racer Custom State Camera Group";
constexpr std::array<const char*, 5> kRows{"Helmet", "Hand", "Shirt", "Pant", "Shoes"};

std::string Label(const std::string& row) { return std::string(kPanel) + "/Screen/" + row + " Row/Index Back/Index Text"; }

std::string Button(const std::string& row, bool next) {
    return std::string(kPanel) + "/Screen/" + row + " Row/" + (next ? "Next" : "Pre") + " Button";
}

class RacerCustom : public test::MenuFixture {
protected:
    // The menu scene, opened on the play menu; the rider screen and its showroom are part of it.
    void OpenMenu() {
        scene_ = std::make_unique<Scene>();
        ASSERT_TRUE(Templates::LoadScene(*scene_, "main"));
        CanvasManager& manager = canvas();
        ASSERT_NE(manager.RacerCustomStatePannel, nullptr);
        ASSERT_NE(manager.RacerCustomState_CameraGroup, nullptr);
        ASSERT_TRUE(RunUntil([&] { return manager.mainState == MainState::PlayState; }, 3.f));
    }

    static std::vector<std::uint8_t> RiderFileBytes() { return ReadSaveFile(SavePath(kRiderSaveName)).bytes; }
    static nrbf::RiderRecord RiderFile() {
        std::string error;
        auto record = nrbf::ReadRider(RiderFileBytes(), error);
        EXPECT_TRUE(record) << error;
        return record.value_or(nrbf::RiderRecord{});
    }
    static RacerCustomMainStateController& rider() { return *RacerCustomMainStateController::Instance; }

    const char* kEnter = "tap \"RIDER\"\nwait-state RacerCustomState\nexpect-text \"HELMET\"\n";
};

TEST(RacerSkinSlots, StepsStayInsideTheSlotWithoutWrappingRound) {
    Scene scene;
    RacerSetting& model = scene.CreateGameObject("Rider").AddComponent<RacerSetting>();
    const struct {
        int pieces, index, delta;
        bool changes;
        int after;
    } cases[] = {
        {3, 0, +1, true, 1},  {3, 1, +1, true, 2},  {3, 2, +1, false, 2}, {3, 2, -1, true, 1},
        {3, 0, -1, false, 0}, {1, 0, +1, false, 0}, {1, 0, -1, false, 0}, {0, 0, +1, false, 0},
        {3, 7, +1, false, 7},  // a damaged save past the end: next does nothing
        {3, 7, -1, true, 1},   // and back goes to the piece before the last one shown
    };
    for (const auto& c : cases) {
        model.helmets.clear();
        for (int i = 0; i < c.pieces; ++i) model.helmets.push_back(&scene.CreateGameObject("Helmet"));
        RacerSkinInformation record;
        record.HelmetIndex = c.index;
        EXPECT_EQ(StepSlot(record, &model, RacerSkinSlot::Helmet, c.delta), c.changes) << c.pieces << " " << c.index << " " << c.delta;
        EXPECT_EQ(record.HelmetIndex, c.after) << c.pieces << " " << c.index << " " << c.delta;
        EXPECT_EQ(record.ShirtIndex + record.HandIndex + record.PantIndex + record.ShoesIndex, 0);  // other slots untouched
    }
}

TEST_F(RacerCustom, HelmetNextTwicePreviousOnceSavesHelmetOne) {
    OpenMenu();
    ASSERT_EQ(Play(std::string(kEnter) + "tap-path " + Button("Helmet", true) + "\ntap-path " + Button("Helmet", true) +
                   "\ntap-path " + Button("Helmet", false) + "\n"),
              0);
    EXPECT_EQ(TextAt(Label("Helmet")), "2");
    EXPECT_EQ(RiderFile().HelmetIndex, 1);
    EXPECT_EQ(saves().racerSkinInformation()->HelmetIndex, 1);
    // The model wears what was saved: exactly the second helmet shows.
    ASSERT_NE(rider().racerSetting, nullptr);
    const auto& helmets = rider().racerSetting->helmets;
    for (size_t i = 0; i < helmets.size(); ++i) EXPECT_EQ(helmets[i]->activeSelf(), i == 1) << i;
    // Leaving right after a change keeps it: it was saved at the press.
    ASSERT_EQ(Play("tap \"PLAY\"\nwait-state PlayState\ntap \"RIDER\"\nwait-state RacerCustomState\nexpect-text \"HELMET\""), 0);
    EXPECT_EQ(TextAt(Label("Helmet")), "2");
}

TEST_F(RacerCustom, PreviousOnTheFirstPieceChangesNothingSavesNothingAndIsSilent) {
    OpenMenu();
    ASSERT_EQ(Play(kEnter), 0);
    const std::vector<std::uint8_t> before = RiderFileBytes();
    ASSERT_FALSE(before.empty());
    std::filesystem::remove(SavePath(kRiderSaveName));  // any write would bring it back
    AudioSource* itemSound = UI_FXsound::Instance ? UI_FXsound::Instance->ItemButtonFX_Source : nullptr;
    std::string script;
    for (const char* row : kRows) script += "tap-path " + Button(row, false) + "\n";
    ASSERT_EQ(Play(script), 0);
    for (const char* row : kRows) EXPECT_EQ(TextAt(Label(row)), "1") << row;
    EXPECT_FALSE(std::filesystem::exists(SavePath(kRiderSaveName)));
    if (itemSound) {
        EXPECT_FALSE(itemSound->isPlaying());
    }
    // Written back by hand, then one more refused press: the file stays byte for byte.
    saves().Save_RacerSkinInformation();
    EXPECT_EQ(RiderFileBytes(), before);
    ASSERT_EQ(Play("tap-path " + Button("Helmet", false) + "\n"), 0);
    EXPECT_EQ(RiderFileBytes(), before);
    // An accepted press does play the item sound.
    ASSERT_EQ(Play("tap-path " + Button("Shoes", true) + "\n"), 0);
    if (itemSound) {
        EXPECT_TRUE(itemSound->isPlaying());
    }
}

TEST_F(RacerCustom, EverySlotStopsAtItsLastAndFirstPiece) {
    OpenMenu();
    ASSERT_EQ(Play(kEnter), 0);
    const RacerSetting& model = *rider().racerSetting;
    const std::array<int, 5> counts{model.helmetLength(), model.handLength(), model.shirtLength(), model.pantLength(),
                                    model.shoeLength()};
    const std::array<const char*, 5> names{"HELMET", "GLOVES", "SHIRT", "PANTS", "SHOES"};
    for (size_t slot = 0; slot < kRows.size(); ++slot) {
        ASSERT_GE(counts[slot], 2) << names[slot];
        std::string up, down;
        for (int i = 0; i < counts[slot] + 2; ++i) {
            up += "tap-path " + Button(kRows[slot], true) + "\n";
            down += "tap-path " + Button(kRows[slot], false) + "\n";
        }
        ASSERT_EQ(Play(up), 0) << names[slot];
        EXPECT_EQ(TextAt(Label(kRows[slot])), std::to_string(counts[slot])) << names[slot];
        // At the last piece the next arrow looks switched off, the previous one not.
        EXPECT_FALSE(Find(Button(kRows[slot], true))->GetComponent<rl::Button>()->interactable) << names[slot];
        EXPECT_TRUE(Find(Button(kRows[slot], false))->GetComponent<rl::Button>()->interactable) << names[slot];
        const nrbf::RiderRecord top = RiderFile();
        const std::array<int, 5> saved{top.HelmetIndex, top.HandIndex, top.ShirtIndex, top.PantIndex, top.ShoesIndex};
        EXPECT_EQ(saved[slot], counts[slot] - 1) << names[slot];
        ASSERT_EQ(Play(down), 0) << names[slot];
        EXPECT_EQ(TextAt(Label(kRows[slot])), "1") << names[slot];
    }
    const nrbf::RiderRecord back = RiderFile();
    EXPECT_EQ(back.HelmetIndex + back.HandIndex + back.ShirtIndex + back.PantIndex + back.ShoesIndex, 0);
}

TEST_F(RacerCustom, EntryOpensAfterItsDelayWithAFreshRiderAndTheCameraHome) {
    OpenMenu();
    ASSERT_EQ(Play("tap \"RIDER\"\nexpect-state RacerCustomState"), 0);
    // The state is live at once; its screen and cameras come after the opening delay.
    EXPECT_FALSE(Shown(std::string(kPanel) + "/Screen"));
    EXPECT_FALSE(Shown(kGroup));
    ASSERT_EQ(Play("expect-text \"HELMET\""), 0);
    EXPECT_TRUE(Shown(kGroup));
    EXPECT_FALSE(Shown("Play State Camera Group"));
    GameObject* first = rider().RacerSkinObject;
    ASSERT_NE(first, nullptr);
    RotateCameraGroupController* camera = rider().rotateCameraGroupController;
    ASSERT_NE(camera, nullptr);
    camera->transform().setEulerAngles({0.f, 150.f, 0.f});
    camera->zoomValue = 1.f;
    // Back in: a new showroom rider, the view snapped home.
    ASSERT_EQ(Play("tap \"PLAY\"\nwait-state PlayState\nexpect-text \"BATTLE RACE\"\ntap \"RIDER\"\nexpect-text \"HELMET\""), 0);
    EXPECT_NE(rider().RacerSkinObject, first);
    EXPECT_FLOAT_EQ(camera->zoomValue, camera->Original_ZoomValue);
    EXPECT_NEAR(camera->transform().eulerAngles().y, std::fmod(camera->Original_Y_Rotation + 360.f, 360.f), 0.5f);
    // Left again before its delay ends: the play menu keeps its own cameras.
    ASSERT_EQ(Play("tap \"PLAY\"\nwait-state PlayState\nwait 1\ntap \"RIDER\"\ntap \"PLAY\"\nwait 1\nexpect-state PlayState"), 0);
    EXPECT_TRUE(Shown("Play State Camera Group"));
    EXPECT_FALSE(Shown(kGroup));
}

TEST_F(RacerCustom, DraggingTheShowroomTurnsTheViewWhichComesHomeAfterwards) {
    OpenMenu();
    ASSERT_EQ(Play(kEnter), 0);
    RotateCameraGroupController& camera = *rider().rotateCameraGroupController;
    const float home = camera.transform().eulerAngles().y;
    auto offHome = [&] { return std::abs(std::remainder(camera.transform().eulerAngles().y - home, 360.f)); };
    // Across the rider, away from the panel: the finger lands on the menu's drag area.
    ASSERT_EQ(Play("drag 150 420 600 380 0.5"), 0);
    EXPECT_GT(offHome(), 10.f);
    ASSERT_EQ(Play("wait 2"), 0);
    EXPECT_LT(offHome(), 0.01f);
}

TEST_F(RacerCustom, TheRiderButtonDoesNothingWhileTheNameEditorIsOpen) {
    OpenMenu();
    ASSERT_EQ(Play("tap \"NAME & NATION\"\nwait 0.5\ntap \"RIDER\"\nwait 1\nexpect-state PlayState"), 0);
    EXPECT_FALSE(Shown(kGroup));
}

TEST_F(RacerCustom, SkinCanvasEditsTheShownModelWithTheSameBounds) {
    OpenMenu();
    GameObject& host = scene_->CreateGameObject("Skin Canvas");
    auto& panel = host.AddComponent<RacerSkinCanvasController>();
    GameObject* model = Templates::Instantiate(*scene_, "Game Play Object/Racer Skin Show");
    ASSERT_NE(model, nullptr);
    panel.racerSetting = model->GetComponentInChildren<RacerSetting>();
    ASSERT_NE(panel.racerSetting, nullptr);
    panel.HelmetIndexText = &scene_->CreateGameObject("Helmet Label").AddComponent<Text>();
    panel.RefreshUI();
    EXPECT_EQ(panel.HelmetIndexText->text, "1");
    for (int i = 0; i < 20; ++i) panel.OnNextHelmet();
    EXPECT_EQ(panel.HelmetIndexText->text, std::to_string(panel.racerSetting->helmetLength()));
    EXPECT_EQ(RiderFile().HelmetIndex, panel.racerSetting->helmetLength() - 1);
    EXPECT_EQ(panel.racerSkinInf, saves().racerSkinInformation());  // the save system's own record
    panel.OnPreShoes();  // at the first piece: nothing
    EXPECT_EQ(RiderFile().ShoesIndex, 0);
}

}  // namespace
}  // namespace rl
