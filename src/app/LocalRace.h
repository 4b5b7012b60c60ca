#pragma once
// A whole offline race run through the real race components: the race scene, the match
// information written as the play menu writes it, the race screen's set-up, and a driver
// that works the race controls (fight button, clutch, throttle, wheelie slider, gear
// buttons) as a player would. Behind `revline sim race`, its tests, its benchmark, and the
// game's `--race` option.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "options/CommandLineOptions.h"

#include "app/DrivetrainSim.h"
#include "economy/MissionType.h"
#include "platform/core/Component.h"
#include "race/PlayerState.h"
#include "race/RaceResult.h"

namespace rl {

class NetworkGameController;
class Scene;
class XeController;

struct LocalRaceSetup {
    int bike = 0;                         // catalogue index raced (becomes the chosen bike)
    MissionType missionType = MissionType::BattleRace;
    int missionIndex = 0;                 // into the bike's list of that type
    int trackIndex = -1;                  // -1: a random track
    int daytime = -1;                     // -1: a random time of day
    std::string ghostFile;                // a recording raced beside the player, or none
};

// Loads the race scene into an empty scene, writes the match information and opens the race
// screen. False, with `error` set, for a bike or mission that does not exist.
bool PrepareLocalRace(Scene& scene, const LocalRaceSetup& setup, std::string& error);

// How the driver rides.
struct RaceDriverPlan {
    // Mouse: one pointer, as a player with a mouse alone rides: gas from green, and at a full
    // RPM bar the gas let go, GEAR + tapped, the gas taken again. No clutch, no wheelie.
    enum class Kind { Good, Idle, FalseStart, Script, Mouse };
    Kind kind = Kind::Good;
    std::vector<DrivetrainInput> script;  // Kind::Script; times in seconds after the fight button
    float slider = 0.55f;                 // wheelie slider held while racing (1: no pull)
    float falseStartAt = 0.5f;            // Kind::FalseStart: seconds after the fight button it lets go
};

// Parses "builtin:good", "builtin:idle", "builtin:false-start" (or "builtin:false-start:S", away
// S seconds after the fight button), "builtin:mouse" or "script:<file>".
std::optional<RaceDriverPlan> ParseRaceDriver(const std::string& text, std::string& error);

// The race options `revline --race` and `revline sim race` share: --bike, --mission
// (battle:I or wheelie:I), --driver, --track, --daytime.
void AddLocalRaceOptions(cxxopts::Options& options, const std::string& defaultDriver);
// False, with `error` saying what is wrong, for a bad value. No --driver (when it has no
// default) leaves `driver` empty: a person rides.
bool ReadLocalRaceOptions(const cxxopts::ParseResult& args, LocalRaceSetup& setup, std::optional<RaceDriverPlan>& driver,
                          std::string& error);

// With --driver in a run of the menus (no --race): a RaceDriver that rides every race the
// menus start. False, with the reason on stderr, for a bad --driver.
bool AddMenuRaceDriver(Scene& scene, const cxxopts::ParseResult& args);

// Works the race screen's controls. Presses the fight button once the race is ready, then
// follows its plan.
class RaceDriver : public Component {
    RL_COMPONENT(RaceDriver)
public:
    RaceDriverPlan plan;

    // Seconds since the start signal when the player and the rival crossed the finish line.
    std::optional<double> playerFinish, aiFinish;
    int playerFalls = 0, aiFalls = 0;
    bool fightPressed = false;
    std::optional<double> signalTime;  // scene time of the start signal

    void Update() override;

    template <class V>
    void Fields(V&) {}

private:
    // The bike being ridden: the offline player's, or this client's own rider online.
    struct Ridden {
        XeController* xe = nullptr;
        PlayerState playerState = PlayerState::Initialize;
        bool DebaSignal = false, isFalldown = false, isDebaFailed = false;
        float timer = 0.f;
    };
    static std::optional<Ridden> Rider();
    // An online race: the role's button (get ready, or fight once the other is ready), then
    // the same riding from the countdown on.
    void UpdateOnline(NetworkGameController& race);
    // A new race (a restart, or the next one from the menus) is ridden from its start again.
    void Rearm();
    void Watch();
    void RideGood(float sinceFight);
    void RideFalseStart(float sinceFight);
    void RideScript(float sinceFight);
    void RideMouse(float sinceFight);
    void Press(const char* control, bool down);
    void Slide(float value);
    void Shift(bool up);

    double fightTime_ = 0.0;
    size_t nextEvent_ = 0;
    bool playerWasDown_ = false, aiWasDown_ = false;
    bool falseStartMade_ = false, sentBack_ = false;
    double launchAt_ = -1.0;  // scene time the clutch is dropped after a late start
    double gasBackAt_ = -1.0;  // mouse: scene time the pointer is back on the gas after a shift
    bool shiftTapped_ = false;
    bool buttonPressed_ = false;  // online: the role's button, once per race
};

struct LocalRaceOutcome {
    bool ok = false;
    std::string error;
    RaceResult result;        // the player's; defaults when the player never finished
    bool finished = false;
    std::optional<double> aiFinishTime;
    int playerFalls = 0, aiFalls = 0;
    int64_t coinsPaid = 0;
    int64_t balance = 0;
    int trackIndex = 0;
    int daytime = 0;
    std::string missionName;
    double simulatedSeconds = 0.0;
    // With a ghost: its finish time, and the player's time minus the ghost's when the race ended.
    std::optional<float> ghostTime, ghostGap;
};

struct LocalRaceRun {
    LocalRaceSetup setup;
    RaceDriverPlan driver;
    unsigned seed = 1;
    double maxRaceSeconds = 90.0;   // after the start signal, then the run ends unfinished
    double afterFinishSeconds = 25.0;  // how long to wait for the rival after the player's finish
    // Around the race loop, once the race is set up and after its last frame (benchmarks time
    // the loop and watch its physics world with these).
    std::function<void(Scene&)> loopStarts, loopEnded;
};

// Runs in the current data folder.
LocalRaceOutcome RunLocalRace(const LocalRaceRun& run);

// Whether the player has left the race screen (the home button) after it was open. A race
// started on its own has no menu to go back to, so it ends there.
class RaceScreenLeft {
public:
    bool operator()();

private:
    bool wasOpen_ = false;
};

}  // namespace rl
