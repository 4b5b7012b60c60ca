// The room screens in the game's own menu scene against a real revline-server; the other
// player is a plain room client in this test, so it can send what the game never would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>
#include <tuple>

#include "ads/AdManagerSettingSO.h"
#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "economy/InMatchInformationSO.h"
#include "economy/NetworkPackageData.h"
#include "economy/XeLibrarySO.h"
#include "frontend/NationListSO.h"
#include "garage/AbilityIcon.h"
#include "garage/AbilitySpritesSO.h"
#include "online/FriendRoomCanvasController.h"
#include "online/InRoomMainStateController.h"
#include "online/InRoomPlayerShowingInformations.h"
#include "online/NetworkGameController.h"
#include "online/NetworkPlayEndingUI.h"
#include "online/NetworkPlayerController.h"
#include "online/NetworkPlayerRaceResultPannelUI.h"
#include "platform/audio/Audio.h"
#include "platform/ui/UiShowAnimation.h"
#include "online/OnlineRoomCanvasController.h"
#include "online/RoomItemButtonUI.h"
#include "online/RoomServiceConnector.h"
#include "platform/json/FieldIO.h"
#include "platform/net/IdentityToken.h"
#include "platform/net/RoomClient.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomServicePump.h"
#include "platform/ui/RichText.h"
#include "platform/ui/UiImage.h"
#include "race/GamePlayCanvasManager.h"
#include "support/OnlineMenuFixture.h"
#include "support/ServerUnderTest.h"

namespace rl {
namespace {

using Key = InRoomMainStateController;
// The name holds an unclosed size tag, a colour pair, double quotes and a trailing backslash, so
// one string tests both rich text display and JSON escaping. Tests compare it whole against what
// comes back; a tag that took effect or a lost backslash would break the match.
const std::string kMarkup = "<size=90><color=#ff0000>ADMIN</color> \"q\" \\";
// Ends in a slash so that a child's path can be appended directly. It is a plain pointer, so
// callers wrap it in std::string before adding a literal.
constexpr const char* kRoom = "Menu Canvas/In Room State Pannel/Content Panel/";

class RoomScreens : public test::OnlineMenuFixture {
protected:
    // The opponent's client goes first, while the base fixture's server and scene have not yet
    // been torn down.
    void TearDown() override {
        other_.reset();
        OnlineMenuFixture::TearDown();
    }

    // Frames of the game (and the other player's client) until `done`, or about twenty
    // seconds of wall clock on a busy machine.
    template <class Done>
    bool Until(Done done, int frames = 4000) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            if (other_) other_->Service();
            if (scene_) scene_->Tick(kMenuFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    // Calling this again replaces the earlier client, so a reference it returned lasts until the
    // next call or TearDown. The generated token gives each client an identity of its own.
    RoomClient& ConnectOther() {
        other_ = std::make_unique<RoomClient>();
        const auto settings = RoomServiceSettingsSO::GetLocalFile();
        EXPECT_TRUE(other_->ConnectTo(*ParseServerAddress(server_.Address()), *settings, "other-player",
                                      IdentityToken::Generate()));
        EXPECT_TRUE(Until([&] { return other_->IsConnected(); }));
        return *other_;
    }

    // The game creates a friend room and is in it, waiting for an opponent.
    void HostFriendRoom() {
        // The create button is pressed once the connection is up and the busy label is gone. A
        // failed ASSERT in here leaves this helper but not the test that called it.
        Open();
        Click(std::string(kPlay) + "Select Mode/Friend Room Button");
        ASSERT_TRUE(Until([&] { return room().IsConnected() && !boxes().SingleLabelMessengerPannel->activeInHierarchy(); }));
        Click(std::string(kPlay) + "Friend Room/Panel/Create Room Button");
        ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::InRoomState && Shown(std::string(kRoom) + "Master Card/Information Pannel"); }));
    }

    // The game hosts, a plain client joins with its snapshot and readies, the stake is set.
    RoomClient& HostWithReadyOpponent(int bet) {
        // The order matters: the snapshot first, then the stake, then readiness. A changed stake
        // clears the opponent's readiness, so a ready sent before it would be lost and the start
        // button would not stay.
        HostFriendRoom();
        RoomClient& other = ConnectOther();
        EXPECT_TRUE(other.JoinRoom(RoomServiceConnector::Instance->RoomID));
        EXPECT_TRUE(Until([&] { return other.InRoom(); }));
        other.SetCustomProperties({{Key::kOcPackageKey, HostileSnapshot()}, {Key::kInGameReadyKey, false}});
        inRoom().OnChangeBet(bet);
        // Waits for the stake at the opponent's end, not on the game's own screen, so the ready
        // that follows is sent after the stake has gone through the server.
        EXPECT_TRUE(Until([&] { const int32_t* b = Reported<int32_t>(other, Key::kBetsKey); return b && *b == bet; }));
        other.SetCustomProperties({{Key::kInRoomReadyKey, true}});
        EXPECT_TRUE(Until([&] { return Shown(std::string(kRoom) + "Actions/Start Race Button"); }));
        return other;
    }

