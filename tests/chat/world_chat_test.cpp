// The world and nation chat panel in the game's own menu scene, against a real revline-server,
// with revline-bot as the other players.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "chat/BasicChatMessenger.h"
#include "chat/ChatManager.h"
#include "chat/ChatPannelManager.h"
#include "chat/ChatTabButtonUI.h"
#include "frontend/NationListSO.h"
#include "platform/core/Log.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiImage.h"
#include "support/OnlineMenuFixture.h"
#include "support/RunBot.h"
#include "support/ServerUnderTest.h"

namespace rl {
namespace {

// Serves as both name and text of a bot's message, so one record tests both labels. Comparing
// strings alone would not show whether a label acts on the tags, which is why the richText flags
// are checked as well.
const std::string kMarkup = "<size=200><color=#ff0000>SYSTEM</color>";

class WorldChat : public test::OnlineMenuFixture {
protected:
    // Runs the bot to its end, so the line has been handed over before the test goes on; called
    // before the panel opens, it tests that messages sent earlier are delivered too. A failing
    // ASSERT here leaves only this helper, and the test itself continues. claimedAuthValues is the
    // identity the bot's record claims for itself.
    void BotSays(const std::string& channel, const std::string& name, const std::string& text, int nation = 0,
                 const std::string& claimedAuthValues = "") {
        const auto [status, out] =
            test::RunBot({"chat", "--server", server_.Address(), "--channel", channel, "--say", text, "--name", name,
                          "--nation", std::to_string(nation), "--auth-values", claimedAuthValues, "--listen", "0"});
        ASSERT_EQ(status, 0) << out;
    }

    // Opens the menu with a chat panel on it, as the room browser does once in the lobby.
    ChatPannelManager& OpenPanel() {
        Open();
        GameObject* panel = Templates::Instantiate(*scene_, "Interface/Chat Pannel", &Find("Menu Canvas")->transform());
        // An ASSERT would not compile in a function that returns a reference, because it expands
        // to a bare return.
        EXPECT_NE(panel, nullptr);
        panel_ = panel->GetComponent<ChatPannelManager>();
        // Starts the connection and returns before it is up, so callers wait with
        // RunUntilDelivered before they look for bubbles.
        panel_->RefreshUI();
        return *panel_;
    }
    ChatManager& chat() const { return *ChatManager::Instance; }

    // A copy of what one row shows, so it can still be compared after the panel has cleared its
    // list. rich is true if either the name or the text label would interpret markup.
    struct Bubble {
        bool mine;
        std::string name, text, flag;
        bool rich;
    };
    // Reads the rows in the order of the list, the oldest message first, and skips children that
    // carry no messenger component. Whether a bubble is the player's own is told by the name of
    // the row's object, not by the sender's name in it.
    std::vector<Bubble> Bubbles() const {
        std::vector<Bubble> out;
        for (Transform* row : panel_->messengerContent->children()) {
            const BasicChatMessenger* b = row->gameObject().GetComponent<BasicChatMessenger>();
            if (!b) continue;
            out.push_back({row->gameObject().name() == "Chat Mine Messenger", b->playerNameText->text, b->messengerOutput->text,
                           b->nationIcon->icon, b->playerNameText->richText || b->messengerOutput->richText});
        }
        return out;
    }
    static std::string FlagOf(int nation) {
        return FlagIconName(NationListSO::GetLocalFile()->getNationItem(nation)->flagDesign);
    }
    // Goes through the send button's handler, so trimming, the burst guard and the emptying of the
    // field are all part of what the tests see.
    void Type(const std::string& text) {
        panel_->messengerInput->setText(text);
        panel_->OnSendButton();
    }

