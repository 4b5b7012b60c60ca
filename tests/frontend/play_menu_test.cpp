// The play menu of the real menu scene: what the bars show, the locks of its sub-screens,
// the name editor's rules and the wheelie-mission list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/GameMathf.h"
#include "economy/InMatchInformationSO.h"
#include "economy/MissionListSO.h"
#include "economy/SaveFiles.h"
#include "frontend/EditNameCanvasController.h"
#include "frontend/GiftCodeSettingSO.h"
#include "frontend/MainStateButtonLook.h"
#include "frontend/MissionItemUI.h"
#include "frontend/NationItemUI.h"
#include "frontend/NationListSO.h"
#include "frontend/PlayMissionCanvasController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Transform.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiImage.h"
#include "presentation/XeSkinLoader.h"
#include "platform/core/NumberText.h"
#include "support/MenuFixture.h"

namespace rl::test {
namespace {

// Helpers that read the menu scene by path and compare it with the save and the shared asset
// files. The lists are looked up again on each call, so a test can tap an entry and then ask for
// the entries that exist afterwards.
class PlayMenu : public MenuFixture {
protected:
    // Both paths end in a slash so that a child's path can be appended directly; the tests also
    // pass them whole to name the panel itself.
    static constexpr const char* kEditor = "Menu Canvas/Play State Pannel/Change Name/Panel/";
    static constexpr const char* kMissions = "Menu Canvas/Play State Pannel/Play Mission/";