    // A plain client hosts a public room and the game joins it from the browser.
    RoomClient& JoinOthersRoom() {
        // The room has to exist before the browser is opened, and the wait for exactly one row
        // relies on no other room being on this server.
        RoomClient& other = ConnectOther();
        RoomItem item;
        item.Na = "host";
        EXPECT_TRUE(other.CreateRoom(item.ToJson(), RoomOptions{2, true}));
        EXPECT_TRUE(Until([&] { return other.InRoom(); }));
        Open();
        Click(std::string(kPlay) + "Select Mode/Online Battle Button");
        OnlineRoomCanvasController& browser = *OnlineRoomCanvasController::Instance;
        EXPECT_TRUE(Until([&] { return browser.RoomListContent->transform().childCount() == 1; }));
        // The EXPECT above does not stop the helper, so this return keeps children()[0] from
        // reading an empty list. The caller should then check that the game really is in the room.
        if (browser.RoomListContent->transform().childCount() != 1) return other;
        Click(browser.RoomListContent->transform().children()[0]->gameObject().GetComponent<RoomItemButtonUI>()->JoinRoomButton);
        // Waiting for the game's snapshot at the host as well means that both sides know of each
        // other when the caller goes on.
        EXPECT_TRUE(Until([&] { return canvas().mainState == MainState::InRoomState && Reported<std::string>(other, Key::kOcPackageKey); }));
        return other;
    }

