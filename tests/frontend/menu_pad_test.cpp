// The menus with a pad alone: the d-pad moves the focus frame, A presses, B goes back where
// the screen has a back arrow; the keyboard's arrows, Return and Escape do the same.
#include <gtest/gtest.h>

#include <string>

#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "platform/ui/UiFocusNavigator.h"
#include "support/MenuFixture.h"
#include "support/PadRide.h"

namespace rl {
namespace {


class MenuPad : public test::MenuFixture {
protected:
    void Play(const std::string& text) {
        std::string error;
        auto script = ParseUiScript(text, "pad.txt", error);
        ASSERT_TRUE(script) << error;
        UiScriptPlayer player(*scene_, std::move(*script), false);
        ASSERT_EQ(player.RunHeadless(kMenuFrame), 0) << player.message();
    }
    static std::string Focused() {
        const UiFocusNavigator* focus = UiFocusNavigator::Instance;
        return focus && focus->focused ? focus->focused->name() : "(none)";
    }
    // One press of the d-pad, and where the focus went.
    void Step(const char* step, const std::string& expected) {
        Play(std::string("pad press ") + step + "\nwait 0.1\n");
        EXPECT_EQ(Focused(), expected) << "after " << step;
    }
};

TEST_F(MenuPad, PadButtonsAloneOpenScreensGoBackAndChangeTheMainState) {
    Open();
    // The first press shows where the focus is: the top left control.
    Play("wait 1\npad press dpdown\nwait 0.1\n");
    EXPECT_EQ(Focused(), "Online Battle Button");
    Step("dpright", "Battle Race Button");
    Step("dpdown", "Wheelie Training Button");
    Play("pad press a\nwait 1\nexpect-text \"START\"\n");
    EXPECT_TRUE(Shown(std::string(kPlay) + "Play Mission"));
    Play("pad press b\nwait 1\n");
    EXPECT_TRUE(Shown(std::string(kPlay) + "Select Mode"));
    // The list's controls went with it: the focus is back at the top left.
    EXPECT_EQ(Focused(), "Online Battle Button");

    // SETTINGS opens and B closes it.
    Step("dpright", "Battle Race Button");
    Step("dpdown", "Wheelie Training Button");
    Step("dpdown", "Change Name Button");
    Step("dpdown", "Graphic Setting Button");
    Step("dpleft", "Settings Button");
    Play("pad press a\nwait 0.5\nexpect-text \"RACE KEYS\"\n");
    EXPECT_TRUE(Shown(std::string(kPlay) + "Settings Pannel"));
    Play("pad press b\nwait 0.5\n");
    EXPECT_FALSE(Shown(std::string(kPlay) + "Settings Pannel"));

    // The bottom bar: GARAGE.
    Step("dpdown", "Garage State Button");
    Play("pad press a\nwait-state GarageState\n");
}

TEST_F(MenuPad, ABattleRaceFromTheMenuToTheFinishOnThePadAlone) {
    Open();
    // BATTLE RACE, then FIGHT, with A; the race on the pad to its result (at a random distance).
    Play(std::string("wait 1\npad press dpdown\npad press dpright\nwait 0.1\npad press a\nwait-state GamePlayState\n"
                     "expect-text \"FIGHT\"\nwait 0.5\npad press a\n") +
         test::kPadRide + "expect-text \"TOP SPEED\"\n");
    EXPECT_EQ(canvas().mainState, MainState::GamePlayState);
}

TEST_F(MenuPad, TheKeyboardWorksTheMenusToo) {
    Open();
    Play("wait 1\nkey DownArrow\nkey RightArrow\nkey DownArrow\nwait 0.1\n");
    ASSERT_EQ(Focused(), "Wheelie Training Button");
    Play("key Return\nwait 1\nexpect-text \"START\"\nkey Escape\nwait 1\n");
    EXPECT_TRUE(Shown(std::string(kPlay) + "Select Mode"));
}

}  // namespace
}  // namespace rl
