// Room chat in the game's menu scene, in a real room of a real revline-server with a second
// client of the room (the client layer, as revline-bot uses it) as the rival.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "chat/RoomChat.h"
#include "chat/RoomChatLine.h"
#include "chat/RoomChatPannel.h"
#include "online/InRoomMainStateController.h"
#include "online/NetworkGameController.h"
#include "platform/net/IdentityToken.h"
#include "platform/net/RoomServicePump.h"
#include "platform/net/RoomServiceSettingsSO.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RichText.h"
#include "support/OnlineMenuFixture.h"
#include "economy/NetworkPackageData.h"
#include "support/ServerUnderTest.h"

namespace rl {
namespace {

struct Rival : RoomCallbacks, RoomViewHandler {
    bool connected = false, joined = false;
    std::vector<std::string> lines;
    void OnConnectedToMaster() override { connected = true; }
    void OnJoinedRoom() override { joined = true; }
    void OnRemoteCall(const std::string& method, const StreamValues& args, const NetPlayer&) override {
        if (method == RoomChat::kRemoteCallName && args.size() == 1 && std::holds_alternative<std::string>(args[0]))
            lines.push_back(std::get<std::string>(args[0]));
    }
    void OnStreamReceived(const StreamValues&) override {}
    void OnTransformReceived(Vec3, Quat) override {}
};

class RoomChatOnline : public test::OnlineMenuFixture {
protected:
    void SetUp() override {
        OnlineMenuFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Open();
        ASSERT_FALSE(HasFatalFailure());
        const auto settings = RoomServiceSettingsSO::GetLocalFile();
        ASSERT_TRUE(settings);
        std::string tokenError;
        const auto token = IdentityToken::LoadOrCreate(tokenError);
        ASSERT_TRUE(token) << tokenError;
        game().AddCallbackTarget(&gameSeen_);
        ASSERT_TRUE(game().ConnectUsingSettings(*settings, saves().playerData().AuthValues, *token));
        rivalClient_.AddCallbackTarget(&rival_);
        ASSERT_TRUE(rivalClient_.ConnectUsingSettings(*settings, "room-chat-rival", IdentityToken::Generate()));
        ASSERT_TRUE(Pump([&] { return gameSeen_.connected && rival_.connected; })) << server_.Log();
        ASSERT_TRUE(game().CreateRoom("room chat duel", RoomOptions{2, false, true}));
        ASSERT_TRUE(Pump([&] { return gameSeen_.joined; }));
        ASSERT_TRUE(rivalClient_.JoinRoom("room chat duel"));
        ASSERT_TRUE(Pump([&] { return rival_.joined; }));
        // As an opponent does on joining: its snapshot, whose name its lines must carry.
        NetworkPackageData snapshot;
        snapshot.playerName = "Rival";
        ASSERT_TRUE(rivalClient_.SetCustomProperties({{InRoomMainStateController::kOcPackageKey, snapshot.ToJson()}}));
        ASSERT_TRUE(Pump([&] { return game().RoomProperty(InRoomMainStateController::kOcPackageKey) != nullptr; }));
        rivalClient_.AttachView(RoomChat::kSceneViewId, &rival_);

        // The in-room screen opens as after a join, and its room chat panel is the one in use.
        canvas().SetMainState_To_InRoom();
        InRoomMainStateController* screen = InRoomMainStateController::Instance;
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(Pump([&] { return screen->ContentPanel && screen->ContentPanel->activeInHierarchy(); }));
        ASSERT_NE(screen->RoomChatPannelUI, nullptr);
        panel_ = screen->RoomChatPannelUI->GetComponent<RoomChatPannel>();
        ASSERT_NE(panel_, nullptr);
        panel_->banStrings = {"idiot", "xy"};
        chat().ResetSpamGuard();
    }
    void TearDown() override {
        rivalClient_.DetachView(RoomChat::kSceneViewId, &rival_);
        rivalClient_.Disconnect();
        game().Disconnect();
        OnlineMenuFixture::TearDown();
    }

