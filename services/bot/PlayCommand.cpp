#include "PlayCommand.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <thread>

#include "app/LocalRace.h"
#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "economy/XeLibrarySO.h"
#include "frontend/CanvasManager.h"
#include "frontend/MessengerManager.h"
#include "frontend/PlayMainStateController.h"
#include "online/FriendRoomCanvasController.h"
#include "chat/ChatManager.h"
#include "chat/RoomChat.h"
#include "chat/RoomChatPannel.h"
#include "online/InRoomMainStateController.h"
#include "online/InRoomPlayerShowingInformations.h"
#include "online/NetworkGameController.h"
#include "online/OnlineRoomCanvasController.h"
#include "online/RoomServiceConnector.h"
#include "platform/core/DataFolder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/StopSignal.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomServicePump.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "race/GamePlayCanvasManager.h"
#include "RiderTrace.h"

namespace rl::bot {
namespace {

constexpr float kFrame = 1.f / 60.f;

// Null counts as hidden, so the handlers can pass panels that may not exist.
bool Shown(const GameObject* o) { return o && o->activeInHierarchy(); }

int64_t Coins() { return SaveLoadSystem::Instance ? SaveLoadSystem::Instance->playerData().getMoney() : 0; }

MainState State() { return CanvasManager::Instance ? CanvasManager::Instance->mainState : MainState::none; }

// What the bot is doing, one step after the other, by what the screens show.
class Player {
public:
    // Keeps references to both, so the scene and the options must outlive the player.
    Player(Scene& scene, const PlayCommandOptions& options) : scene_(scene), o_(options) {}

    // One frame's decisions; false once the bot is done (or failed: `failed_`).
    bool Step() {
        const MainState state = State();
        if (state == MainState::PlayState) return InPlayMenu();
        if (state == MainState::InRoomState) return InRoom();
        if (state == MainState::GamePlayState) return InRace();
        // In any other state, such as none before the canvas manager exists, the bot waits a frame
        // and looks again.
        return true;
    }
    bool failed() const { return failed_; }
    const std::string& why() const { return why_; }

private:
    // Returns false so that a handler can end the run with `return Fail(...)`; RunPlayCommand
    // prints the reason and exits with 1.
    bool Fail(std::string why) {
        failed_ = true;
        why_ = std::move(why);
        return false;
    }

    // The header and text of the one-button box when it is up, as plain text; "" otherwise.
    static std::string ErrorBox() {
        const MessengerManager* boxes = MessengerManager::Instance;
        if (!boxes || !Shown(boxes->SingleOkMessengerPannel)) return {};
        const auto text = [](const Text* t) { return t ? PlainText(t->text) : std::string(); };
        const std::string box = text(boxes->SingleOkMessengerHeaderLabel) + " " + text(boxes->SingleOkMessengerText);
        std::string said;  // on one line, one space between words
        for (char c : box) {
            const bool space = c == ' ' || c == '\n' || c == '\t';
            if (!space) said += c;
            else if (!said.empty() && said.back() != ' ') said += ' ';
        }
        return said;
    }

