#pragma once
// An online race on the real race scene and content, headless, against the server's own core
// in this process (or a real revline-server): this scene is one player, a bare room client
// is the other. The other player does by hand what its game would do: join, get ready, build
// its rider, stream it, call the race's remote calls.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "frontend/CanvasManager.h"
#include "online/NetworkGameController.h"
#include "online/NetworkPlayerController.h"
#include "online/NetworkRaceScreen.h"
#include "physics/XeController.h"
#include "platform/core/DataFolder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/net/LoopbackService.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomServicePump.h"
#include "platform/net/LoopbackFixture.h"
#include "race/GamePlayCanvasManager.h"
#include "race/TrackItemSetting.h"
#include "support/TempFolder.h"

namespace rl::test {

constexpr float kNetFrame = 1.f / 60.f;
constexpr int32_t kRaceView = 40;  // the race controller's view in the race scene
constexpr int32_t kSpareSceneView = 1;  // a room view nobody answers, for the start call

// What the race screen was asked to show.
struct RecordingRaceScreen : NetworkRaceScreen {
    std::vector<std::string> calls;
    std::string bottom, top;
    bool bottomShown = false, waitShown = false;
    float waitTime = -1.f;
    int results = 0, fightLights = 0;
    std::vector<bool> readyStatus;
    std::vector<std::string> tops;

    void Close_All_GamePlayMessenger() override {
        calls.push_back("close-all");
        bottomShown = waitShown = false;
    }
    void OnReadyToPlayCalled() override { calls.push_back("ready-to-play"); }
    void UpdateReadyStatus(bool isReady) override { readyStatus.push_back(isReady); }
    void Open_GamePlay_BottomMessengerText(MessengerType, const std::string& text) override {
        bottom = text;
        bottomShown = true;
    }
    void Close_GamePlay_BottomMessengerText() override { bottomShown = false; }
    void OnFightCalled() override { calls.push_back("fight-called"); }
    void Open_GamePlay_FightLight() override { ++fightLights; }
    void Open_GamePlay_WaitForOcDone() override { waitShown = true; }
    void Set_GamePlay_WaitForOcDone_Time(float time) override { waitTime = time; }
    void Open_GamePlay_TopMessenger(MessengerType, const std::string& text) override {
        top = text;
        tops.push_back(text);
    }
    void Open_GamePlay_DebaFailed() override { calls.push_back("false-start"); }
    void Close_GamePlay_WheelieCombo() override {}
    void OnNetworkPlayCaculatedRaceResult() override { ++results; }
};

class NetRaceFixture : public ::testing::Test {
protected:
    using LinkFactory = RoomClient::LinkFactory;

    void SetUp() override {
        SetDataFolderOverride(data_.path());
        Resources::Clear();
        Templates::Clear();
        Random::InitState(11);
    }
    void TearDown() override {
        scene_.reset();
        peer_.reset();
        Resources::Clear();
        Templates::Clear();
        SetDataFolderOverride({});
    }

    // Links of the server under test: the in-process core unless a test points elsewhere.
    virtual LinkFactory Links(const std::string& address) {
        return [this, address](const ServerAddress&) { return service_->MakeRoomLink(address); };
    }
    virtual ServerAddress Server() const { return {"loopback", 1}; }
    virtual void AdvanceServer(double seconds) {
        if (service_) service_->Advance(seconds);
    }