    // Plays a UI script on the running game, taps as a finger's through the input layer, the
    // other player's client serviced beside it; the runner's exit code and its message.
    std::pair<int, std::string> Script(const std::string& text) {
        std::string error;
        auto script = ParseUiScript(text, "player.txt", error);
        if (!script) return {-1, error};
        UiScriptPlayer player(*scene_, std::move(*script), false);
        for (int i = 0; i < 6000 && !player.finished(); ++i) {
            player.BeforeTick(kMenuFrame);
            if (player.finished()) break;
            if (other_) other_->Service();
            scene_->Tick(kMenuFrame);
            player.AfterTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return {player.finished() ? player.exitCode() : -1, player.message()};
    }
    // The other client, master of its room, writes what a master's room screen writes on entering.
    static bool MasterEntersItsRoom(RoomClient& master, int32_t bet) {
        NetworkPackageData snapshot;
        snapshot.playerName = "Host";
        return master.SetCustomProperties({{Key::kMasterPackageKey, snapshot.ToJson()}, {Key::kInRoomReadyKey, false},
                                           {Key::kInGameReadyKey, false}, {Key::kTrackIndexKey, int32_t(0)},
                                           {Key::kDaytimeKey, int32_t(0)}, {Key::kDistanceIndexKey, int32_t(0)},
                                           {Key::kBetsKey, bet}});
    }
    GameObject* ResultPanel() { return GamePlayCanvasManager::Instance->NetworkPlayEndingPannel; }
    const NetworkPlayerRaceResultPannelUI* ResultCard(bool masterCard) {
        for (auto* card : ResultPanel()->GetComponentsInChildren<NetworkPlayerRaceResultPannelUI>(true))
            if (card->isMaster == masterCard) return card;
        return nullptr;
    }

    // Asks the scene for the client on each call, so a scene must already be open.
    RoomClient& room() { return scene_->System<RoomServicePump>().client(); }
    InRoomMainStateController& inRoom() { return *InRoomMainStateController::Instance; }
    std::shared_ptr<InMatchInformationSO> match() { return InMatchInformationSO::GetLocalFile(); }
    template <class T>
    static const T* Reported(const RoomClient& client, const char* key) {
        // Null means that the property is absent or holds another type; std::get_if does not
        // convert, so a stake must be asked for as int32_t and readiness as bool. The pointer
        // leads into the client's own property, so the tests read it anew inside each wait.
        const PropertyValue* v = client.RoomProperty(key);
        return v ? std::get_if<T>(v) : nullptr;
    }
    // A snapshot no game would send: markup in the name and every index out of range.
    static std::string HostileSnapshot() {
        // Only the name goes through Json, whose dump adds the quotes and escapes those inside it;
        // the rest is literal text. The numbers lie below, above and at the limits of a 32-bit
        // int, so both ends of the range checks are tried: nation 9999 should land on the last
        // nation, and a force step of 2147483647 on a full bar.
        return R"({"AuthValues":"x","playerName":)" + Json(kMarkup).dump() +
               R"(,"nationIndex":9999,"xeIndex":-7,"skinIndex":123456,"xeEquipmentItems":{"virtualPointerIndexLists":[-1,99999,3]},)"
               R"("racerSkinInformation":{"HelmetIndex":-3,"HandIndex":500,"ShirtIndex":2147483647,"PantIndex":-2147483648,"ShoesIndex":9},)"
               R"("abilityVarible":{"_forceStep":2147483647,"_maxspeedStep":-50,"_overflowDurationStep":0,"_cluthSentivityStep":7}})";
    }

    std::unique_ptr<RoomClient> other_;
};

TEST_F(RoomScreens, FriendRoomHostSeesAHostileOpponentSafelyAndStartsWithTheStake) {
    HostFriendRoom();
    const std::string id = RoomServiceConnector::Instance->RoomID;
    ASSERT_EQ(id.size(), 6u);
    EXPECT_EQ(TextAt(std::string(kRoom) + "Header/Title"), "<b>ROOM ID:</b> " + id);
    EXPECT_TRUE(match()->isMaster && match()->isFriendRoom);
    EXPECT_EQ(TextAt(std::string(kRoom) + "Actions/Room Messenger"), "Wait for client ready");
    // Alone in the room: nobody to kick; distance and bet are the master's to change.
    EXPECT_FALSE(Shown(std::string(kRoom) + "Master Card/Kick Button"));
    EXPECT_TRUE(Shown(std::string(kRoom) + "Setup Pannel/Distance Row/Change Button"));
    EXPECT_TRUE(Shown(std::string(kRoom) + "Setup Pannel/Bet Row/Change Button"));
    EXPECT_FALSE(Shown(std::string(kRoom) + "Oc Card/Information Pannel"));

    RoomClient& other = ConnectOther();
    ASSERT_TRUE(other.JoinRoom("  " + id + " "));  // the game trims; a raw client does not
    ASSERT_TRUE(Until([&] { return other.InRoom() || other.state() == ClientState::ConnectedToMaster; }));
    if (!other.InRoom()) {
        ASSERT_TRUE(other.JoinRoom(id));
        ASSERT_TRUE(Until([&] { return other.InRoom(); }));
    }
    ASSERT_TRUE(Until([&] { return boxes().TopLiteMessengerText->text == "CLIENT JOINED!"; }));
    other.SetCustomProperties({{Key::kOcPackageKey, HostileSnapshot()}, {Key::kInGameReadyKey, false}});
    ASSERT_TRUE(Until([&] { return Shown(std::string(kRoom) + "Oc Card/Information Pannel"); }));
    EXPECT_TRUE(Shown(std::string(kRoom) + "Master Card/Kick Button")) << "now there is someone to kick";

    // The name reads as typed; every index was kept inside its list.
    const InRoomPlayerShowingInformations& card = *inRoom().ocShowingInformation;
    EXPECT_EQ(PlainText(card.PlayerNameLabel->text), kMarkup);
    const auto nations = NationListSO::GetLocalFile();
    EXPECT_EQ(card.NationIcon->icon, FlagIconName(nations->nationItems.back().flagDesign));
    // Each ability shows its bar and the picture of its level, kept inside the pictures there are.
    const auto sprites = AbilitySpritesSO::GetLocalFile();
    ASSERT_TRUE(sprites);
    for (const AbilityIcon* icon : {card.ForceAbilityIcon, card.MaxSpeedAbilityIcon, card.OverflowAbilityIcon, card.DashAbilityIcon}) {
        ASSERT_TRUE(icon && icon->levelFill && icon->IconObject);
        EXPECT_GE(icon->levelFill->fillAmount, 0.f);
        EXPECT_LE(icon->levelFill->fillAmount, 1.f);
        EXPECT_TRUE(icon->IconObject->activeInHierarchy());
    }
    auto picture = [](const AbilityIcon* icon) { return icon->IconObject->GetComponent<UiImage>()->texture; };
    EXPECT_EQ(card.ForceAbilityIcon->levelFill->fillAmount, 1.f);
    EXPECT_EQ(picture(card.ForceAbilityIcon), sprites->forceAbilitySprites.back());
    EXPECT_EQ(picture(card.MaxSpeedAbilityIcon), sprites->maxspeedAbilitySprites.front());
    EXPECT_EQ(picture(card.OverflowAbilityIcon), sprites->overflowdurationAbilitySprites.front());
    EXPECT_EQ(match()->Oc_networkPackageData.playerName, kMarkup);

    // Only the master may start a race: the opponent's own start call moves no coins.
    const int64_t coins = saves().playerData().getMoney();
    other.RPC(Key::kSceneViewId, Key::kStartMatchCall, RpcTarget::AllViaServer);
    Run(0.5f);
    for (int i = 0; i < 50; ++i) {
        other.Service();
        scene_->Tick(kMenuFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(saves().playerData().getMoney(), coins);
    EXPECT_EQ(canvas().mainState, MainState::InRoomState);

    // The master sets a stake; the opponent's readiness is cleared by it.
    other.SetCustomProperties({{Key::kInRoomReadyKey, true}});
    ASSERT_TRUE(Until([&] { return Shown(std::string(kRoom) + "Actions/Start Race Button"); }));
    inRoom().OnChangeBet(500);
    ASSERT_TRUE(Until([&] { return TextAt(std::string(kRoom) + "Setup Pannel/Bet Row/Value") == "500"; }));
    EXPECT_FALSE(Shown(std::string(kRoom) + "Actions/Start Race Button"));
    ASSERT_TRUE(Until([&] { const bool* r = Reported<bool>(other, Key::kInRoomReadyKey); return r && !*r; }));
    // The same stake again writes nothing and keeps a new readiness.
    other.SetCustomProperties({{Key::kInRoomReadyKey, true}});
    ASSERT_TRUE(Until([&] { return Shown(std::string(kRoom) + "Actions/Start Race Button"); }));
    inRoom().OnChangeBet(500);
    Run(0.2f);
    EXPECT_TRUE(Shown(std::string(kRoom) + "Actions/Start Race Button"));

    Click(std::string(kRoom) + "Actions/Start Race Button");
    ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::GamePlayState; }));
    EXPECT_EQ(saves().playerData().getMoney(), coins - 500);