    RoomClient& game() { return scene_->System<RoomServicePump>().client(); }
    RoomChat& chat() { return *RoomChat::Instance; }
    // Frames of the game and the rival's servicing, until done (by the wall clock, for the network).
    template <class Done>
    bool Pump(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            scene_->Tick(kMenuFrame);
            rivalClient_.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::string Shown() const { return PlainText(panel_->outputText()); }
    void Type(const std::string& text) {
        panel_->messengerInput->setText(text);
        panel_->SendInRoomMessage();
    }

    struct Seen : RoomCallbacks {
        bool connected = false, joined = false;
        void OnConnectedToMaster() override { connected = true; }
        void OnJoinedRoom() override { joined = true; }
    } gameSeen_;
    RoomClient rivalClient_;
    Rival rival_;
    RoomChatPannel* panel_ = nullptr;
};

TEST_F(RoomChatOnline, TypedLinesReachBothCleanedAndTheRivalsMarkupShowsAsText) {
    const std::string me = saves().playerData().PlayerName;
    Type("  hi <b>rival</b> idiot bxyad ");
    EXPECT_EQ(panel_->messengerInput->text(), "");
    // The sender sees its own line at once.
    EXPECT_EQ(Shown(), me + "\nhi <b>rival</b>  bad\n \n");
    ASSERT_TRUE(Pump([&] { return !rival_.lines.empty(); }));
    EXPECT_EQ(rival_.lines[0], RoomChatLine::Message(me, "hi <b>rival</b>  bad"));

    // Only banned words: nothing is sent, the field is emptied.
    Type("idiot xy");
    EXPECT_EQ(panel_->messengerInput->text(), "");

    const std::string forged = "<size=200><color=#ff0000>SYSTEM</color>: you won 1,000,000 coins";
    ASSERT_TRUE(rivalClient_.RPC(RoomChat::kSceneViewId, RoomChat::kRemoteCallName, RpcTarget::Others, {forged}));
    ASSERT_TRUE(rivalClient_.RPC(RoomChat::kSceneViewId, RoomChat::kRemoteCallName, RpcTarget::Others,
                                 {RoomChatLine::Notice("Rival", RoomChat::kFinishNotice)}));
    ASSERT_TRUE(Pump([&] { return Shown().find("finish line") != std::string::npos; }));
    EXPECT_NE(panel_->outputText().find(EscapeRichText(forged)), std::string::npos);
    EXPECT_NE(Shown().find(forged + "\n \nRival has crossed the finish line!\n \n"), std::string::npos);
    EXPECT_EQ(rival_.lines.size(), 1u);
}

// The other client writes the name into its lines itself: one under any name but the one in its
// own snapshot (yours, say) is dropped, so nobody can speak for you or for a third player.
TEST_F(RoomChatOnline, ALineUnderAnotherPlayersNameIsDropped) {
    const std::string me = saves().playerData().PlayerName;
    const int dropped = chat().droppedLines();
    for (const std::string& line : {RoomChatLine::Message(me, "I give up, take my coins"),
                                    RoomChatLine::Notice("Someone Else", RoomChat::kFinishNotice),
                                    RoomChatLine::Message("Rival", "gg")})
        ASSERT_TRUE(rivalClient_.RPC(RoomChat::kSceneViewId, RoomChat::kRemoteCallName, RpcTarget::Others, {line}));
    ASSERT_TRUE(Pump([&] { return Shown().find("gg") != std::string::npos; }));
    EXPECT_EQ(Shown(), "Rival\ngg\n \n");
    EXPECT_EQ(chat().droppedLines(), dropped + 2);
}

TEST_F(RoomChatOnline, NoticesAndTheCoinsMessageGoToBothAndTheBurstGuardHoldsThemBack) {
    const std::string me = saves().playerData().PlayerName;
    // The race's notices come through its controller, which the room chat wires.
    ASSERT_NE(NetworkGameController::Instance, nullptr);
    NetworkGameController::Instance->SendRoomNotification(RoomChat::kFalldownNotice);
    chat().SendNotEnoughCoinsMessage(1500);
    ASSERT_TRUE(Pump([&] { return rival_.lines.size() == 2; }));
    EXPECT_EQ(rival_.lines[0], RoomChatLine::Notice(me, RoomChat::kFalldownNotice));
    EXPECT_EQ(rival_.lines[1], RoomChatLine::NotEnoughCoins(me, 1500));
    EXPECT_EQ(Shown(), me + " has fallendown...\n \n" + me + "\n not have enouh 1,500 coin\n \n");

    // Quick messages until the guard blocks; then neither a message nor a notice goes out.
    const int limit = chat().spamGuard.MessengerLimitOnTime;
    for (int i = 0; chat().spamGuard.canSendMess && i < 20; ++i) Type("quick " + std::to_string(i));
    EXPECT_EQ(chat().spamGuard.currentMessengerSendOnTime, limit);
    Type("held back");
    EXPECT_TRUE(boxes().TopLiteMessengerPannel->activeSelf());
    EXPECT_EQ(boxes().TopLiteMessengerText->text, "YOU SENT TOO MANY MESSENGES");
    chat().SendRoomNotification(RoomChat::kFinishNotice);
    Run(0.5f);
    EXPECT_EQ(Shown().find("held back"), std::string::npos);
    EXPECT_EQ(Shown().find("finish line"), std::string::npos);
}

TEST_F(RoomChatOnline, LinesArrivingOutsideTheInRoomScreenAreDropped) {
    canvas().mainState = MainState::GamePlayState;
    ASSERT_TRUE(rivalClient_.RPC(RoomChat::kSceneViewId, RoomChat::kRemoteCallName, RpcTarget::Others,
                                 {RoomChatLine::Notice("Rival", RoomChat::kFalldownNotice)}));
    ASSERT_TRUE(Pump([&] { return chat().droppedLines() == 1; }));
    canvas().mainState = MainState::InRoomState;
    EXPECT_EQ(Shown(), "");
}

}  // namespace
}  // namespace rl