    // The race scene as this player, in a room with the other player, both riders on the
    // line. `sceneIsMaster`: this scene created the room.
    void Prepare(bool sceneIsMaster, const std::string& otherName = "Rival", int otherBike = 1) {
        if (!service_ && UsesLoopback()) {
            std::string error;
            service_ = LoopbackService::Create(error);
            ASSERT_TRUE(service_) << error;
        }
        scene_ = std::make_unique<Scene>();
        ASSERT_TRUE(Templates::LoadScene(*scene_, "race"));
        OnSceneLoaded(*scene_);
        RoomServicePump& pump = scene_->System<RoomServicePump>();
        pump.SetClient(std::make_unique<RoomClient>(Links("10.7.0.1")));
        scene_->Tick(0.f);
        ASSERT_TRUE(game() && SaveLoadSystem::Instance && GamePlayCanvasManager::Instance);
        game()->raceScreen = useRaceScreen_ ? nullptr : &screen_;
        // The time limits count the wall clock; here it moves with the frames, at wallRate_.
        game()->wallClock = [this] { return wall_; };
        // In the race screen, as the menus leave it (without its offline set-up).
        if (CanvasManager* canvas = CanvasManager::Instance) canvas->mainState = MainState::GamePlayState;
        GamePlayCanvasManager::Instance->gameObject().SetActive(true);

        settings_.AppIdRealtime = "revline";
        peer_ = std::make_unique<RoomClient>(Links("10.7.0.2"));
        peer_->AddCallbackTarget(&peerLog_);
        peer_->AttachView(kRaceView, &peerLog_);
        ASSERT_TRUE(client().ConnectTo(Server(), settings_, "scene-player", "token-of-scene-player-0123456789"));
        ASSERT_TRUE(peer_->ConnectTo(Server(), settings_, "other-player", "token-of-other-player-0123456789"));
        ASSERT_TRUE(FramesUntil([&] { return client().IsConnected() && peer_->IsConnected(); }, 5.f));

        RoomClient& master = sceneIsMaster ? client() : *peer_;
        RoomClient& opponent = sceneIsMaster ? *peer_ : client();
        const std::string room = "netrace-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(master.CreateRoom(room.substr(0, 30), RoomOptions{2, false, true}));
        ASSERT_TRUE(FramesUntil([&] { return master.InRoom(); }, 5.f));
        ASSERT_TRUE(opponent.JoinRoom(room.substr(0, 30)));
        ASSERT_TRUE(FramesUntil([&] { return opponent.InRoom() && master.players().size() == 2; }, 5.f));

        auto match = InMatchInformationSO::GetLocalFile();
        match->networkType = NetworkType::NetworkRace;
        match->isMaster = sceneIsMaster;
        match->trackIndex = 0;
        match->distanceIndex = 0;
        NetworkPackageData other;
        other.playerName = otherName;
        other.xeIndex = otherBike;
        other.nationIndex = 3;
        match->OcNetworkPackageData() = other;
        (sceneIsMaster ? match->master_networkPackageData : match->Oc_networkPackageData) =
            SaveLoadSystem::Instance->getNetworkPackageData();

        // The room's start: the opponent is ready in the room, the master starts the race.
        ASSERT_TRUE(opponent.SetCustomProperties({{"InRoom_IsOcReady", true}}));
        Frames(3);
        ASSERT_TRUE(master.RPC(kSpareSceneView, "ReceiveStartMatchSignal", RpcTarget::AllViaServer));
        Frames(3);

        GamePlayCanvasManager::Instance->SpawnTrack();
        game()->trackItemSetting = GamePlayCanvasManager::Instance->currentTrack();
        ASSERT_TRUE(game()->trackItemSetting);
        game()->RefreshGamePlay();
        const Transform* otherSpawn =
            sceneIsMaster ? game()->trackItemSetting->OcSpawnTransform : game()->trackItemSetting->MasterSpawnTransform;
        const auto made = peer_->Instantiate(NetworkGameController::kRiderTemplate, otherSpawn->position(), otherSpawn->rotation());
        ASSERT_TRUE(made);
        otherRiderView_ = made->viewId;
        ASSERT_TRUE(FramesUntil([&] { return mine() && copy() && peer_->objects().size() == 2; }, 5.f));
        ASSERT_EQ(game()->gameControllerState, GameControllerState::ReadyToPlay);
        peerLog_.calls.clear();
    }

    virtual bool UsesLoopback() const { return true; }
    // Before the scene's first frame (a renderer may be attached here).
    virtual void OnSceneLoaded(Scene&) {}

    void Frames(int n) {
        for (int f = 0; f < n; ++f) Frame();
    }
    void Frame() {
        wall_ += kNetFrame * wallRate_;
        AdvanceServer(kNetFrame);
        peer_->Service();
        scene_->Tick(kNetFrame);
        peer_->Service();
    }
    void Run(float seconds) { Frames(int(std::lround(seconds / kNetFrame))); }
    template <class Done>
    bool FramesUntil(Done done, float limitSeconds) {
        for (int i = 0, n = int(limitSeconds / kNetFrame); i < n; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    // The other player's ready press, the master's fight call, the countdown over.
    void ReadyAndFight(bool sceneIsMaster) {
        if (sceneIsMaster) {
            ASSERT_TRUE(peer_->SetCustomProperties({{NetworkGameController::kReadyProperty, true}}));
            ASSERT_TRUE(FramesUntil([&] { return !screen_.readyStatus.empty() && screen_.readyStatus.back(); }, 3.f));
            game()->Fight();
        } else {
            game()->Ready();
            ASSERT_TRUE(FramesUntil([&] { return !screen_.readyStatus.empty() && screen_.readyStatus.back(); }, 3.f));
            ASSERT_TRUE(peer_->RPC(kRaceView, NetworkGameController::kFightCall, RpcTarget::AllViaServer));
        }
        ASSERT_TRUE(FramesUntil([&] { return game()->gameControllerState == GameControllerState::Fight; }, 6.f));
    }

    // The other player's finish as its game reports it.
    void OtherFinishes(float time, float speed = 180.f, float points = 40.f) {
        RaceResult r;
        r.time = time;
        r.speed = speed;
        r.RacePoint = points;
        r.isTimeUp = false;
        ASSERT_TRUE(peer_->RPC(kRaceView, NetworkGameController::kDoneCall, RpcTarget::Others, {r.ToJson()}));
    }
    // This scene's rider crosses the line with its own clock at `time`.
    void SceneFinishes(float time, float speed = 170.f) {
        mine()->timer = time;
        mine()->Out_XeController()->currentSpeed = speed;
        mine()->OnCanVachDich();
    }

    RoomClient& client() { return scene_->System<RoomServicePump>().client(); }
    static NetworkGameController* game() { return NetworkGameController::Instance; }
    static NetworkPlayerController* mine() { return NetworkPlayerController::MineInstance(); }
    NetworkPlayerController* copy() {
        NetworkView* view = scene_->System<RoomServicePump>().FindView(otherRiderView_);
        return view ? view->GetComponent<NetworkPlayerController>() : nullptr;
    }

    TempFolder data_;
    std::unique_ptr<LoopbackService> service_;
    RoomServiceSettingsSO settings_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<RoomClient> peer_;
    RoomLog peerLog_;
    RecordingRaceScreen screen_;
    int32_t otherRiderView_ = 0;
    bool useRaceScreen_ = false;  // the scene's own race screen instead of the recording one
    double wall_ = 0.0;           // the wall clock the race controller reads
    double wallRate_ = 1.0;       // wall seconds per second of frames (below 1: frames run fast)
};

}  // namespace rl::test
