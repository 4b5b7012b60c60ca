// The in-room screen's master actions as players use them, against a real revline-server: the
// distance panel and the Kick button. The other player is a second game (a windowed revline
// run by a UI script, which fails unless it sees what it expects), a plain room client, or
// revline-bot play.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "chat/RoomChatPannel.h"
#include "economy/InMatchInformationSO.h"
#include "economy/NetworkPackageData.h"
#include "online/ChangeDistancePannelManager.h"
#include "online/InRoomMainStateController.h"
#include "online/OnlineRoomCanvasController.h"
#include "online/RoomItem.h"
#include "online/RoomItemButtonUI.h"
#include "online/RoomServiceConnector.h"
#include "platform/net/IdentityToken.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomServicePump.h"
#include "platform/net/RoomServiceSettingsSO.h"
#include "platform/ui/RichText.h"
#include "race/GamePlayCanvasManager.h"
#include "support/ChildProcess.h"
#include "support/OnlineMenuFixture.h"

namespace rl {
namespace {

using Key = InRoomMainStateController;
constexpr const char* kRoom = "Menu Canvas/In Room State Pannel/Content Panel/";

class InRoomActions : public test::OnlineMenuFixture {
protected:
    void TearDown() override {
        other_.reset();
        OnlineMenuFixture::TearDown();
    }