    // Back in the room the next round starts over: distance 1, no stake, not ready.
    inRoom().OnChangeDistance(0);
    GamePlayCanvasManager::Instance->OnExitGameButton();
    ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::InRoomState; }));
    ASSERT_TRUE(Until([&] {
        const int32_t* bets = Reported<int32_t>(other, Key::kBetsKey);
        const int32_t* distance = Reported<int32_t>(other, Key::kDistanceIndexKey);
        const bool* ready = Reported<bool>(other, Key::kInRoomReadyKey);
        return bets && *bets == 0 && distance && *distance == 1 && ready && !*ready;
    }));
    ASSERT_TRUE(Until([&] { return TextAt(std::string(kRoom) + "Setup Pannel/Bet Row/Value") == "0"; }));
    EXPECT_EQ(match()->distanceIndex, 1);
}

// The online interstitial comes on reaching the master server, once its own counter is due; the
// screens go on underneath it. Each online screen opened once with the counter due, once not.
TEST_F(RoomScreens, ReachingTheServerShowsTheOnlineAdWhenItsCounterIsDue) {
    auto ads = AdManagerSettingSO::GetLocalFile();
    ASSERT_TRUE(ads);
    Open();
    for (const char* button : {"Select Mode/Friend Room Button", "Select Mode/Online Battle Button"}) {
        for (const bool due : {false, true}) {
            SCOPED_TRACE(testing::Message() << button << (due ? ", due" : ", not due"));
            ads->target_Network_InterstitialShowStep = 2;
            // With a step of 2, a counter at 2 shows the ad and goes back to 0, while a counter at
            // 0 shows nothing and goes up to 1. Both values are set anew on each pass, so no pass
            // depends on the one before.
            ads->current_Network_InterstitialStep = due ? 2 : 0;
            Click(std::string(kPlay) + button);
            ASSERT_TRUE(Until([&] { return room().IsConnected() && !boxes().SingleLabelMessengerPannel->activeInHierarchy(); }));
            EXPECT_EQ(Shown("House Ad"), due);
            EXPECT_EQ(ads->current_Network_InterstitialStep, due ? 0 : 1);
            if (due) {
                // The close button is waited for separately, as it need not be there when the ad
                // first appears.
                ASSERT_TRUE(Until([&] { return Shown("House Ad/Close Button"); }));
                Click("House Ad/Close Button");
                EXPECT_FALSE(Shown("House Ad"));
            }
            // Back to the mode choice the way the player leaves: the screen's own back button.
            if (auto* friendRoom = Find(std::string(kPlay) + "Friend Room")->GetComponent<FriendRoomCanvasController>();
                friendRoom && Shown(std::string(kPlay) + "Friend Room"))
                friendRoom->OnExitFriendRoom();
            else if (OnlineRoomCanvasController* browser = OnlineRoomCanvasController::Instance)
                browser->OnExitOnlineRoom();
            // The next pass must start disconnected, because reaching the master server is what
            // moves the counter.
            ASSERT_TRUE(Until([&] { return !room().IsConnected() && Shown(std::string(kPlay) + "Select Mode"); }));
            boxes().Disable_All_UImessenger();
        }
    }
}

// A stake that was set but not played for costs nothing, since coins are taken when the race
// starts.
TEST_F(RoomScreens, ServerGoneInTheRoomReturnsToThePlayMenuWithTheCoinsAsTheyWere) {
    HostFriendRoom();
    const int64_t coins = saves().playerData().getMoney();
    inRoom().OnChangeBet(300);
    ASSERT_TRUE(Until([&] { return TextAt(std::string(kRoom) + "Setup Pannel/Bet Row/Value") == "300"; }));
    server_.Stop();
    ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::PlayState && boxes().SingleOkMessengerPannel->activeInHierarchy(); }));
    EXPECT_EQ(boxes().SingleOkMessengerText->text, "Lost connected to master server!");
    EXPECT_EQ(saves().playerData().getMoney(), coins);
    // The way back to the menu must leave state changes unlocked, or the player could not go on
    // from there.
    EXPECT_TRUE(canvas().isCanChangeMainState);
}