    // A missing image object gives an empty string, so a changed path fails the comparison with
    // FlagOf instead of crashing the test run.
    std::string FlagShown() const {
        const GameObject* o = Find(std::string(kTop) + "Player Card/Flag Frame/Avatar Image");
        return o ? o->GetComponent<UiImage>()->icon : "";
    }
    // The icon name that the given nation should show. The index goes to the list unclamped, so
    // callers pass one inside it; for an index out of range the test names the last nation itself.
    static std::string FlagOf(int nation) {
        return FlagIconName(NationListSO::GetLocalFile()->getNationItem(nation)->flagDesign);
    }
    // The live children of a list's content, in order. Objects already marked destroyed can still
    // hang under the content after a rebuild, so they are skipped or the counts would be too high.
    // Missing content gives an empty vector, the same as an empty list.
    std::vector<GameObject*> Entries(const std::string& content) const {
        std::vector<GameObject*> out;
        if (GameObject* c = Find(content))
            for (Transform* child : c->transform().children())
                if (!child->gameObject().isDestroyed()) out.push_back(&child->gameObject());
        return out;
    }
    std::vector<GameObject*> Missions() const { return Entries(std::string(kMissions) + "List Pannel/Viewport/Content"); }
    std::vector<GameObject*> Nations() const { return Entries(std::string(kEditor) + "Nation Viewport/Content"); }
    // The tint tells the highlighted entry from the others: the tests compare it with the entry's
    // own EnableButtonColor and DisableButtonColor.
    Vec4 Background(GameObject* entry) const { return entry->GetComponent<UiImage>()->color; }
};

TEST_F(PlayMenu, OpensWithThePlayersBarsBikeAndShowroom) {
    Open();
    EXPECT_EQ(canvas().mainState, MainState::PlayState);
    EXPECT_EQ(play().playCanvasShowing, PlayCanvasShowing::selectMode);
    // 10,000 coins and 50 medals are what a new profile starts with; the sums in the tests below
    // build on these two numbers.
    EXPECT_EQ(TextAt(std::string(kTop) + "Money Pill/Money Text"), "10,000");
    EXPECT_EQ(TextAt(std::string(kTop) + "Medal Pill/Medal Text"), "50");
    EXPECT_EQ(TextAt(std::string(kTop) + "Player Card/Name Text"), saves().playerData().PlayerName);
    EXPECT_EQ(FlagShown(), FlagOf(0));
    EXPECT_TRUE(Shown("Play State Camera Group"));
    EXPECT_TRUE(Shown(std::string(kTop)));
    EXPECT_FALSE(Shown("Race Screen"));
    ASSERT_NE(play().xeSkinLoader, nullptr);
    EXPECT_NE(play().xeSkinLoader->xeSkin, nullptr);  // the chosen bike stands in the showroom
}

TEST_F(PlayMenu, TheBottomBarLightsTheLiveStatesButton) {
    Open();
    auto look = [](GameObject* button) { return button->GetComponent<MainStateButtonLook>()->selection(); };
    // The selection is compared exactly with 1 and 0, so the look gets a second to settle first.
    Run(1.f);
    EXPECT_EQ(look(canvas().PlayStateButton), 1.f);
    EXPECT_EQ(look(canvas().RacerCustomStateButton), 0.f);
    Click(canvas().RacerCustomStateButton->GetComponent<Button>());
    Run(1.f);
    EXPECT_EQ(canvas().mainState, MainState::RacerCustomState);
    EXPECT_EQ(look(canvas().PlayStateButton), 0.f);
    EXPECT_EQ(look(canvas().RacerCustomStateButton), 1.f);
    // The race leaves every button unlit (the bar is hidden meanwhile).
    Click(canvas().PlayStateButton->GetComponent<Button>());
    // The play menu opens only after a delay, so this wait has to come before its battle race
    // button can be tapped.
    Run(1.f);
    Click(play().BattleRaceButton->GetComponent<Button>());
    // Checked with no wait after the tap: the animator's state must already have been switched
    // when the race begins, not once an animation has finished.
    for (GameObject* button : {canvas().PlayStateButton, canvas().RacerCustomStateButton})
        EXPECT_EQ(button->GetComponent<Animator>()->currentState(), CanvasManager::kUnSelectAnimation);
}

// A state's screen opens a moment after its button is tapped. If the player moves on within that
// delay, the pending opening must not bring up its cameras over the next state or leave the bar
// locked. Both directions are tried, since each state has its own delayed opening.
TEST_F(PlayMenu, LeavingBeforeTheOpeningDelayEndsLeavesTheNextStateAlone) {
    struct Case {
        const char* what;
        bool endInRider;
    };
    for (Case c : {Case{"play left for the rider at once", true}, Case{"rider left for play at once", false}}) {
        SCOPED_TRACE(c.what);
        Open();
        Button* play = canvas().PlayStateButton->GetComponent<Button>();
        Button* rider = canvas().RacerCustomStateButton->GetComponent<Button>();
        if (c.endInRider) {
            Click(rider);
            // The rider screen opens fully here, so that only the play menu's opening is still
            // pending when the two quick taps follow.
            Run(1.f);
            Click(play);
            Click(rider);  // before the play menu opened
        } else {
            Click(rider);
            Click(play);  // before the rider screen opened
        }
        // Longer than the opening delay, so an opening that was not dropped would have shown
        // itself before the checks.
        Run(1.f);
        EXPECT_EQ(canvas().mainState, c.endInRider ? MainState::RacerCustomState : MainState::PlayState);
        EXPECT_EQ(Shown("Racer Custom State Camera Group"), c.endInRider);
        EXPECT_EQ(Shown("Play State Camera Group"), !c.endInRider);
        EXPECT_TRUE(canvas().isCanChangeMainState);
    }
}

TEST_F(PlayMenu, BarsFollowEveryChangeOfTheSave) {
    Open();
    // Brings the starting 10,000 to exactly 1,234,567, which needs two thousands separators. The
    // text is read with no frame run in between, so the bar has to follow the save's change at
    // once.
    saves().AddMoney(1234567 - 10000);
    EXPECT_EQ(TextAt(std::string(kTop) + "Money Pill/Money Text"), "1,234,567");
    saves().AddMedal(950);
    EXPECT_EQ(TextAt(std::string(kTop) + "Medal Pill/Medal Text"), "1,000");
    saves().SetNameAndNation("Ana", 3);
    EXPECT_EQ(TextAt(std::string(kTop) + "Player Card/Name Text"), "Ana");
    EXPECT_EQ(FlagShown(), FlagOf(3));
    // A nation index from a damaged save shows the nearest nation instead of none.
    saves().SetNameAndNation("Ana", 999);
    // 999 is past the end of the list, so the flag expected is that of the last index, Length() -
    // 1.
    EXPECT_EQ(FlagShown(), FlagOf(NationListSO::GetLocalFile()->Length() - 1));
}

TEST_F(PlayMenu, SubScreensLockTheBottomBar) {
    Open();
    struct Case {
        const char* what;
        void (PlayMainStateController::*open)();
        PlayCanvasShowing showing;
        bool locked;
    };
    // Only the name editor locks the bar; the mission list and the mode selection leave it free.
    // The openers are member pointers, so every row goes through the same steps.
    const Case cases[] = {
        {"name editor", &PlayMainStateController::SetTo_ChangeName_Canvas, PlayCanvasShowing::changeName, true},
        {"wheelie missions", &PlayMainStateController::SetTo_Wheelie_Mission, PlayCanvasShowing::playMission, false},
        {"mode selection", &PlayMainStateController::SetTo_SelectMode_Canvas, PlayCanvasShowing::selectMode, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from the mode selection, because the editor opens from nowhere else and
        // the previous row may have left another canvas showing.
        play().SetTo_SelectMode_Canvas();
        (play().*c.open)();
        EXPECT_EQ(play().playCanvasShowing, c.showing);
        EXPECT_EQ(canvas().isCanChangeMainState, !c.locked);
        // The taps below are for the locked row alone: with the bar free they would really leave
        // the play state and spoil the rows after it.
        if (!c.locked) continue;
        // The garage and rider buttons do nothing while the editor is open.
        Click(canvas().GarageStateButton->GetComponent<Button>());
        Click(canvas().RacerCustomStateButton->GetComponent<Button>());
        EXPECT_EQ(canvas().mainState, MainState::PlayState);
        EXPECT_TRUE(Shown(std::string(kEditor)));
    }
    // The editor opens only from the mode selection.
    play().SetTo_Wheelie_Mission();
    // Asked for from the mission list, the editor is refused and the list stays showing.
    play().SetTo_ChangeName_Canvas();
    EXPECT_EQ(play().playCanvasShowing, PlayCanvasShowing::playMission);
}

// Each row opens the editor, types and picks, closes it, answers the question if there is one,
// then checks the save in memory, the bar and the save read back from disk.
TEST_F(PlayMenu, NameEditorRules) {
    const std::string coinCode = GiftCodeSettingSO::GetLocalFile()->coinCode;
    const std::string medalCode = GiftCodeSettingSO::GetLocalFile()->medalCode;
    struct Case {
        const char* what;
        std::string typed;  // "" keeps the saved name
        int nation;         // -1 keeps the saved nation
        bool ok;            // OK on the question (else Cancel)
        bool asks;
        std::string name;   // "" : the saved name is unchanged
        int savedNation;    // -1: unchanged
        int64_t coins;
        int32_t medals;
    };
    // A gift code typed as the name pays out instead of renaming: the coin code takes 10,000 to
    // 1,010,000 and the medal code 50 to 1,050. Those rows also pick nation 4 yet expect the saved
    // nation, so a code discards the whole edit. A near miss, with a trailing space or other
    // letter case, is an ordinary name and pays nothing.
    const Case cases[] = {
        {"name and nation", "Ana", 3, true, true, "Ana", 3, 10000, 50},
        {"spaces around a name stay", "  Bo ", -1, true, true, "  Bo ", -1, 10000, 50},
        {"only spaces: neither name nor nation", "   ", 5, true, true, "", -1, 10000, 50},
        {"cancel keeps everything", "Cid", 2, false, true, "", -1, 10000, 50},
        {"no change: no question", "", -1, true, false, "", -1, 10000, 50},
        {"coin code", coinCode, 4, true, true, "", -1, 1010000, 50},
        {"medal code", medalCode, 4, true, true, "", -1, 10000, 1050},
        // The field takes 16 characters: room for one more after the medal code.
        {"a code is the whole text", medalCode + " ", -1, true, true, medalCode + " ", -1, 10000, 50},
        {"a code's case counts", "//PLZGIVEGOLD-OK", -1, true, true, "//PLZGIVEGOLD-OK", -1, 10000, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        // Taken before the edit, because an empty name or a nation of -1 in the table means "still
        // this value".
        const std::string savedName = saves().playerData().PlayerName;
        const int savedNation = saves().playerData().NationIndex;
        Click(play().ChangeNameButton->GetComponent<Button>());
        ASSERT_TRUE(Shown(kEditor));
        InputField* input = Find(std::string(kEditor) + "Name Input Field")->GetComponent<InputField>();
        EXPECT_EQ(input->text(), savedName);
        ASSERT_EQ(int(Nations().size()), NationListSO::GetLocalFile()->Length());
        // The editor opens with the saved nation highlighted. The colour is read from the first
        // entry, which relies on all entries sharing the same one.
        EXPECT_EQ(Background(Nations()[size_t(savedNation)]), Nations()[0]->GetComponent<NationItemUI>()->EnableButtonColor);
        if (!c.typed.empty()) input->setText(c.typed);
        if (c.nation >= 0) {
            // Dragged along the row until that flag is in view.
            GameObject* nation = Nations()[size_t(c.nation)];
            // Moves the content left by the entry's own offset, less 10: an entry at x 300 puts
            // the content at -290. Without it a nation far along the row would lie outside the
            // viewport when tapped.
            Find(std::string(kEditor) + "Nation Viewport/Content")->GetComponent<RectTransform>()->anchoredPosition.x =
                -nation->GetComponent<RectTransform>()->anchoredPosition.x + 10.f;
            Click(nation->GetComponent<Button>());
            // The entries are fetched again instead of reusing the pointer above, so the check
            // holds even if the tap rebuilds the row.
            EXPECT_EQ(Background(Nations()[size_t(c.nation)]), Nations()[0]->GetComponent<NationItemUI>()->EnableButtonColor);
        }
        // Closing is what submits the edit: the question comes up here if something changed, and
        // otherwise the editor just goes away.
        Click(std::string(kEditor) + "Close Button");
        // Either sign of the box counts as asking, so the row without a question passes only when
        // both are false.
        EXPECT_EQ(Shown(boxes().OkCancelMessengerPannel->name()) || boxes().OkCancelMessengerPannel->activeSelf(), c.asks);
        if (c.asks) {
            EXPECT_EQ(boxes().OkCancelMessengerHeaderLabel->text, "MESSENGER");
            EXPECT_EQ(boxes().OkCancelMessengerText->text, " Do you want to apply this change?");
            Click(c.ok ? boxes().OkCancelMessengerOkButton : boxes().OkCancelMessengerCancelButton);
        }
        // Reached by all three ways out: OK, Cancel, and closing with no change. Each must return
        // to the mode selection and release the bar.
        EXPECT_EQ(play().playCanvasShowing, PlayCanvasShowing::selectMode);
        EXPECT_TRUE(canvas().isCanChangeMainState);
        const std::string name = c.name.empty() ? savedName : c.name;
        EXPECT_EQ(saves().playerData().PlayerName, name);
        EXPECT_EQ(saves().playerData().NationIndex, c.savedNation < 0 ? savedNation : c.savedNation);
        EXPECT_EQ(saves().playerData().getMoney(), c.coins);
        EXPECT_EQ(saves().playerData().getMedal(), c.medals);
        EXPECT_EQ(TextAt(std::string(kTop) + "Player Card/Name Text"), name);
        // What the next start reads.
        saves().Reload_PlayerData();
        EXPECT_EQ(saves().playerData().PlayerName, name);
        EXPECT_EQ(saves().playerData().getMoney(), c.coins);
        // Each case starts from a new player.
        std::filesystem::remove_all(data_.path());
        // Removing the folder's contents removes the folder too, so it is made again. Without the
        // reset the coin code's 1,010,000 would carry into the next row, which expects 10,000.
        std::filesystem::create_directories(data_.path());
    }
}

TEST_F(PlayMenu, WheelieMissionsListTheChosenBikesTrainings) {
    Open();
    Click(play().WheelieMissionButton->GetComponent<Button>());
    // The match information is shared: the menu writes the chosen mission into it, and the same
    // handle is read again after every tap below.
    auto match = InMatchInformationSO::GetLocalFile();
    EXPECT_EQ(match->missionType, MissionType::RacePointRequest);
    EXPECT_EQ(canvas().mainState, MainState::PlayState);  // a list, not a race
    auto list = MissionListSO::getCurrentMissionLists();
    ASSERT_NE(list, nullptr);
    // The cases below tap the entry at index 2, so three missions are the least that will do.
    ASSERT_GE(list->missionItems.size(), 3u);
    std::vector<GameObject*> entries = Missions();
    ASSERT_EQ(entries.size(), list->missionItems.size());
    // Numbers on screen start at 1 while the list starts at 0. A first mission with a target of
    // 500 reads "1.", two spaces, its name, then "- 500 pts" in smaller type.
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i]->GetComponent<MissionItemUI>()->missionNameLabel->text,
                  std::to_string(i + 1) + ".  " + list->missionItems[i].getMissionName() + " <size=18>- " +
                      FormatF0(list->missionItems[i].racePointTarget()) + " pts</size>");

    struct Case {
        int tapped;  // -1: as opened
        int highlighted;
    };
    // As opened, the first entry is highlighted; then the third is tapped, then the first again,
    // which shows that the highlight moves back and does not pile up.
    for (Case c : {Case{-1, 0}, Case{2, 2}, Case{0, 0}}) {
        SCOPED_TRACE(c.tapped);
        if (c.tapped >= 0) Click(Missions()[size_t(c.tapped)]->GetComponent<Button>());
        entries = Missions();
        ASSERT_EQ(entries.size(), list->missionItems.size());  // rebuilt, not added to
        for (size_t i = 0; i < entries.size(); ++i) {
            const MissionItemUI* item = entries[i]->GetComponent<MissionItemUI>();
            EXPECT_EQ(Background(entries[i]), int(i) == c.highlighted ? item->EnableButtonColor : item->DisableButtonColor);
        }
        MissionItem& shown = list->missionItems[size_t(c.highlighted)];
        // The highlight is more than a colour: the mission it marks must also be the one held by
        // the match, or the race would start with another.
        EXPECT_EQ(match->missionItem.racePointTarget(), shown.racePointTarget());
        EXPECT_EQ(match->distanceIndex, shown.distanceIndex);
        EXPECT_EQ(TextAt(std::string(kMissions) + "Mission Content Pannel/Type Header/Type Label"), "WHEELIE TRAINING");
        // The distance is the mission's name up to and including its first "m": for a name
        // beginning "500m " the letter is at index 3, so four characters are kept.
        EXPECT_EQ(TextAt(std::string(kMissions) + "Mission Content Pannel/Content/Distance Pannel/Distance Label"),
                  shown.getMissionName().substr(0, shown.getMissionName().find('m') + 1));
        EXPECT_EQ(TextAt(std::string(kMissions) + "Mission Content Pannel/Reward Pannel/Reward Label"),
                  GameMathf::ToMoneyString(int64_t(*shown.getRewardCoin())));
        EXPECT_FALSE(Shown(std::string(kMissions) + "Mission Content Pannel/Content/Difficulty Pannel"));
        EXPECT_NE(TextAt(std::string(kMissions) + "Mission Content Pannel/Hint").find("Score <b>" + FormatF0(shown.racePointTarget()) + " wheelie points</b>"),
                  std::string::npos);
        EXPECT_TRUE(Shown(std::string(kMissions) + "Mission Content Pannel/Start Mission Button"));
    }
}

TEST_F(PlayMenu, AHighlightBeyondAShorterListKeepsTheMatchsMission) {
    Open();
    Click(play().WheelieMissionButton->GetComponent<Button>());
    auto match = InMatchInformationSO::GetLocalFile();
    // Copied out as a number before the refresh, since the match itself is what the refresh could
    // change.
    const float target = match->missionItem.racePointTarget();
    auto* missions = Find(std::string(kMissions))->GetComponent<PlayMissionCanvasController>();
    missions->viewMissionIndex = 99;  // kept from a longer list of another bike
    // With index 99 no entry matches, so nothing is highlighted and the match's mission is left
    // alone instead of being read from past the end of the list.
    missions->RefreshMissionList();
    for (GameObject* entry : Missions())
        EXPECT_EQ(Background(entry), entry->GetComponent<MissionItemUI>()->DisableButtonColor);
    EXPECT_EQ(match->missionItem.racePointTarget(), target);
}

TEST_F(PlayMenu, BattleRaceGoesStraightIntoARace) {
    Open();
    Click(play().BattleRaceButton->GetComponent<Button>());
    auto match = InMatchInformationSO::GetLocalFile();
    EXPECT_EQ(match->networkType, NetworkType::LocalRace);
    EXPECT_EQ(match->missionType, MissionType::BattleRace);
    // The mission type is held twice, on the match and on its mission item, and both have to
    // change for a battle.
    EXPECT_EQ(match->missionItem.missionType, MissionType::BattleRace);
    EXPECT_EQ(canvas().mainState, MainState::GamePlayState);
    EXPECT_TRUE(Missions().empty());  // no list for battles
    EXPECT_TRUE(Shown("Race Screen"));
    EXPECT_FALSE(Shown(std::string(kPlay)));
}

TEST_F(PlayMenu, MedalCounterExplainsMedals) {
    Open();
    Click(canvas().MedalButton->GetComponent<Button>());
    EXPECT_TRUE(boxes().SingleOkMessengerPannel->activeSelf());
    EXPECT_EQ(boxes().SingleOkMessengerHeaderLabel->text, "MEDAL");
    EXPECT_EQ(boxes().SingleOkMessengerText->text,
              "Use to <b>purchase skin</b> \n You can earn <b>random quantity medal</b> after each time an "
              "advertisement is displayed !");
}

TEST_F(PlayMenu, AnUnreadableSaveIsToldOnStart) {
    // Written before Open, which is when the save is read. The first character of the constant is
    // dropped to get a name relative to the data folder.
    data_.Write(std::string(kPlayerSaveName).substr(1), "not a save at all");
    Open();
    EXPECT_TRUE(boxes().SingleOkMessengerPannel->activeSelf());
    const std::string text = boxes().SingleOkMessengerText->text;
    // Finding the text at position 0 means "starts with"; what follows names the kept file, so it
    // is not compared.
    EXPECT_EQ(text.rfind("Your save could not be read and was kept as", 0), 0u) << text;
    EXPECT_TRUE(saves().unreadableSaves().empty());  // told once
    EXPECT_EQ(TextAt(std::string(kTop) + "Money Pill/Money Text"), "10,000");  // a new profile meanwhile
}

// The player hears once that progress is not being kept, not once per failed file.
TEST_F(PlayMenu, SavesThatCannotBeWrittenAreToldOnce) {
    // A plain file stands where the data folder should be, so nothing can be created beneath it
    // and every save fails.
    SetDataFolderOverride(data_.Write("a file, not a folder", "x"));
    Open();
    // More than one failure is needed here, or a single message would not prove that failures are
    // reported together.
    ASSERT_GT(saves().failedSaveCount(), 1);
    EXPECT_TRUE(boxes().SingleOkMessengerPannel->activeSelf());
    EXPECT_EQ(boxes().SingleOkMessengerHeaderLabel->text, MessengerManager::kSaveFailedHeader);
    const std::string text = boxes().SingleOkMessengerText->text;
    EXPECT_EQ(text.rfind("Your progress could not be saved (", 0), 0u) << text;
    // Only the first 20 characters of the error are looked for, so the message need not carry the
    // rest of it.
    EXPECT_NE(text.find(saves().lastSaveError().substr(0, 20)), std::string::npos) << text;

    Click(boxes().SingleOKMessengerOKbutton);
    EXPECT_FALSE(boxes().SingleOkMessengerPannel->activeSelf());
    // The count is noted so that the next save is shown to have failed again; otherwise a box that
    // stays closed would prove nothing.
    const int failed = saves().failedSaveCount();
    saves().AddMoney(5);  // fails again, quietly now
    Run(0.1f);
    EXPECT_GT(saves().failedSaveCount(), failed);
    EXPECT_FALSE(boxes().SingleOkMessengerPannel->activeSelf());
}

}  // namespace
}  // namespace rl::test