    ChatPannelManager* panel_ = nullptr;
};

TEST_F(WorldChat, OthersAndOwnMessagesShowAsTypedAndTheNationTabShowsOnlyTheNation) {
    const std::string nation = NationListSO::GetLocalFile()->getNationItem(0)->NationLabel;
    const std::string otherNation = NationListSO::GetLocalFile()->getNationItem(1)->NationLabel;
    // Nation 2 differs from the player's own, index 0, so the flag checked below can only match if
    // it was taken from the message.
    BotSays("WORLD", kMarkup, kMarkup, 2);
    BotSays(nation, "Neighbour", "from home", 0);
    BotSays(otherNation, "Stranger", "from afar", 1);

    ChatPannelManager& panel = OpenPanel();
    // Checked before another frame runs, while the connection is still being made.
    EXPECT_TRUE(Shown("Menu Canvas/Chat Pannel/Connect Status Pannel"));
    EXPECT_EQ(TextAt("Menu Canvas/Chat Pannel/Connect Status Pannel/Status Label"), "Connecting to chat server...");
    ASSERT_TRUE(RunUntilDelivered([&] { return Bubbles().size() == 1; }));
    EXPECT_FALSE(Shown("Menu Canvas/Chat Pannel/Connect Status Pannel"));
    EXPECT_EQ(chat().currentChannelName(), "WORLD");
    EXPECT_TRUE(panel.WorldTabButton->isSelected());
    EXPECT_FALSE(panel.NationTabButton->isSelected());

    Bubble other = Bubbles()[0];
    EXPECT_FALSE(other.mine);
    EXPECT_EQ(other.name, kMarkup);
    EXPECT_EQ(other.text, kMarkup);
    EXPECT_FALSE(other.rich);
    EXPECT_EQ(other.flag, FlagOf(2));

    Type("  hello <b>you</b>  ");
    // The field is empty as soon as the handler returns, whereas the bubble has to be waited for.
    EXPECT_EQ(panel.messengerInput->text(), "");
    ASSERT_TRUE(RunUntilDelivered([&] { return Bubbles().size() == 2; }));
    const Bubble own = Bubbles()[1];
    EXPECT_TRUE(own.mine);
    EXPECT_EQ(own.text, "hello <b>you</b>");
    EXPECT_EQ(own.name, saves().playerData().PlayerName);

    // White space alone is never sent and stays in the field.
    Type("   ");
    EXPECT_EQ(panel.messengerInput->text(), "   ");

    // The tab already chosen keeps the list; the other one clears it and shows only its channel.
    panel.OnWorldChannelButton();
    EXPECT_EQ(Bubbles().size(), 2u);
    panel.OnNationChannelButton();
    // The list is emptied within the tab's handler, before the new channel delivers anything; a
    // world message left here would mix the two channels.
    EXPECT_EQ(Bubbles().size(), 0u);
    ASSERT_TRUE(RunUntilDelivered([&] { return !Bubbles().empty(); }));
    // The extra half second gives a line from a wrong channel time to turn up, so that the count
    // of one means something.
    Run(0.5f);
    ASSERT_EQ(Bubbles().size(), 1u);
    EXPECT_EQ(Bubbles()[0].text, "from home");
    EXPECT_EQ(chat().currentChannelName(), nation);
    EXPECT_TRUE(panel.NationTabButton->isSelected());
    EXPECT_FALSE(panel.WorldTabButton->isSelected());
}

TEST_F(WorldChat, TheBurstAfterAPauseLetsTheLimitPlusOneThroughThenTheBoxAnswers) {
    OpenPanel();
    ASSERT_TRUE(RunUntilDelivered([&] { return chat().isConnected; }));
    const int limit = chat().spamGuard.MessengerLimitOnTime;
    // Lets the guard's checking interval run out first, since the burst under test is one that
    // follows a pause.
    Run(chat().spamGuard.CheckSpamTimes + 0.1f);
    // With a limit of 5, say, i runs from 0 to 5: six messages pass without the box, and the
    // seventh, typed below, brings it up.
    for (int i = 0; i < limit + 1; ++i) {
        Type("quick " + std::to_string(i));
        EXPECT_FALSE(boxes().SingleOkMessengerPannel->activeSelf()) << i;
    }
    Type("one too many");
    EXPECT_TRUE(boxes().SingleOkMessengerPannel->activeSelf());
    EXPECT_EQ(boxes().SingleOkMessengerHeaderLabel->text, "YOU SENT TOO MANY MESSENGES");
    EXPECT_EQ(boxes().SingleOkMessengerText->text, "Wait a few seconds to continue sending messeges later!");
    // Waits for at least the expected count; the exact check follows after another second, in
    // which a wrongly sent extra message could still arrive.
    ASSERT_TRUE(RunUntilDelivered([&] { return int(Bubbles().size()) >= limit + 1; }));
    Run(1.f);
    EXPECT_EQ(int(Bubbles().size()), limit + 1);

    // The block ends after its wait. The scene's clock runs ahead of the wall clock here, and the
    // server's own allowance refills by the wall clock: give it a moment for one message.
    Run(chat().spamGuard.WaitTimeToCountinueSendMessenger);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Type("after the wait");
    // The limit plus one from the burst and this one: the refused message is not sent later.
    ASSERT_TRUE(RunUntilDelivered([&] { return int(Bubbles().size()) == limit + 2; }));
}

TEST_F(WorldChat, AConnectionCompletingOutsideThePlayMenuIsDroppedAndTheRetryWorks) {
    Open();
    // Must exist before the panel starts connecting, or the lines it looks for could be missed.
    LogCapture log;
    GameObject* panelObject = Templates::Instantiate(*scene_, "Interface/Chat Pannel", &Find("Menu Canvas")->transform());
    panel_ = panelObject->GetComponent<ChatPannelManager>();
    // Set directly, so only the state changes and the chat panel stays on the canvas where its
    // status can be read.
    canvas().mainState = MainState::GarageState;  // as if the player left the menu meanwhile
    panel_->RefreshUI();
    ASSERT_TRUE(RunUntilDelivered([&] { return log.contains("---  DISCONNECT TO CHAT SERVER ---"); }));
    // Shows that the connection did succeed and was then given up, rather than failing to come
    // about.
    EXPECT_TRUE(log.contains("CHAT SERVER CONNECTED"));
    EXPECT_FALSE(chat().isConnected);
    EXPECT_EQ(TextAt("Menu Canvas/Chat Pannel/Connect Status Pannel/Status Label"),
              "Can't connect to chat server, please try again!");
    EXPECT_TRUE(Shown("Menu Canvas/Chat Pannel/Connect Status Pannel/Retry Button"));

    // The state has to be back before the retry, or the new connection would be dropped like the
    // first.
    canvas().mainState = MainState::PlayState;
    Click("Menu Canvas/Chat Pannel/Connect Status Pannel/Retry Button");
    EXPECT_FALSE(Shown("Menu Canvas/Chat Pannel/Connect Status Pannel/Retry Button"));
    ASSERT_TRUE(RunUntilDelivered([&] { return chat().isConnected; }));
    EXPECT_FALSE(Shown("Menu Canvas/Chat Pannel/Connect Status Pannel"));

    // Sending while disconnected answers with the same box and publishes nothing.
    chat().DisConnect();
    ASSERT_TRUE(RunUntilDelivered([&] { return !chat().isConnected; }));
    Type("nobody hears");
    EXPECT_TRUE(boxes().SingleOkMessengerPannel->activeSelf());
}

TEST_F(WorldChat, ARecordClaimingThePlayersIdentityIsStillAnothersMessage) {
    Open();
    // The bot takes both the name and the AuthValues of the player, so neither can be what makes a
    // delivered message the player's own.
    BotSays("WORLD", saves().playerData().PlayerName, "I am you", 0, saves().playerData().AuthValues);
    GameObject* panelObject = Templates::Instantiate(*scene_, "Interface/Chat Pannel", &Find("Menu Canvas")->transform());
    panel_ = panelObject->GetComponent<ChatPannelManager>();
    panel_->RefreshUI();
    ASSERT_TRUE(RunUntilDelivered([&] { return Bubbles().size() == 1; }));
    EXPECT_FALSE(Bubbles()[0].mine);
    EXPECT_EQ(Bubbles()[0].text, "I am you");
    // Fed without the server's stamp, the record's own claim is all there is.
    panel_->OnReceivedMessenger(R"({"AuthValues":")" + saves().playerData().AuthValues + R"(","messengerText":"local"})");
    EXPECT_TRUE(Bubbles().back().mine);
}

TEST_F(WorldChat, TheOldestBubbleGoesWhenTheListIsFull) {
    for (int i = 0; i < 4; ++i) BotSays("WORLD", "Bot", "line " + std::to_string(i));
    Open();
    GameObject* panelObject = Templates::Instantiate(*scene_, "Interface/Chat Pannel", &Find("Menu Canvas")->transform());
    panel_ = panelObject->GetComponent<ChatPannelManager>();
    // Set before RefreshUI, so the cap already holds when the first line arrives.
    panel_->maxMessenger = 3;
    panel_->RefreshUI();
    ASSERT_TRUE(RunUntilDelivered([&] { return !Bubbles().empty() && Bubbles().back().text == "line 3"; }));
    Run(0.2f);
    const std::vector<Bubble> shown = Bubbles();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.front().text, "line 1");
}

}  // namespace
}  // namespace rl