    bool InPlayMenu() {
        PlayMainStateController* play = PlayMainStateController::Instance;
        if (!play) return true;
        if (racesDone_ > 0 || wasInRoom_) {
            // Back in the menu after a room: the room is gone (the other left or the server went).
            if (racesDone_ >= o_.races || leftOnPurpose_) return false;
            return Fail("the room was lost");
        }
        const bool friendRoom = !o_.ranked && (o_.host == "friend" || (!o_.join.empty() && o_.join != "public"));
        if (play->playCanvasShowing == PlayCanvasShowing::selectMode) {
            if (scene_.time().time < 1.0) return true;  // the menu's opening
            if (friendRoom) play->SetTo_FriendRoom_Canvas();
            else play->SetTo_OnlineRoom_Canvas();
            return true;
        }
        // The game tells a refused create or join (no such room, a full one, no server) in a box:
        // that is the answer, not something to wait out.
        // A server that ended the connection (an identity bound elsewhere, a full server) has
        // answered too: its cause goes with the game's words.
        RoomServiceConnector* connector = RoomServiceConnector::Instance;
        const DisconnectCause cause = connector ? connector->lastDisconnectCause() : DisconnectCause::None;
        const std::string ended = cause == DisconnectCause::None || cause == DisconnectCause::DisconnectByClientLogic
                                      ? std::string()
                                      : std::string("the room service ended the connection (") +
                                            DisconnectCauseName(cause) + ")";
        if (const std::string box = ErrorBox(); !box.empty())
            return Fail("the game said: " + box + (ended.empty() ? "" : "; " + ended));
        if (!ended.empty()) return Fail(ended);
        if (!connector || !connector->isConnectToMaster() || asked_) return true;
        RoomClient& room = connector->room();
        if (friendRoom) {
            auto* screen = play->FriendRoomCanvas ? play->FriendRoomCanvas->GetComponent<FriendRoomCanvasController>() : nullptr;
            if (!screen) return Fail("no friend room screen");
            if (!o_.host.empty()) {
                screen->OnCreateRoomButton();
            } else {
                if (screen->RoomIdInputField) screen->RoomIdInputField->setText(o_.join);
                screen->OnJoinRoomButton();
            }
            asked_ = true;
            return true;
        }
        OnlineRoomCanvasController* browser = OnlineRoomCanvasController::Instance;
        if (!browser || !room.InLobby()) return true;
        if (o_.ranked) {
            // QUICK RACE, as a player taps it.
            browser->OnQuickRaceButton();
            asked_ = true;
            return true;
        }
        if (!o_.host.empty() && !SaidOnWorld()) return true;
        if (!o_.host.empty()) {
            browser->OnCreateRoomButton();
            asked_ = true;
            return true;
        }
        for (const RoomInfo& info : room.roomList())
            if (info.playerCount == 1) {
                browser->OnJoinRoomButton(info.name);
                asked_ = true;
                break;
            }
        return true;
    }

    bool InRoom() {
        InRoomMainStateController* screen = InRoomMainStateController::Instance;
        RoomServiceConnector* connector = RoomServiceConnector::Instance;
        if (!screen || !connector) return true;
        wasInRoom_ = true;
        asked_ = false;
        racing_ = false;
        coinsBefore_ = Coins();
        if (!o_.host.empty() && o_.host == "friend" && !idPrinted_ && !connector->RoomID.empty()) {
            std::cout << Json{{"roomId", connector->RoomID}}.dump() << std::endl;
            idPrinted_ = true;
        }
        if (racesDone_ >= o_.races) {
            leftOnPurpose_ = true;
            connector->LeaveRoom();
            return false;
        }
        if (!Shown(screen->ContentPanel)) return true;  // the screen's opening
        RoomClient& room = connector->room();
        SayInRoom(room, *screen);
        if (MessengerManager* boxes = MessengerManager::Instance) boxes->Close_SingleOk_UImessenger();
        auto match = InMatchInformationSO::GetLocalFile();
        if (match && match->isMaster) {
            const bool opponent = room.players().size() == 2 && Shown(screen->ocShowingInformation ? screen->ocShowingInformation->InformationPannel : nullptr);
            if (!opponent) return true;
            // A quick match's stake is the server's: the bot takes it as it is.
            const int stake = o_.ranked ? match->getBetValue().value_or(0) : o_.bet;
            if (match->getBetValue().value_or(0) != stake && scene_.time().time > betAskedAt_ + 1.0) {
                screen->OnChangeBet(o_.bet);
                betAskedAt_ = scene_.time().time;
                return true;
            }
            // A press the server turned down (a readiness from the last round) is made again
            // once the button comes back.
            if (!Shown(screen->StartRaceButton)) startPressed_ = false;
            if (match->getBetValue().value_or(0) == stake && Shown(screen->StartRaceButton) && !startPressed_) {
                screen->OnStartRaceButton();
                startPressed_ = true;
            }
            return true;
        }
        if (Shown(screen->ReadyButton) && scene_.time().time > readyAt_ + 0.5) {
            screen->OnReadyButton();
            readyAt_ = scene_.time().time;
        }
        return true;
    }

