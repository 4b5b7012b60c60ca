// The menus with a pad alone: the d-pad moves the focus frame, A presses, B goes back where
// the screen has a back arrow; the keyboard's arrows, Return and Escape do the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "platform/ui/ScrollRect.h"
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
    // The rows of a list's content, in order.
    std::vector<const GameObject*> Rows(const std::string& content) {
        std::vector<const GameObject*> rows;
        for (const Transform* t : scene_->Find(content)->transform().children())
            if (t->gameObject().activeSelf()) rows.push_back(&t->gameObject());
        return rows;
    }
    // Whether the focused object lies wholly inside the viewport (a pixel of rounding allowed).
    bool FocusedInside(const GameObject& viewport) {
        UiSystem& ui = scene_->System<UiSystem>();
        ui.UpdateLayout();
        const Vec4 view = ui.NodeOf(viewport)->frame.screenBounds();
        const Vec4 row = ui.NodeOf(*UiFocusNavigator::Instance->focused)->frame.screenBounds();
        return row.x >= view.x - 1.f && row.y >= view.y - 1.f && row.z <= view.z + 1.f && row.w <= view.w + 1.f;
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

// A list longer than its viewport, walked to its end by a player with the pad or the arrows:
// every step focuses the next row, scrolled into view, and the last row is reached; and back.
TEST_F(MenuPad, StepsAlongAListScrollItToEachNextRowAndReachTheLast) {
    struct Case {
        const char* name;
        const char* open;      // script lines to the list
        const char* toList;    // the step that brings the focus into the list
        const char* forward;   // one step on along the list
        const char* back;      // one step back
        const char* viewport;  // the list's scrolling viewport
        bool horizontal;
    };
    const Case cases[] = {
        {"wheelie trainings, pad", "tap \"WHEELIE TRAINING\"\nwait 1\n", "pad press dpdown", "pad press dpdown",
         "pad press dpup", "Menu Canvas/Play State Pannel/Play Mission/List Pannel/Viewport", false},
        {"item shop, arrow keys", "tap \"GARAGE\"\nwait-state GarageState\nwait 1\ntap \"ITEMS\"\nwait 1\n",
         "key RightArrow", "key DownArrow", "key UpArrow",
         "Menu Canvas/Garage State Pannel/Item Equipment/Shop Pannel/List", false},
        {"nations, pad sideways", "tap \"NAME & NATION\"\nwait 1\n", "pad press dpdown", "pad press dpright",
         "pad press dpleft", "Menu Canvas/Play State Pannel/Change Name/Panel/Nation Viewport", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        Play(std::string("wait 1\n") + c.open);
        const GameObject* viewport = scene_->Find(c.viewport);
        ASSERT_NE(viewport, nullptr);
        const std::vector<const GameObject*> rows = Rows(std::string(c.viewport) + "/Content");
        ASSERT_GE(rows.size(), 6u);
        const auto rowOf = [&]() -> int {
            const GameObject* f = UiFocusNavigator::Instance ? UiFocusNavigator::Instance->focused : nullptr;
            for (size_t i = 0; i < rows.size(); ++i)
                if (f && (f == rows[i] || f->transform().IsChildOf(rows[i]->transform()))) return int(i);
            return -1;
        };
        // Into the list from wherever the focus starts.
        for (int i = 0; i < 8 && rowOf() < 0; ++i) Play(std::string(c.toList) + "\nwait 0.1\n");
        ASSERT_GE(rowOf(), 0) << Focused();
        for (int i = 0; i < 40 && rowOf() > 0; ++i) Play(std::string(c.back) + "\nwait 0.1\n");
        ASSERT_EQ(rowOf(), 0) << Focused();
        // The list is longer than it shows: its last row starts out of view.
        const ScrollRect* list = viewport->GetComponent<ScrollRect>();
        const int axis = c.horizontal ? 0 : 1;
        ASSERT_GT(list->contentSize()[axis], list->viewportSize()[axis] + 10.f);
        // The end of the list is 0 vertically (its bottom), 1 sideways (its right).
        const auto atEnd = [&] { return c.horizontal ? list->horizontalNormalizedPosition() : 1.f - list->verticalNormalizedPosition(); };
        for (int want = 1; want < int(rows.size()); ++want) {
            Play(std::string(c.forward) + "\nwait 0.1\n");
            ASSERT_EQ(rowOf(), want) << Focused();
            EXPECT_TRUE(FocusedInside(*viewport)) << "row " << want;
        }
        EXPECT_GT(atEnd(), 0.99f);
        // And back: the first row comes back into view.
        for (int want = int(rows.size()) - 2; want >= 0; --want) Play(std::string(c.back) + "\nwait 0.1\n");
        EXPECT_EQ(rowOf(), 0) << Focused();
        EXPECT_TRUE(FocusedInside(*viewport));
        EXPECT_LT(atEnd(), 0.01f);
        scene_.reset();
        Resources::Clear();
    }
}

}  // namespace
}  // namespace rl