    // Frames of the game (and of the plain client, when there is one) until `done`, for at most
    // `wallSeconds` of wall clock: replies over the socket come when they come.
    template <class Done>
    bool Until(Done done, double wallSeconds = 20.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            if (other_) other_->Service();
            if (scene_) scene_->Tick(kMenuFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Keeps everything running for a while (to see that nothing happens).
    void Idle(double wallSeconds) { Until([] { return false; }, wallSeconds); }

    // The game creates a friend room through its screens and waits in it; the room's id.
    std::string HostFriendRoom() {
        Open();
        Click(std::string(kPlay) + "Select Mode/Friend Room Button");
        EXPECT_TRUE(Until([&] { return room().IsConnected() && !boxes().SingleLabelMessengerPannel->activeInHierarchy(); }));
        Click(std::string(kPlay) + "Friend Room/Panel/Create Room Button");
        EXPECT_TRUE(Until([&] { return canvas().mainState == MainState::InRoomState && Shown(std::string(kRoom) + "Master Card/Information Pannel"); }));
        return RoomServiceConnector::Instance ? RoomServiceConnector::Instance->RoomID : std::string();
    }
    bool OpponentShown() { return Shown(std::string(kRoom) + "Oc Card/Information Pannel"); }

    // The master picks a distance on its panel as a player does: the row's change button, then
    // the list's entry.
    void PickDistance(int index) {
        Click(std::string(kRoom) + "Setup Pannel/Distance Row/Change Button");
        ASSERT_TRUE(inRoom().ChangeDistancePanel->activeInHierarchy());
        auto* panel = inRoom().ChangeDistancePanel->GetComponent<ChangeDistancePannelManager>();
        ASSERT_NE(panel, nullptr);
        ASSERT_GT(panel->distanceListContent->childCount(), size_t(index));
        GameObject& entry = panel->distanceListContent->children()[size_t(index)]->gameObject();
        Click(entry.GetComponent<Button>());
        EXPECT_FALSE(inRoom().ChangeDistancePanel->activeInHierarchy());
    }

    // A second game in a window, run by a UI script, pointed at the same server.
    std::unique_ptr<test::ChildProcess> StartSecondGame(const std::string& script) {
        const std::string file = files_.Write("other.txt", script).string();
        return std::make_unique<test::ChildProcess>(
            REVLINE_BINARY,
            std::vector<std::string>{"--width", "1280", "--height", "720", "--no-msaa", "--no-shadows", "--data-dir",
                                     (files_.path() / "other-data").string(), "--server", server_.Address(), "--ui-script", file},
            files_.path() / "other.out", true);
    }

    RoomClient& room() { return scene_->System<RoomServicePump>().client(); }
    InRoomMainStateController& inRoom() { return *InRoomMainStateController::Instance; }
    static std::shared_ptr<InMatchInformationSO> match() { return InMatchInformationSO::GetLocalFile(); }
    template <class T>
    static const T* Reported(const RoomClient& client, const char* key) {
        const PropertyValue* v = client.RoomProperty(key);
        return v ? std::get_if<T>(v) : nullptr;
    }

    test::TempFolder files_;
    std::unique_ptr<RoomClient> other_;
};

// Needs a display for the second game's window (the Xvfb pass gives one).
class RenderInRoomActions : public InRoomActions {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            if (std::getenv("REVLINE_REQUIRE_DISPLAY")) FAIL() << "no display";
            GTEST_SKIP() << "no display";
        }
        InRoomActions::SetUp();
    }
};

TEST_F(RenderInRoomActions, TheMastersDistanceReachesTheOpponentAndKickAsksFirstThenSendsItAway) {
    const std::string id = HostFriendRoom();
    ASSERT_EQ(id.size(), 6u);
    // The opponent joins by the id, reads the master's distance, then is told it was sent away
    // and goes back to the play menu with the box's OK.
    auto opponent = StartSecondGame(
        "wait-state PlayState 30\n"
        "tap \"FRIEND ROOM\"\n"
        "wait 1\n"
        "tap-path Menu Canvas/Play State Pannel/Friend Room/Panel/Room Id Input Field\n"
        "type \"" + id + "\"\n"
        "tap \"JOIN ROOM\"\n"
        "wait-state InRoomState 20\n"
        "expect-text \"804.7m\"\n"
        "expect-text \"Master has leave this room!\"\n"
        "expect-text \"MESSENGER:\"\n"
        "tap \"OK\"\n"
        "wait-state PlayState 10\n");
    ASSERT_TRUE(Until([&] { return OpponentShown() || !opponent->Running(); }, 60.0)) << opponent->Output();
    ASSERT_TRUE(OpponentShown()) << opponent->Output();
    EXPECT_EQ(TextAt(std::string(kRoom) + "Setup Pannel/Distance Row/Value"), "402.3m");

    PickDistance(2);
    ASSERT_TRUE(Until([&] { const int32_t* d = Reported<int32_t>(room(), Key::kDistanceIndexKey); return d && *d == 2; }));
    EXPECT_EQ(TextAt(std::string(kRoom) + "Setup Pannel/Distance Row/Value"), "804.7m");

    // Kick, then Cancel: the box goes and the opponent stays.
    Click(std::string(kRoom) + "Master Card/Kick Button");
    ASSERT_TRUE(boxes().OkCancelMessengerPannel->activeInHierarchy());
    EXPECT_EQ(boxes().OkCancelMessengerHeaderLabel->text, "KICK PLAYER");
    EXPECT_EQ(boxes().OkCancelMessengerText->text, "Are you sure to leave out this player?");
    Click(boxes().OkCancelMessengerCancelButton);
    EXPECT_FALSE(boxes().OkCancelMessengerPannel->activeInHierarchy());
    Idle(1.0);
    EXPECT_EQ(room().players().size(), 2u);
    EXPECT_TRUE(OpponentShown());
    EXPECT_TRUE(opponent->Running()) << opponent->Output();

    // Kick, then OK: the opponent leaves and the master's room waits for the next one.
    Click(std::string(kRoom) + "Master Card/Kick Button");
    ASSERT_TRUE(boxes().OkCancelMessengerPannel->activeInHierarchy());
    Click(boxes().OkCancelMessengerOkButton);
    ASSERT_TRUE(Until([&] { return room().players().size() == 1 && !OpponentShown(); })) << opponent->Output();
    ASSERT_TRUE(Until([&] { const std::string* oc = Reported<std::string>(room(), Key::kOcPackageKey); return oc && oc->empty(); }));
    EXPECT_EQ(canvas().mainState, MainState::InRoomState);
    EXPECT_FALSE(Shown(std::string(kRoom) + "Master Card/Kick Button")) << "nobody left to send away";

    // The second game saw every expected text and reached its play menu.
    ASSERT_TRUE(Until([&] { return !opponent->Running(); }, 30.0));
    EXPECT_EQ(opponent->Wait(0), 0) << opponent->Output();
}

// The opponent's screen follows the master's distance; its own taps on the distance row change
// nothing, for it or for the room.
TEST_F(InRoomActions, TheOpponentSeesTheMastersDistanceAndCannotChangeIt) {
    other_ = std::make_unique<RoomClient>();
    ASSERT_TRUE(other_->ConnectTo(*ParseServerAddress(server_.Address()), *RoomServiceSettingsSO::GetLocalFile(), "master-player",
                                  IdentityToken::Generate()));
    ASSERT_TRUE(Until([&] { return other_->IsConnected(); }));
    RoomItem item;
    item.Na = "Master";
    ASSERT_TRUE(other_->CreateRoom(item.ToJson(), RoomOptions{2, true}));
    ASSERT_TRUE(Until([&] { return other_->InRoom(); }));
    NetworkPackageData master;
    master.playerName = "Master";
    ASSERT_TRUE(other_->SetCustomProperties({{Key::kMasterPackageKey, master.ToJson()}, {Key::kDistanceIndexKey, int32_t(1)},
                                             {Key::kInRoomReadyKey, false}, {Key::kBetsKey, int32_t(0)}}));

    Open();
    Click(std::string(kPlay) + "Select Mode/Online Battle Button");
    OnlineRoomCanvasController& browser = *OnlineRoomCanvasController::Instance;
    ASSERT_TRUE(Until([&] { return browser.RoomListContent->transform().childCount() == 1; }));
    Click(browser.RoomListContent->transform().children()[0]->gameObject().GetComponent<RoomItemButtonUI>()->JoinRoomButton);
    ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::InRoomState && Shown(std::string(kRoom) + "Master Card/Information Pannel"); }));
    EXPECT_EQ(TextAt(std::string(kRoom) + "Setup Pannel/Distance Row/Value"), "402.3m");
    EXPECT_FALSE(Shown(std::string(kRoom) + "Master Card/Kick Button"));

    // Each distance the master picks shows on the opponent's row, as the default decimal form.
    for (const auto& [index, label] : {std::pair{3, "1000m"}, std::pair{0, "201.2m"}, std::pair{2, "804.7m"}}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(other_->SetCustomProperties({{Key::kDistanceIndexKey, int32_t(index)}, {Key::kInRoomReadyKey, false}}));
        EXPECT_TRUE(Until([&] { return TextAt(std::string(kRoom) + "Setup Pannel/Distance Row/Value") == label; }))
            << TextAt(std::string(kRoom) + "Setup Pannel/Distance Row/Value");
    }

    // The opponent is not offered the change buttons, and a pick made anyway is not written.
    EXPECT_FALSE(Shown(std::string(kRoom) + "Setup Pannel/Distance Row/Change Button"));
    EXPECT_FALSE(Shown(std::string(kRoom) + "Setup Pannel/Bet Row/Change Button"));
    inRoom().OnChangeDistanceButton();
    EXPECT_FALSE(inRoom().ChangeDistancePanel->activeInHierarchy());
    inRoom().OnChangeDistance(0);
    Idle(1.0);
    const int32_t* distance = Reported<int32_t>(*other_, Key::kDistanceIndexKey);
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(*distance, 2);
    EXPECT_EQ(TextAt(std::string(kRoom) + "Setup Pannel/Distance Row/Value"), "804.7m");
}

