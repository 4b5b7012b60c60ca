// Frame cost of an online race against an offline one: the race scene with this client's own
// rider ridden by the built-in driver and the other player's copy fed by its stream and pose
// (through the server's own core in this process), next to the same scene racing the computer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/LocalRace.h"
#include "economy/InMatchInformationSO.h"
#include "economy/SaveLoadSystem.h"
#include "frontend/CanvasManager.h"
#include "online/NetworkGameController.h"
#include "online/NetworkPlayerController.h"
#include "platform/core/DataFolder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/net/LoopbackService.h"
#include "platform/net/RoomServicePump.h"
#include "race/GamePlayCanvasManager.h"
#include "race/PlayerController.h"
#include "race/TrackItemSetting.h"

namespace {

constexpr float kFrame = 1.f / 60.f;

// Points the game's data at a temporary folder and silences the log for as long as it lives.
// Declared first in each benchmark, so that it is destroyed after the scene that uses the folder.
struct Folder {
    Folder() {
        path = std::filesystem::temp_directory_path() / "revline-netrace-bench";
        std::filesystem::create_directories(path);
        rl::SetDataFolderOverride(path);
        rl::Log::SetQuiet(true);
    }
    ~Folder() {
        // The caches are emptied while the override still holds, so the next benchmark starts
        // without what this one loaded; the folder is deleted last.
        rl::Resources::Clear();
        rl::Templates::Clear();
        rl::Log::SetQuiet(false);
        rl::SetDataFolderOverride({});
        std::filesystem::remove_all(path);
    }
    std::filesystem::path path;
};

// The online race on the line, both riders built, the driver about to press its button.
struct OnlineRace {
    // Declared first and so destroyed last: the scene's client and the peer both hold links made
    // by this service.
    std::unique_ptr<rl::LoopbackService> service;
    std::unique_ptr<rl::Scene> scene;
    std::unique_ptr<rl::RoomClient> peer;
    int32_t otherView = 0;
    rl::Vec3 otherPose{0.f};