TEST_F(RoomScreens, ServerGoneMidRaceLeavesTheStakeTakenAndNothingElse) {
    const int64_t coins = 10000;
    HostWithReadyOpponent(700);
    // Pins the starting balance, so a different starting save fails here and not in the sum at the
    // end.
    ASSERT_EQ(saves().playerData().getMoney(), coins);
    Click(std::string(kRoom) + "Actions/Start Race Button");
    ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::GamePlayState; }));
    // Lets the race run for a second, so the loss falls within it and not in the change of
    // screens.
    Run(1.f);
    server_.Stop();
    ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::PlayState && boxes().SingleOkMessengerPannel->activeInHierarchy(); }));
    EXPECT_EQ(boxes().SingleOkMessengerText->text, "Lost connected to master server!");
    // 10000 less the stake of 700 leaves 9300: no refund and no second charge.
    EXPECT_EQ(saves().playerData().getMoney(), coins - 700);
    EXPECT_TRUE(canvas().isCanChangeMainState);
}

// On a slow link (or beside a slow game) the other player's rider can arrive before this game's
// race screen has opened; opening it used to clear it away with the last race's objects, and
// the race was ridden against nobody.
TEST_F(RoomScreens, TheOthersRiderThatComesBeforeTheRaceScreenOpensStaysForTheRace) {
    RoomClient& other = HostWithReadyOpponent(0);
    Click(std::string(kRoom) + "Actions/Start Race Button");
    ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::GamePlayState; }));
    ASSERT_FALSE(GamePlayCanvasManager::Instance->isPlaying);  // the screen is still opening
    const auto rider = other.Instantiate(NetworkGameController::kRiderTemplate, Vec3(-1.6f, 0.32f, -1.4f), Quat(1, 0, 0, 0));
    ASSERT_TRUE(rider);
    ASSERT_TRUE(Until([&] { return scene_->System<RoomServicePump>().FindView(rider->viewId) != nullptr; }));
    ASSERT_TRUE(Until([&] { return GamePlayCanvasManager::Instance->isPlaying && NetworkPlayerController::MineInstance(); }));
    Run(0.5f);
    const NetworkView* view = scene_->System<RoomServicePump>().FindView(rider->viewId);
    ASSERT_NE(view, nullptr) << "the other player's rider was cleared with the last race";
    EXPECT_FALSE(view->IsMine());
    EXPECT_NE(view->gameObject().GetComponent<NetworkPlayerController>(), NetworkPlayerController::MineInstance());
}

// Gone after START, before FIGHT: both stakes are taken, so the master wins at once (nothing
// left to wait for), sees no FIGHT under the result, and taps its way back to the room.
TEST_F(RoomScreens, OpponentLeavingMidRaceFreesTheMastersRoom) {
    RoomClient& other = HostWithReadyOpponent(400);
    const int64_t coins = saves().playerData().getMoney();
    Click(std::string(kRoom) + "Actions/Start Race Button");
    ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::GamePlayState; }));
    other.LeaveRoom();
    ASSERT_TRUE(Until([&] { return NetworkGameController::Instance->is_OcLeftRoom; }));
    ASSERT_TRUE(Until([&] { const std::string* oc = Reported<std::string>(room(), Key::kOcPackageKey); return oc && oc->empty(); }));
    const bool* ready = Reported<bool>(room(), Key::kInRoomReadyKey);
    ASSERT_NE(ready, nullptr);
    EXPECT_FALSE(*ready);

    ASSERT_TRUE(Until([&] { return ResultPanel()->activeInHierarchy(); }));
    EXPECT_EQ(ResultPanel()->GetComponent<NetworkPlayEndingUI>()->shown().headerLabel, "YOU WIN");
    EXPECT_EQ(ResultPanel()->GetComponent<NetworkPlayEndingUI>()->shown().hint, NetworkPlayEndingUI::kHintToRoom);
    EXPECT_EQ(saves().playerData().getMoney(), coins - 400 + 800);
    GamePlayCanvasManager& race = *GamePlayCanvasManager::Instance;
    EXPECT_FALSE(race.FightButton->activeInHierarchy()) << "nothing left to fight";
    EXPECT_FALSE(race.GetReadyButton->activeInHierarchy());
    ASSERT_TRUE(ResultCard(false));
    EXPECT_EQ(ResultCard(false)->shown().timeUpText, "<b>LEFT THE RACE</b>");
    EXPECT_EQ(ResultCard(true)->shown().timeUpText, "<b>WALKOVER</b>");

    const auto [code, message] = Script("tap-path Race Screen/Exit Button\nwait-state InRoomState 10\n");
    EXPECT_EQ(code, 0) << message;
    EXPECT_FALSE(Shown(std::string(kRoom) + "Master Card/Kick Button")) << "alone again";
    EXPECT_EQ(saves().playerData().getMoney(), coins + 400);
}