// The player who waited in the quick-match queue hosts the room it opens, but the distance and
// stake are the server's: the master is not offered change buttons that would do nothing.
TEST_F(InRoomActions, AQuickMatchMasterIsNotOfferedTheChangeButtons) {
    Open();
    Click(std::string(kPlay) + "Select Mode/Online Battle Button");
    OnlineRoomCanvasController& browser = *OnlineRoomCanvasController::Instance;
    ASSERT_TRUE(Until([&] { return room().IsConnected() && !boxes().SingleLabelMessengerPannel->activeInHierarchy(); }));
    Click(browser.QuickRaceButton->GetComponent<Button>());
    ASSERT_TRUE(Until([&] { return room().InQuickMatch(); }));

    other_ = std::make_unique<RoomClient>();
    ASSERT_TRUE(other_->ConnectTo(*ParseServerAddress(server_.Address()), *RoomServiceSettingsSO::GetLocalFile(), "second-in-queue",
                                  IdentityToken::Generate()));
    ASSERT_TRUE(Until([&] { return other_->IsConnected(); }));
    ASSERT_TRUE(other_->QueueQuickMatch(4000, "Second", 0));
    ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::InRoomState && other_->InRoom(); }, 30.0));
    ASSERT_TRUE(room().IsMasterClient());
    EXPECT_TRUE(room().InQuickMatchRoom());
    Idle(0.5);
    EXPECT_FALSE(Shown(std::string(kRoom) + "Setup Pannel/Distance Row/Change Button"));
    EXPECT_FALSE(Shown(std::string(kRoom) + "Setup Pannel/Bet Row/Change Button"));
    EXPECT_TRUE(other_->InQuickMatchRoom());
}