    // --chat: the world channel once the lobby's chat is connected (given up after a while, so
    // a chat server that is down does not keep the bot from hosting).
    bool SaidOnWorld() {
        // True means hosting may go on: there is nothing to say, it has been said, or the wait was
        // given up.
        if (o_.chat.empty() || saidOnWorld_) return true;
        ChatManager* chat = ChatManager::Instance;
        if (chat && chat->isConnected) {
            chat->SendMessenger(o_.chat);
            saidOnWorld_ = true;
        } else if (lobbyAt_ < 0) {
            // The wait starts at the first call that finds chat unconnected: from 3.0, the bot
            // gives up after 13.0.
            lobbyAt_ = scene_.time().time;
        } else if (scene_.time().time > lobbyAt_ + 10.0) {
            saidOnWorld_ = true;
        }
        return saidOnWorld_;
    }
    // --chat: the room's chat, once, when the other player is in with its room screen open (a
    // game shows room lines only there): the master knows by the other's snapshot card.
    void SayInRoom(const RoomClient& room, const InRoomMainStateController& screen) {
        if (o_.chat.empty() || saidInRoom_ || room.players().size() < 2) return;
        auto match = InMatchInformationSO::GetLocalFile();
        // Anyone but the master passes this test at once, having no card to judge by.
        const bool otherOpen = !(match && match->isMaster) ||
                               Shown(screen.ocShowingInformation ? screen.ocShowingInformation->InformationPannel : nullptr);
        if (!otherOpen) return;
        // Typed into the room chat's field and sent as a player would, banned words and all.
        RoomChatPannel* panel = screen.RoomChatPannelUI ? screen.RoomChatPannelUI->GetComponentInChildren<RoomChatPannel>() : nullptr;
        if (panel && panel->messengerInput) {
            panel->messengerInput->setText(o_.chat);
            panel->SendInRoomMessage();
        } else if (RoomChat* chat = RoomChat::Instance) {
            chat->SendRoomChatMessage(o_.chat);
        }
        saidInRoom_ = true;
    }

    bool InRace() {
        NetworkGameController* race = NetworkGameController::Instance;
        startPressed_ = false;
        if (!race) return true;
        if (!racing_) {
            racing_ = true;
            raceStartedAt_ = scene_.time().time;
            reported_ = false;
            counted_ = false;
        }
        if (o_.leaveAfter >= 0 && racesDone_ == 0 && race->gameControllerState == GameControllerState::Fight) {
            if (fightAt_ < 0) fightAt_ = scene_.time().time;
            if (scene_.time().time - fightAt_ >= o_.leaveAfter) {
                leftOnPurpose_ = true;
                if (RoomServiceConnector* connector = RoomServiceConnector::Instance) connector->LeaveRoom();
                std::cout << Json{{"left", true}, {"afterSeconds", o_.leaveAfter}}.dump() << std::endl;
                return false;
            }
        }
        if (!race->resultCalculated()) return true;
        if (counted_) {
            // Asked to go back to the room, but a player left behind by its master gets the
            // game's notice instead and stays in the race: go home as its OK would.
            if (race->is_OcLeftRoom && !leftOnPurpose_) {
                leftOnPurpose_ = true;
                if (RoomServiceConnector* connector = RoomServiceConnector::Instance) connector->DisconnectToServer();
            }
            return true;
        }
        if (!reported_) {
            reported_ = true;
            reportAt_ = scene_.time().time + 1.0;  // the result panel settles the stake as it opens
            return true;
        }
        if (scene_.time().time < reportAt_) return true;
        // The server rates the race once both results are in, or once the other rider has had
        // its time to finish: a while more for its word.
        const RoomClient* client = RoomServiceConnector::Instance ? &RoomServiceConnector::Instance->room() : nullptr;
        if (o_.ranked && client && client->ratingUpdates() == ratingsSeen_ && scene_.time().time < reportAt_ + 20.0)
            return true;
        const RaceResult& mine = race->mine_RaceResult();
        const RaceResult& other = race->oc_RaceResult();
        ++racesDone_;
        counted_ = true;
        Json line{{"race", racesDone_},
                  {"result", race->raceIsDraw() ? "draw" : mine.isWin ? "win" : "lose"},
                  {"time", mine.time},
                  {"timeUp", mine.isTimeUp},
                  {"otherTime", other.time},
                  {"otherTimeUp", other.isTimeUp},
                  {"coinsBefore", coinsBefore_},
                  {"coinsAfter", Coins()}};
        if (o_.ranked) {
            const bool rated = client && client->ratingUpdates() != ratingsSeen_ && client->lastRatingUpdate();
            if (rated) {
                const RatingUpdate& u = *client->lastRatingUpdate();
                line["result"] = u.outcome == RankedOutcome::Win ? "win" : u.outcome == RankedOutcome::Loss ? "lose" : "tie";
                line["ratingBefore"] = u.before;
                line["ratingAfter"] = u.after;
                line["leaguePoints"] = u.leaguePoints;
                ratingsSeen_ = client->ratingUpdates();
            } else {
                line["ratingBefore"] = nullptr;  // the server did not rate this race
                line["ratingAfter"] = nullptr;
            }
        }
        std::cout << line.dump() << std::endl;
        if (GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance) screen->OnExitGameButton();
        return true;
    }