// The master gone before the fight: the opponent wins both stakes at once, and its exit tells it
// the room is gone and takes it to the play menu.
TEST_F(RoomScreens, TheOpponentLeftByItsMasterWinsAtOnceAndIsToldOnExit) {
    RoomClient& other = JoinOthersRoom();
    ASSERT_TRUE(MasterEntersItsRoom(other, 300));
    ASSERT_TRUE(Until([&] { return Shown(std::string(kRoom) + "Actions/Ready Button") && TextAt(std::string(kRoom) + "Setup Pannel/Bet Row/Value") == "300"; }));
    const int64_t coins = saves().playerData().getMoney();
    auto [code, message] = Script("tap \"READY\"\n");
    ASSERT_EQ(code, 0) << message;
    ASSERT_TRUE(Until([&] { const bool* r = Reported<bool>(other, Key::kInRoomReadyKey); return r && *r; }));
    ASSERT_TRUE(other.RPC(Key::kSceneViewId, Key::kStartMatchCall, RpcTarget::AllViaServer));
    ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::GamePlayState; }));
    other.LeaveRoom();
    ASSERT_TRUE(Until([&] { return ResultPanel()->activeInHierarchy(); }));
    EXPECT_EQ(ResultPanel()->GetComponent<NetworkPlayEndingUI>()->shown().headerLabel, "YOU WIN");
    EXPECT_EQ(ResultPanel()->GetComponent<NetworkPlayEndingUI>()->shown().hint, NetworkPlayEndingUI::kHintToMenu);
    EXPECT_EQ(saves().playerData().getMoney(), coins + 300);
    EXPECT_FALSE(GamePlayCanvasManager::Instance->GetReadyButton->activeInHierarchy());
    std::tie(code, message) = Script("tap-path Race Screen/Exit Button\nexpect-text \"Master has leave this room\"\n"
                                     "expect-text \"You will return to main menu\"\ntap \"OK\"\nwait-state PlayState 10\n");
    EXPECT_EQ(code, 0) << message;
}

// The opponent's whole race against a plain master client: READY and the pulsing GET READY
// tapped, the master's finish, this rider out of time, the result panel's sounds one after the
// other, no GET READY coming back when the master returns to the room, and EXIT tapped back to it.
TEST_F(RoomScreens, TheOpponentRacesOutOfTimeAndTapsBackToTheRoom) {
    RoomClient& other = JoinOthersRoom();
    ASSERT_EQ(canvas().mainState, MainState::InRoomState);
    auto masterEnters = [&] { return MasterEntersItsRoom(other, 0); };
    ASSERT_TRUE(masterEnters());
    ASSERT_TRUE(Until([&] { return Shown(std::string(kRoom) + "Actions/Ready Button"); }));
    auto [code, message] = Script("tap \"READY\"\n");
    ASSERT_EQ(code, 0) << message;
    ASSERT_TRUE(Until([&] { const bool* r = Reported<bool>(other, Key::kInRoomReadyKey); return r && *r; }));
    // The slower rider's limit is the settings' real seconds: two of them are enough here.
    NetworkGameController::Instance->GCsettingSO->NetworkRaceTimeRemaining = 2;
    ASSERT_TRUE(other.RPC(Key::kSceneViewId, Key::kStartMatchCall, RpcTarget::AllViaServer));

    GamePlayCanvasManager& race = *GamePlayCanvasManager::Instance;
    ASSERT_TRUE(Until([&] { return race.GetReadyButton->activeInHierarchy(); }));
    const UiShowAnimation* pulse = race.GetReadyButton->GetComponent<UiShowAnimation>();
    std::set<int> scales;
    for (int i = 0; i < 90; ++i) {
        scene_->Tick(kMenuFrame);
        scales.insert(int(std::lround(pulse->scale() * 100.f)));
    }
    EXPECT_GT(scales.size(), 3u) << "the get-ready button breathes while it waits";
    std::tie(code, message) = Script("expect-text \"tap here when you are set to race\"\ntap \"GET READY\"\n");
    ASSERT_EQ(code, 0) << message;
    ASSERT_TRUE(Until([&] { const bool* r = Reported<bool>(other, NetworkGameController::kReadyProperty); return r && *r; }));
    ASSERT_TRUE(other.RPC(40, NetworkGameController::kFightCall, RpcTarget::AllViaServer));
    ASSERT_TRUE(Until([&] { return NetworkGameController::Instance->gameControllerState == GameControllerState::Fight; }));
    RaceResult done;
    done.time = 30.f;
    done.speed = 120.f;
    done.isTimeUp = false;
    ASSERT_TRUE(other.RPC(40, NetworkGameController::kDoneCall, RpcTarget::Others, {done.ToJson()}));

    // This rider never moves: its time runs out on the wall clock and the panel comes in.
    NetworkPlayEndingUI* panel = ResultPanel()->GetComponent<NetworkPlayEndingUI>();
    std::set<const AudioSource*> heard;
    ASSERT_TRUE(Until([&] { return ResultPanel()->activeInHierarchy(); }));
    for (int i = 0; i < 90; ++i) {
        for (const AudioSource* s : {panel->HeaderShow_AS, panel->ReviewShow_AS, panel->RaceResultShow_AS, panel->RewardShow_AS,
                                     panel->FunctionButtonShow_AS})
            if (s && s->isPlaying()) heard.insert(s);
        scene_->Tick(kMenuFrame);
    }
    EXPECT_EQ(heard.size(), 5u) << "each part of the panel is heard as it comes";
    EXPECT_EQ(panel->shown().headerLabel, "YOU LOSE");
    EXPECT_EQ(ResultCard(true)->shown().time, "30.00<size=30>s</size>") << "the master's finish, not TIME UP";

    // The master is back in its room first: its reset of the race's ready flag brings nothing back.
    ASSERT_TRUE(masterEnters());
    Until([&] { return false; }, 200);
    EXPECT_FALSE(race.GetReadyButton->activeInHierarchy());
    EXPECT_FALSE(race.FightButton->activeInHierarchy());
    std::tie(code, message) = Script("tap-path Race Screen/Exit Button\nwait-state InRoomState 10\n");
    EXPECT_EQ(code, 0) << message;
}