    // Walks both players through connecting, the room, the match settings and the countdown, with
    // frames in between because messages only move when Frame runs. Returns false as soon as a
    // stage checked here has not come about.
    bool Prepare() {
        std::string error;
        service = rl::LoopbackService::Create(error);
        if (!service) return false;
        scene = std::make_unique<rl::Scene>();
        scene->setPresentationCulled(true);
        if (!rl::Templates::LoadScene(*scene, "race")) return false;
        // Makes a link factory for one client. The address is copied into it because the client
        // may call it after this function has returned; this is captured too, so the OnlineRace
        // must stay where it is.
        auto links = [this](std::string address) {
            return [this, address](const rl::ServerAddress&) { return service->MakeRoomLink(address); };
        };
        scene->System<rl::RoomServicePump>().SetClient(std::make_unique<rl::RoomClient>(links("10.9.0.1")));
        // A tick of no length lets the components start before their instances are used below.
        scene->Tick(0.f);
        if (rl::CanvasManager* canvas = rl::CanvasManager::Instance) canvas->mainState = rl::MainState::GamePlayState;
        rl::GamePlayCanvasManager::Instance->gameObject().SetActive(true);
        peer = std::make_unique<rl::RoomClient>(links("10.9.0.2"));
        rl::RoomServiceSettingsSO settings;
        settings.AppIdRealtime = "revline";
        rl::RoomClient& mine = client();
        mine.ConnectTo({"loopback", 1}, settings, "bench-master", "token-of-bench-master-0123456789");
        peer->ConnectTo({"loopback", 1}, settings, "bench-other", "token-of-bench-other-0123456789");
        Frames(5);
        mine.CreateRoom("bench", rl::RoomOptions{2, false, true});
        Frames(5);
        peer->JoinRoom("bench");
        Frames(5);
        if (!peer->InRoom()) return false;
        // The match settings are filled in before the start signal is sent and the track is
        // spawned.
        auto match = rl::InMatchInformationSO::GetLocalFile();
        match->networkType = rl::NetworkType::NetworkRace;
        match->isMaster = true;
        match->trackIndex = 0;
        match->distanceIndex = 1;
        peer->SetCustomProperties({{"InRoom_IsOcReady", true}});
        Frames(3);
        mine.RPC(1, "ReceiveStartMatchSignal", rl::RpcTarget::AllViaServer);
        Frames(3);
        rl::GamePlayCanvasManager::Instance->SpawnTrack();
        rl::NetworkGameController::Instance->RefreshGamePlay();
        const rl::TrackItemSetting* track = rl::NetworkGameController::Instance->trackItemSetting;
        if (!track) return false;
        // Set only now, as the frames run during setup have already pushed otherPose forward:
        // Frames(5) writes at index 0 and 3, which adds 2 times 1.5.
        otherPose = track->OcSpawnTransform->position();
        const auto made = peer->Instantiate(rl::NetworkGameController::kRiderTemplate, otherPose, rl::IdentityQuat());
        if (!made) return false;
        otherView = made->viewId;
        scene->CreateGameObject("Race Driver").AddComponent<rl::RaceDriver>();
        peer->SetCustomProperties({{rl::NetworkGameController::kReadyProperty, true}});
        // Through the countdown: the frames measured are racing ones.
        for (int i = 0; i < 600; ++i) {
            // At most 600 frames, ten seconds of game time, for the countdown; if the signal has
            // not come by then, the setup fails.
            Frame(i);
            if (auto* mine = rl::NetworkPlayerController::MineInstance(); mine && mine->DebaSignal) return true;
        }
        return false;
    }
    // The pump owns this client after SetClient, so it is fetched from there instead of being kept
    // here.
    rl::RoomClient& client() { return scene->System<rl::RoomServicePump>().client(); }
    // One frame of both players; the other streams at the room's rate (every third frame).
    void Frame(int index) {
        // The service's clock moves by the same frame time as the scene. The peer then sends
        // before the scene ticks.
        service->Advance(kFrame);
        if (index % 3 == 0) {
            // One write covers three frames: 30 / 60 * 3 = 1.5 along z, which keeps the other
            // rider at 30 per second.
            otherPose.z += 30.f * kFrame * 3.f;
            peer->WriteStream(otherView, {true, true, 0.6f, false, 0.7f, 110.f, 1.f, 0.3f});
            peer->WriteTransform(otherView, otherPose, rl::IdentityQuat());
        }
        peer->Service();
        scene->Tick(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame(i);
    }
};

void BM_OnlineRaceFrame(benchmark::State& state) {
    Folder folder;
    OnlineRace race;
    if (!race.Prepare()) {
        state.SkipWithError("the online race could not be set up");
        return;
    }
    int index = 0;
    for (auto _ : state) {
        race.Frame(index++);
        // A long run goes past the finish; the frames after it still carry both riders.
    }
}
// A fixed 900 iterations, 15 seconds of racing, so that this and the offline benchmark time the
// same number of frames.
BENCHMARK(BM_OnlineRaceFrame)->Unit(benchmark::kMicrosecond)->Iterations(900);

// The counterpart without a service or a peer: the same frame time, driver component and culling
// setting, with timing that likewise begins once the rider's signal is set.
void BM_OfflineRaceFrame(benchmark::State& state) {
    Folder folder;
    rl::Scene scene;
    scene.setPresentationCulled(true);
    rl::LocalRaceSetup setup;
    setup.bike = 1;
    setup.missionIndex = 1;
    setup.trackIndex = 0;
    setup.daytime = 1;
    std::string error;
    if (!rl::PrepareLocalRace(scene, setup, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    scene.CreateGameObject("Race Driver").AddComponent<rl::RaceDriver>();
    // The instance is tested on each pass because it may not exist yet; 900 frames give the start
    // 15 seconds.
    for (int i = 0; i < 900 && !(rl::PlayerController::Instance && rl::PlayerController::Instance->DebaSignal); ++i)
        scene.Tick(kFrame);
    // The loop also ends when its frames run out, so the signal is checked again before anything
    // is timed.
    if (!rl::PlayerController::Instance || !rl::PlayerController::Instance->DebaSignal) {
        state.SkipWithError("the offline race did not start");
        return;
    }
    for (auto _ : state) scene.Tick(kFrame);
}
BENCHMARK(BM_OfflineRaceFrame)->Unit(benchmark::kMicrosecond)->Iterations(900);

}  // namespace

BENCHMARK_MAIN();