    Scene& scene_;
    const PlayCommandOptions& o_;
    bool asked_ = false, wasInRoom_ = false, idPrinted_ = false, racing_ = false, reported_ = false;
    bool startPressed_ = false, leftOnPurpose_ = false, failed_ = false, counted_ = false;
    bool saidOnWorld_ = false, saidInRoom_ = false;
    double lobbyAt_ = -1.0;
    int racesDone_ = 0;
    uint32_t ratingsSeen_ = 0;
    int64_t coinsBefore_ = 0;
    // The two -10.0 values lie far enough back that the first stake request and the first ready
    // press pass their time tests even at scene time 0.
    double betAskedAt_ = -10.0, readyAt_ = -10.0, raceStartedAt_ = 0.0, reportAt_ = 0.0, fightAt_ = -1.0;
    std::string why_;
};

}  // namespace

int RunPlayCommand(const PlayCommandOptions& o) {
    std::filesystem::path folder = o.dataDir;
    if (folder.empty()) folder = std::filesystem::temp_directory_path() / ("revline-bot-" + std::to_string(::getpid()));
    // A folder that takes no saves would leave every race unpaid while the bot waited.
    if (std::string error; !CheckWritableFolder(folder, "--data-dir", error)) {
        std::cerr << "revline-bot play: " << error << "\n";
        return 2;
    }
    SetDataFolderOverride(folder);
    const std::string server = FormatServerAddress(o.server);
    ::setenv(RoomServiceSettingsSO::kServerOverrideVariable, server.c_str(), 1);

    std::string error;
    const auto plan = ParseRaceDriver(o.driver, error);
    if (!plan) {
        std::cerr << "revline-bot play: " << error << "\n";
        return 2;
    }
    // Each bot draws its own friend room ids, tracks and times of day.
    Random::InitState(std::random_device{}());
    Scene scene;
    if (!Templates::LoadScene(scene, "main")) {
        std::cerr << "revline-bot play: the game's scene would not load\n";
        return 1;
    }
    scene.CreateGameObject("Bot Driver").AddComponent<RaceDriver>().plan = *plan;
    if (SaveLoadSystem* saves = SaveLoadSystem::Instance) {
        if (!o.name.empty()) saves->playerData().SetPlayerName(o.name);
        if (o.nation >= 0) saves->playerData().NationIndex = o.nation;
        if (o.bike >= 0) {
            auto catalogue = XeLibrarySO::GetLocalFile();
            if (!catalogue || o.bike >= catalogue->Length()) {
                std::cerr << "revline-bot play: no bike " << o.bike << " in the catalogue\n";
                return 2;
            }
            saves->SetXeDangChon(o.bike);
        }
        saves->Save_PlayerData();
    }

    RiderTrace trace;
    if (!trace.open(o.trace)) {
        std::cerr << "revline-bot play: cannot write the trace file " << o.trace << "\n";
        return 1;
    }
    Player player(scene, o);
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    // Stopped (Ctrl-C, a service manager): the bot leaves as a game closed by its player does.
    InstallStopSignals();
    while (!StopRequested() && player.Step()) {
        scene.Tick(kFrame);
        trace.sample(scene);
        // Paced at the frame rate: the other player and the server live in wall-clock time.
        next += std::chrono::microseconds(int64_t(kFrame * 1e6));
        std::this_thread::sleep_until(next);
        if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(o.timeoutSeconds)) {
            std::cerr << "revline-bot play: gave up after " << o.timeoutSeconds << " s\n";
            return 1;
        }
    }
    // A moment for the leave or the last report to reach the server.
    for (int i = 0; i < 20; ++i) {
        scene.Tick(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    if (player.failed()) {
        std::cerr << "revline-bot play: " << player.why() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace rl::bot