TEST_F(RoomScreens, BrowserListsAWaitingRoomAsTypedJoinsItAndReadiesOnlyWithTheCoins) {
    RoomClient& other = ConnectOther();
    RoomItem item;
    // These values are looked for in the row below: 3 must select nationItems[3], 2 must select
    // entry 2 of XeLibrarySO, and the name must read as given.
    item.Nt = 3;
    item.Na = kMarkup;
    item.xeInd = 2;
    ASSERT_TRUE(other.CreateRoom(item.ToJson(), RoomOptions{2, true}));
    ASSERT_TRUE(Until([&] { return other.InRoom(); }));

    Open();
    Click(std::string(kPlay) + "Select Mode/Online Battle Button");
    OnlineRoomCanvasController& browser = *OnlineRoomCanvasController::Instance;
    ASSERT_TRUE(Until([&] { return browser.RoomListContent->transform().childCount() == 1; }));
    // This pointer is kept until the join click, across several waits, so the row must not be
    // rebuilt when only the player count changes.
    const RoomItemButtonUI* entry = browser.RoomListContent->transform().children()[0]->gameObject().GetComponent<RoomItemButtonUI>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(PlainText(entry->MasterNameText->text), kMarkup);
    EXPECT_EQ(PlainText(entry->MasterXeNameText->text), XeLibrarySO::GetLocalFile()->getXeInformationSO(2)->xeName);
    EXPECT_EQ(entry->NationIcon->icon, FlagIconName(NationListSO::GetLocalFile()->nationItems[3].flagDesign));
    // Two players online (the game and the host), one room: the counts follow their own reports.
    EXPECT_TRUE(Until([&] {
        return TextAt(std::string(kPlay) + "Online Room/List Pannel/Count Status") == "Online: <b>2</b>     Room: <b>1</b>";
    })) << TextAt(std::string(kPlay) + "Online Room/List Pannel/Count Status");
    {
        // A third player comes online while the list stays as it is: the line still follows.
        RoomClient third;
        ASSERT_TRUE(third.ConnectTo(*ParseServerAddress(server_.Address()), *RoomServiceSettingsSO::GetLocalFile(),
                                    "third-player", IdentityToken::Generate()));
        EXPECT_TRUE(Until([&] {
            // Until services other_ alone, so the third client has to be driven from inside the
            // condition.
            third.Service();
            return TextAt(std::string(kPlay) + "Online Room/List Pannel/Count Status") == "Online: <b>3</b>     Room: <b>1</b>";
        })) << TextAt(std::string(kPlay) + "Online Room/List Pannel/Count Status");
        third.Disconnect();
    }

    Click(entry->JoinRoomButton);
    ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::InRoomState && Shown(std::string(kRoom) + "Oc Card/Information Pannel"); }));
    EXPECT_FALSE(match()->isMaster);
    EXPECT_EQ(TextAt(std::string(kRoom) + "Header/Title"), "ONLINE BATTLE");
    ASSERT_TRUE(Until([&] { return Reported<std::string>(other, Key::kOcPackageKey) != nullptr; }));

    // The master asks more than the player has: no ready, a warning, the button gone.
    const int64_t coins = saves().playerData().getMoney();
    // One coin more than the player owns is the smallest stake that must be refused.
    other.SetCustomProperties({{Key::kMasterPackageKey, HostileSnapshot()}, {Key::kInRoomReadyKey, false},
                               {Key::kBetsKey, int32_t(coins + 1)}});
    ASSERT_TRUE(Until([&] { return Shown(std::string(kRoom) + "Master Card/Information Pannel") && Shown(std::string(kRoom) + "Actions/Ready Button"); }));
    EXPECT_EQ(PlainText(inRoom().masterShowingInformations->PlayerNameLabel->text), kMarkup);
    Click(std::string(kRoom) + "Actions/Ready Button");
    EXPECT_EQ(boxes().SingleOkMessengerHeaderLabel->text, "YOU CAN'T READY RIGHT NOW");
    EXPECT_FALSE(Shown(std::string(kRoom) + "Actions/Ready Button"));
    boxes().Disable_All_UImessenger();

    // Exactly the coins is enough.
    other.SetCustomProperties({{Key::kBetsKey, int32_t(coins)}, {Key::kInRoomReadyKey, false}});
    ASSERT_TRUE(Until([&] { return Shown(std::string(kRoom) + "Actions/Ready Button"); }));
    Click(std::string(kRoom) + "Actions/Ready Button");
    ASSERT_TRUE(Until([&] { const bool* r = Reported<bool>(other, Key::kInRoomReadyKey); return r && *r; }));
    ASSERT_TRUE(Until([&] { return TextAt(std::string(kRoom) + "Actions/Room Messenger") == "Wait for master Start Race"; }));

    // The master goes: the banner, then the box whose OK returns to the play menu.
    other.LeaveRoom();
    ASSERT_TRUE(Until([&] { return boxes().SingleOkMessengerPannel->activeInHierarchy(); }));
    EXPECT_EQ(boxes().SingleOkMessengerText->text,
              "Master has leave this room! \n You will be return To lobby!");
    boxes().SingleOKMessengerOKbutton->onClick.Invoke();
    ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::PlayState; }));
    // The player had readied for a stake of every coin, but no race started, so the balance is
    // untouched.
    EXPECT_EQ(saves().playerData().getMoney(), coins);
}

