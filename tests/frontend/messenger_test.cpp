// The message boxes: who runs first on OK, what a new opening replaces, and what each box
// hides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/MessengerManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace rl {
namespace {

// A message manager with its panels, labels and buttons built by hand, and a log in which the
// actions write their order. The scene is not ticked in these tests, so all they see comes from
// direct calls.
struct Boxes {
    Scene scene;
    MessengerManager* m = nullptr;
    std::vector<std::string> log;

    Boxes() {
        m = &scene.CreateGameObject("Messages").AddComponent<MessengerManager>();
        auto panel = [&](const char* name) { return &scene.CreateGameObject(name); };
        // Labels and buttons are children of their panel, so hiding the panel takes them along.
        auto text = [&](GameObject* on) { return &scene.CreateGameObject("Text", &on->transform()).AddComponent<Text>(); };
        auto button = [&](GameObject* on) { return &scene.CreateGameObject("Button", &on->transform()).AddComponent<Button>(); };
        m->SingleLabelMessengerPannel = panel("Busy");
        m->SingleLabelMessengerText = text(m->SingleLabelMessengerPannel);
        m->SingleLabelCancelButton = button(m->SingleLabelMessengerPannel);
        m->SingleOkMessengerPannel = panel("Ok");
        m->SingleOkMessengerHeaderLabel = text(m->SingleOkMessengerPannel);
        m->SingleOkMessengerText = text(m->SingleOkMessengerPannel);
        m->SingleOKMessengerOKbutton = button(m->SingleOkMessengerPannel);
        m->OkCancelMessengerPannel = panel("OkCancel");
        m->OkCancelMessengerHeaderLabel = text(m->OkCancelMessengerPannel);
        m->OkCancelMessengerText = text(m->OkCancelMessengerPannel);
        m->OkCancelMessengerOkButton = button(m->OkCancelMessengerPannel);
        m->OkCancelMessengerCancelButton = button(m->OkCancelMessengerPannel);
        m->TopLiteMessengerPannel = panel("Banner");
        m->TopLiteMessengerText = text(m->TopLiteMessengerPannel);
        // New objects start out active, so without this every box would be open at the start and
        // the checks for a shown box would prove nothing.
        m->Disable_All_UImessenger();
    }
    bool shown(GameObject* panel) const { return panel->activeSelf(); }
    // Calls the listeners directly, without asking whether the button is visible or covered.
    void Click(Button* b) { b->onClick.Invoke(); }
};

// This box runs its action first and closes afterwards, the reverse of the OK/Cancel box.
TEST(MessageBoxes, SingleOkRunsTheActionWhileShownThenCloses) {
    Boxes b;
    // The action looks at the panel at the moment it runs, so the log records the order and not
    // just the fact that it ran.
    b.m->Open_SingleOk_UImessenger(MessengerType::Error, "ERROR", "Not enough <b>coins</b>", [&] {
        b.log.push_back(b.shown(b.m->SingleOkMessengerPannel) ? "action while shown" : "action after close");
    });
    EXPECT_EQ(b.m->SingleOkMessengerHeaderLabel->text, "ERROR");
    EXPECT_EQ(b.m->SingleOkMessengerText->text, "Not enough <b>coins</b>");
    b.Click(b.m->SingleOKMessengerOKbutton);
    EXPECT_EQ(b.log, std::vector<std::string>{"action while shown"});
    EXPECT_FALSE(b.shown(b.m->SingleOkMessengerPannel));

    // The action is optional: OK without one just closes the box.
    b.m->Open_SingleOk_UImessenger(MessengerType::Popup, "H", "no action");
    b.Click(b.m->SingleOKMessengerOKbutton);
    EXPECT_FALSE(b.shown(b.m->SingleOkMessengerPannel));
}

// If the box closed after the action, the close would also hide the second question that the
// action has just opened in the same panel.
TEST(MessageBoxes, OkCancelClosesFirstSoTheActionMayOpenAnotherBox) {
    Boxes b;
    b.m->Open_OkCancel_UImessenger(MessengerType::Question, "BUY", "Sure?", [&] {
        b.log.push_back(b.shown(b.m->OkCancelMessengerPannel) ? "ok while shown" : "ok after close");
        // Opens the same box from inside its own OK click, so the button's actions are replaced
        // while the click is still being handled.
        b.m->Open_OkCancel_UImessenger(MessengerType::Question, "AGAIN", "Really?", [&] { b.log.push_back("second ok"); });
    }, [&] { b.log.push_back("cancel"); });
    b.Click(b.m->OkCancelMessengerOkButton);
    // One entry only: the action set during the click waits for the next click and is not run by
    // this one.
    EXPECT_EQ(b.log, std::vector<std::string>{"ok after close"});
    EXPECT_TRUE(b.shown(b.m->OkCancelMessengerPannel));  // the box the action opened
    EXPECT_EQ(b.m->OkCancelMessengerHeaderLabel->text, "AGAIN");
    // The second opening passed no cancel action, so the click only closes the box and "cancel"
    // stays out of the log.
    b.Click(b.m->OkCancelMessengerCancelButton);  // the first opening's cancel is gone
    EXPECT_EQ(b.log, std::vector<std::string>{"ok after close"});
    EXPECT_FALSE(b.shown(b.m->OkCancelMessengerPannel));
}

TEST(MessageBoxes, ReopeningKeepsOnlyTheNewestActionsAndTheScenesOwnListeners) {
    Boxes b;
    int clickSounds = 0;
    // Added before both openings, so it would be lost if an opening cleared all of the button's
    // listeners instead of its own action.
    b.m->SingleOKMessengerOKbutton->onClick.AddListener([&] { ++clickSounds; });  // bound in the scene
    b.m->Open_SingleOk_UImessenger(MessengerType::Popup, "A", "first", [&] { b.log.push_back("first"); });
    // The first box has not been answered. Its action is dropped, not queued, so a single click
    // logs "second" alone.
    b.m->Open_SingleOk_UImessenger(MessengerType::Popup, "B", "second", [&] { b.log.push_back("second"); });
    b.Click(b.m->SingleOKMessengerOKbutton);
    EXPECT_EQ(b.log, std::vector<std::string>{"second"});
    // Once for the one click, although the box was opened twice: reopening neither removes nor
    // doubles this listener.
    EXPECT_EQ(clickSounds, 1);
}

TEST(MessageBoxes, EachOpeningHidesTheOtherBoxesButTheBannerHidesNone) {
    Boxes b;
    bool pendingRan = false;
    // This question is replaced before anyone answers it. Being hidden counts as neither OK nor
    // Cancel, so its action must not run.
    b.m->Open_OkCancel_UImessenger(MessengerType::Question, "Q", "?", [&] { pendingRan = true; });
    b.m->Open_SingleOk_UImessenger(MessengerType::Warning, "W", "!");
    EXPECT_FALSE(b.shown(b.m->OkCancelMessengerPannel));
    EXPECT_TRUE(b.shown(b.m->SingleOkMessengerPannel));
    EXPECT_FALSE(pendingRan);

    // The banner appears above an open box, so the warning still has to be there for the player to
    // answer.
    b.m->Open_TopLite_UImessenger(MessengerType::Congratulations, "Well done");
    EXPECT_TRUE(b.shown(b.m->SingleOkMessengerPannel));
    EXPECT_TRUE(b.shown(b.m->TopLiteMessengerPannel));
    EXPECT_EQ(b.m->TopLiteMessengerText->text, "Well done");

    // The busy label takes the place of the warning like any other box, but its button only
    // reports the wish to stop.
    b.m->Open_SingleLabel_UImessenger("Connecting...", [&] { b.log.push_back("abandon"); });
    EXPECT_FALSE(b.shown(b.m->SingleOkMessengerPannel));
    EXPECT_TRUE(b.shown(b.m->SingleLabelMessengerPannel));
    b.Click(b.m->SingleLabelCancelButton);
    EXPECT_EQ(b.log, std::vector<std::string>{"abandon"});
    EXPECT_TRUE(b.shown(b.m->SingleLabelMessengerPannel));  // the busy label waits for its closer

    // The busy label is still open here, since its cancel button did not close it.
    b.m->Disable_All_UImessenger();
    for (GameObject* p : {b.m->SingleLabelMessengerPannel, b.m->SingleOkMessengerPannel, b.m->OkCancelMessengerPannel,
                          b.m->TopLiteMessengerPannel})
        EXPECT_FALSE(b.shown(p));
}

}  // namespace
}  // namespace rl