// The exit button in a running online race asks first; Cancel races on, OK leaves for the play
// menu with the stake paid and no "lost connection" box (the player chose to go).
TEST_F(InRoomActions, LeavingARunningRaceAsksFirstAndGoesHomeQuietly) {
    const std::string id = HostFriendRoom();
    ASSERT_EQ(id.size(), 6u);
    other_ = std::make_unique<RoomClient>();
    ASSERT_TRUE(other_->ConnectTo(*ParseServerAddress(server_.Address()), *RoomServiceSettingsSO::GetLocalFile(), "opponent",
                                  IdentityToken::Generate()));
    ASSERT_TRUE(Until([&] { return other_->IsConnected(); }));
    ASSERT_TRUE(other_->JoinRoom(id));
    ASSERT_TRUE(Until([&] { return other_->InRoom(); }));
    NetworkPackageData snapshot;
    snapshot.playerName = "Opponent";
    ASSERT_TRUE(other_->SetCustomProperties({{Key::kOcPackageKey, snapshot.ToJson()}, {Key::kInGameReadyKey, false}}));
    ASSERT_TRUE(Until([&] { return OpponentShown(); }));
    inRoom().OnChangeBet(300);
    ASSERT_TRUE(Until([&] { const int32_t* b = Reported<int32_t>(*other_, Key::kBetsKey); return b && *b == 300; }));
    ASSERT_TRUE(other_->SetCustomProperties({{Key::kInRoomReadyKey, true}}));
    ASSERT_TRUE(Until([&] { return Shown(std::string(kRoom) + "Actions/Start Race Button"); }));
    const int64_t coins = saves().playerData().getMoney();
    Click(std::string(kRoom) + "Actions/Start Race Button");
    ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::GamePlayState && GamePlayCanvasManager::Instance->isPlaying; }));
    EXPECT_EQ(saves().playerData().getMoney(), coins - 300);

    GamePlayCanvasManager& race = *GamePlayCanvasManager::Instance;
    ASSERT_TRUE(race.ExitButton && race.ExitButton->activeInHierarchy());
    Click(race.ExitButton->GetComponent<Button>());
    ASSERT_TRUE(boxes().OkCancelMessengerPannel->activeInHierarchy());
    EXPECT_EQ(boxes().OkCancelMessengerHeaderLabel->text, "EXIT GAME:");
    EXPECT_EQ(boxes().OkCancelMessengerText->text, "Are you sure want to exit this game?");
    Click(boxes().OkCancelMessengerCancelButton);
    Idle(0.5);
    EXPECT_EQ(canvas().mainState, MainState::GamePlayState);
    EXPECT_TRUE(room().InRoom());

    Click(race.ExitButton->GetComponent<Button>());
    Click(boxes().OkCancelMessengerOkButton);
    ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::PlayState && Shown(std::string(kPlay) + "Select Mode"); }));
    EXPECT_FALSE(boxes().SingleOkMessengerPannel->activeInHierarchy()) << boxes().SingleOkMessengerText->text;
    EXPECT_TRUE(canvas().isCanChangeMainState);
    EXPECT_EQ(saves().playerData().getMoney(), coins - 300);
    // And the one left behind is told, not left waiting for the server's timeout.
    EXPECT_TRUE(Until([&] { return other_->players().size() == 1; }));
}

// revline-bot play --chat types its line into the room chat once the game is in with it; the
// game's room chat panel shows it under the bot's name.
TEST_F(InRoomActions, ABotsChatLineArrivesInTheGamesRoomChat) {
    const std::string id = HostFriendRoom();
    ASSERT_EQ(id.size(), 6u);
    const std::string line = "gl hf, 402m it is";
    test::ChildProcess bot(REVLINE_BOT_BINARY,
                           {"play", "--server", server_.Address(), "--data-dir", (files_.path() / "bot").string(), "--join", id,
                            "--driver", "builtin:idle", "--chat", line, "--timeout", "60"},
                           files_.path() / "bot.out");
    ASSERT_TRUE(Until([&] { return OpponentShown(); }, 60.0)) << bot.Output();
    RoomChatPannel* panel = inRoom().RoomChatPannelUI->GetComponent<RoomChatPannel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(Until([&] { return PlainText(panel->outputText()).find(line) != std::string::npos; }, 30.0))
        << PlainText(panel->outputText()) << "\n" << bot.Output();
    const std::string botName = match()->Oc_networkPackageData.playerName;
    ASSERT_FALSE(botName.empty());
    EXPECT_EQ(PlainText(panel->outputText()), botName + "\n" + line + "\n \n");
}

}  // namespace
}  // namespace rl
