#pragma once
// Runs one offline race: a battle race against a computer rider, or a wheelie-training run
// alone. It creates the riders on the spawned track, runs the countdown and decides the win
// when the player crosses the finish line.
#include <memory>

#include "economy/MissionItem.h"
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"
#include "race/GameControllerSettingSO.h"
#include "race/RaceResult.h"

namespace rl {

class TrackItemSetting;

enum class GameControllerState : int32_t { OutGameplay = 0, Initialize = 1, ReadyToPlay = 2, WaitingLight = 3, Fight = 4 };

class GameController : public Component, public SceneInstance<GameController> {
    RL_COMPONENT(GameController)
public:
    static constexpr const char* kLocalPlayerTemplate = "Game Play Object/Local Player Object";
    static constexpr const char* kAiTemplate = "Game Play Object/AI Object";

    GameControllerState gameControllerState = GameControllerState::OutGameplay;
    std::shared_ptr<GameControllerSettingSO> GCsettingSO;
    TrackItemSetting* trackItemSetting = nullptr;  // set by the race screen when it spawns the track
    bool isAiDone = false;

    const MissionItem& missionItem() const { return _missionItem; }
    const RaceResult& missionRaceResult() const { return _misionRaceResult; }
    // Seconds from the green to the computer rider's finish; below 0 while it has not finished.
    float aiRaceTime() const { return _aiRaceTime; }

    void Awake() override;

    // Sets up a race on the spawned track; the race screen calls it.
    void RefreshGamePlay();
    // The fight button: the lights, then the countdown; the race starts when it ends.
    void Fight();
    void OnLocalPlayDone(RaceResult raceResult);
    void OnAiDone();

    template <class V>
    void Fields(V& v) {
        v("gameControllerState", gameControllerState);
        v("trackItemSetting", trackItemSetting);
    }

private:
    void NoteTrainingCompleted();
    Routine DemNguoc(float seconds);

    MissionItem _missionItem;
    RaceResult _misionRaceResult;
    float _aiRaceTime = -1.f;
};

// The start line: a player crossing it before the signal has jumped the start.
class VachXuatPhat : public Component {
    RL_COMPONENT(VachXuatPhat)
public:
    void OnTriggerEnter(Collider& other) override;
};

// The finish line.
class VachDich : public Component {
    RL_COMPONENT(VachDich)
public:
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace rl