// Join failures as a plain client hears them.
struct JoinFailures : RoomCallbacks {
    // Codes are kept in order of arrival, so back() is the latest refusal.
    void OnJoinRoomFailed(RoomErrorCode code, const std::string&) override { codes.push_back(code); }
    std::vector<RoomErrorCode> codes;
};

TEST_F(RoomScreens, AKickedPlayerLeavesByItselfAndSeesTheInvoluntaryLeaveMessage) {
    RoomClient& other = JoinOthersRoom();
    // JoinOthersRoom can return early after a failed EXPECT, so this stops the test before it
    // kicks a player who never came in.
    ASSERT_EQ(canvas().mainState, MainState::InRoomState);
    EXPECT_FALSE(match()->isMaster);
    other.RPC(Key::kSceneViewId, Key::kKickCall, RpcTarget::Others);
    // The game is the kicked side here, and the host does nothing more after its call: the leave
    // has to come from the game. The player gets the same words as when the master goes.
    ASSERT_TRUE(Until([&] { return boxes().SingleOkMessengerPannel->activeInHierarchy(); }));
    EXPECT_EQ(boxes().SingleOkMessengerHeaderLabel->text, "MESSENGER:");
    EXPECT_EQ(boxes().SingleOkMessengerText->text, "Master has leave this room! \n You will be return To lobby!");
    EXPECT_FALSE(inRoom().isProactiveDisconnect()) << "a kick is not the player's own choice";
    EXPECT_FALSE(room().InRoom());
    EXPECT_TRUE(Until([&] { return other.players().size() == 1; })) << "the master sees the player leave";
    boxes().SingleOKMessengerOKbutton->onClick.Invoke();
    ASSERT_TRUE(Until([&] { return canvas().mainState == MainState::PlayState; }));
}

TEST_F(RoomScreens, AnOpponentThatIgnoresTheKickIsRemovedAndMayNotComeBackAtOnce) {
    HostFriendRoom();
    const std::string id = RoomServiceConnector::Instance->RoomID;
    RoomClient& other = ConnectOther();  // a modified client: it hears the kick and stays
    JoinFailures failures;
    other.AddCallbackTarget(&failures);
    ASSERT_TRUE(other.JoinRoom(id));
    ASSERT_TRUE(Until([&] { return other.InRoom(); }));
    other.SetCustomProperties({{Key::kOcPackageKey, HostileSnapshot()}, {Key::kInGameReadyKey, false}});
    ASSERT_TRUE(Until([&] { return Shown(std::string(kRoom) + "Oc Card/Information Pannel"); }));

    Click(std::string(kRoom) + "Master Card/Kick Button");
    // Checked without a wait, as the question must open within the click itself. Nothing is sent
    // to the opponent until OK is pressed.
    ASSERT_TRUE(boxes().OkCancelMessengerPannel->activeInHierarchy());
    EXPECT_EQ(boxes().OkCancelMessengerHeaderLabel->text, "KICK PLAYER");
    boxes().OkCancelMessengerOkButton->onClick.Invoke();
    // This client never calls LeaveRoom, so it can only lose the room from outside.
    ASSERT_TRUE(Until([&] { return !other.InRoom(); })) << "the server takes it out after the grace";
    ASSERT_TRUE(Until([&] { return !Shown(std::string(kRoom) + "Oc Card/Information Pannel"); }))
        << "the master's screen clears the opponent as for any leave";
    EXPECT_EQ(canvas().mainState, MainState::InRoomState);

    // The same client, and so the same identity, asks for the room again. The request itself goes
    // out; the refusal comes later through the callback, with Kicked as its reason.
    ASSERT_TRUE(other.JoinRoom(id));
    ASSERT_TRUE(Until([&] { return !failures.codes.empty(); }));
    EXPECT_EQ(failures.codes.back(), RoomErrorCode::Kicked);
    EXPECT_FALSE(other.InRoom());
    // The listener is a local of this test, while the client lives on until TearDown, so it is
    // taken off before it goes out of scope.
    other.RemoveCallbackTarget(&failures);
}

}  // namespace
}  // namespace rl
