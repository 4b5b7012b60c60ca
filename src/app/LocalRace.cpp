/*
 * Sets up a single race, rides it with nobody at the controls and reads off how it went.
 * Command-line text becomes a LocalRaceSetup and a RaceDriverPlan; PrepareLocalRace loads the race
 * scene and writes the setup into it, and a RaceDriver component then works the screen's own
 * buttons and slider as the plan says. RunLocalRace joins these in a loop of fixed steps, while
 * AddMenuRaceDriver puts the same driver into a scene that its caller runs, where it can also ride
 * online races. The driver keeps its progress in member fields, so Rearm has to clear them before
 * a further race is ridden.
 */
#include "app/LocalRace.h"

#include <charconv>
#include <cstdlib>
#include <iostream>

#include "economy/InMatchInformationSO.h"
#include "economy/MissionListSO.h"
#include "economy/SaveLoadSystem.h"
#include "economy/TrackSO.h"
#include "economy/XeLibrarySO.h"
#include "frontend/CanvasManager.h"
#include "online/NetworkGameController.h"
#include "online/NetworkPlayerController.h"
#include "physics/XeController.h"
#include "platform/core/GameObject.h"
#include "platform/core/PrintableText.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/TextFile.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "race/AiController.h"
#include "race/GameController.h"
#include "race/GamePlayCanvasManager.h"
#include "race/InGameButton.h"
#include "race/InputManager.h"
#include "race/LocalPlayEndingUI.h"
#include "race/PlayerController.h"
#include "race/replay/GhostRider.h"
#include "race/replay/RaceTape.h"
#include "race/replay/RecordingLibrary.h"

namespace rl {
namespace {

// A number of seconds from 0 to 60 and nothing else.
bool ParseSeconds(const std::string& text, float& seconds) {
    // strtof leaves `end` at the first character it could not use, so "1.5s" stops at the 's' and
    // is refused.
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // The range is written as a negated "inside" test so that "nan" fails too: both of its
    // comparisons are false. `seconds` is written only on success, so a refused text leaves the
    // caller's value alone.
    if (text.empty() || *end != '\0' || !(value >= 0.f && value <= 60.f)) return false;
    seconds = value;
    return true;
}

constexpr const char* kRaceScene = "race";
// Seconds on the clutch at the rev ceiling before a launch: enough to fill the over-rev.
constexpr float kLaunchRevSeconds = 1.1f;

}  // namespace

// Checks what it can before it touches the scene: bike, mission and ghost file are all settled
// before LoadScene, so a bad index or an unreadable recording fails with `error` set and the scene
// as it was. A failure after that point leaves the race scene loaded, and the caller should not
// tick it as a race.
bool PrepareLocalRace(Scene& scene, const LocalRaceSetup& setup, std::string& error) {
    auto catalogue = XeLibrarySO::GetLocalFile();
    if (!catalogue) {
        error = "the bike catalogue is missing";
        return false;
    }
    if (setup.bike < 0 || setup.bike >= catalogue->Length()) {
        error = "no bike " + std::to_string(setup.bike) + " (the catalogue has bikes 0 to " +
                std::to_string(catalogue->Length() - 1) + ")";
        return false;
    }
    // The missions belong to a bike and a mission type together, so the same index can be valid
    // for one bike and out of range for another.
    auto lists = MissionListSO::getCurrentMissionLists(*catalogue, setup.bike, setup.missionType);
    const char* kind = setup.missionType == MissionType::BattleRace ? "battle" : "wheelie";
    if (!lists || setup.missionIndex < 0 || size_t(setup.missionIndex) >= lists->missionItems.size()) {
        const size_t count = lists ? lists->missionItems.size() : 0;
        error = std::string("no ") + kind + " mission " + std::to_string(setup.missionIndex) + " for bike " +
                std::to_string(setup.bike) + " (it has " + std::to_string(count) + ")";
        return false;
    }
    // Read this early so that a bad file is reported before the scene is loaded; it is handed to
    // the tape further down, once the scene exists.
    std::optional<RaceRecording> ghost;
    if (!setup.ghostFile.empty()) {
        ghost = ReadRecordingFile(setup.ghostFile, error);
        if (!ghost) {
            error = "--ghost: " + error;
            return false;
        }
    }
    if (!Templates::LoadScene(scene, kRaceScene)) {
        error = "the race scene could not be loaded";
        return false;
    }
    scene.Tick(0.f);  // every Awake and Start of the scene runs before the race is written

    // These singletons are looked up only after the tick above, since it is the scene's own
    // start-up that has to provide them.
    SaveLoadSystem* saves = SaveLoadSystem::Instance;
    auto match = InMatchInformationSO::GetLocalFile();
    if (!saves || !match || !GamePlayCanvasManager::Instance) {
        error = "the race scene lacks its save system, match information or race screen";
        return false;
    }
    if (ghost) RaceTape::In(scene).SetGhost(std::make_shared<const RaceRecording>(std::move(*ghost)));
    saves->SetXeDangChon(setup.bike);
    // The match is filled in completely before the main state changes below, so whatever that
    // change sets up already finds this race's mission, track and daytime.
    match->networkType = NetworkType::LocalRace;
    match->missionType = setup.missionType;
    match->missionItem = lists->missionItems[size_t(setup.missionIndex)];
    match->distanceIndex = match->missionItem.distanceIndex;
    // A negative index means "pick one", so 0 is a real choice and not the unset value; the
    // daytime below follows the same rule.
    if (setup.trackIndex >= 0) {
        match->trackIndex = setup.trackIndex;
    } else {
        match->SetRandomTrack();
    }
    if (setup.daytime >= 0) {
        match->SetDaytimeWithValue(setup.daytime);
    } else {
        match->SetRandomDaytime();
    }
    // Into the race as the play menu goes there: through the main-state machine.
    if (CanvasManager* canvas = CanvasManager::Instance; canvas && canvas->GamePlayStatePannel) {
        canvas->SetMainState_To_GamePlay();
    } else {
        // Without the state panel the state is set by hand and the race screen is told to catch
        // up. That screen was checked for null above, so it can be used directly here.
        if (canvas) canvas->mainState = MainState::GamePlayState;
        GamePlayCanvasManager::Instance->RefreshMainState();
    }
    return true;
}

// Tries the exact names first, then the two forms that carry a value after a prefix. nullopt
// always comes with a message in `error`. "builtin:good" is the plan as it is constructed, with
// nothing changed.
std::optional<RaceDriverPlan> ParseRaceDriver(const std::string& text, std::string& error) {
    RaceDriverPlan plan;
    if (text == "builtin:good") return plan;
    if (text == "builtin:idle") {
        plan.kind = RaceDriverPlan::Kind::Idle;
        return plan;
    }
    if (text == "builtin:mouse") {
        plan.kind = RaceDriverPlan::Kind::Mouse;
        return plan;
    }
    if (text == "builtin:false-start") {
        plan.kind = RaceDriverPlan::Kind::FalseStart;
        return plan;
    }
    // rfind with position 0 is a "starts with" test. "builtin:false-start:1.5" leaves "1.5" and
    // sets falseStartAt to 1.5; a bare trailing colon leaves an empty text, which ParseSeconds
    // refuses. The form without a colon was matched above and keeps the plan's default time.
    if (const std::string prefix = "builtin:false-start:"; text.rfind(prefix, 0) == 0) {
        if (!ParseSeconds(text.substr(prefix.size()), plan.falseStartAt)) {
            error = "builtin:false-start:S takes seconds after the fight button from 0 to 60, not '" + Printable(text) + "'";
            return std::nullopt;
        }
        plan.kind = RaceDriverPlan::Kind::FalseStart;
        return plan;
    }
    if (text.rfind("script:", 0) == 0) {
        const std::string file = text.substr(7);
        // Named by a person: a folder, a device or a huge file is refused, never read.
        std::string body;
        if (!ReadTextFile(file, kMaxScriptBytes, body, error)) {
            error = "cannot read the driver script '" + Printable(file, 1024) + "': " + error;
            return std::nullopt;
        }
        auto events = ParseDrivetrainScript(body, Printable(file, 1024), error);
        // `error` was already filled by the script parser, which was given the printable file name
        // for its messages.
        if (!events) return std::nullopt;
        plan.kind = RaceDriverPlan::Kind::Script;
        plan.script = std::move(*events);
        return plan;
    }
    error = "unknown driver '" + Printable(text) + "' (builtin:good, builtin:idle, builtin:false-start, builtin:mouse, script:<file>)";
    return std::nullopt;
}

namespace {

// "battle:I" or "wheelie:I".
bool ParseMission(const std::string& text, LocalRaceSetup& setup) {
    // "battle:3" splits at the colon into the kind "battle" and the index "3". The mission type is
    // written before the index is checked, so `setup` may be half changed when this returns false
    // and should then be dropped.
    const auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::string kind = text.substr(0, colon);
    if (kind == "battle") {
        setup.missionType = MissionType::BattleRace;
    } else if (kind == "wheelie") {
        setup.missionType = MissionType::RacePointRequest;
    } else {
        return false;
    }
    const std::string index = text.substr(colon + 1);
    auto [end, ec] = std::from_chars(index.data(), index.data() + index.size(), setup.missionIndex);
    // All of the text must be used up: "3x" stops before the 'x', an empty index or one too large
    // for an int sets `ec`, and "-1" parses but is turned down by the last test. Whether the bike
    // really has that mission is left to PrepareLocalRace.
    return ec == std::errc() && end == index.data() + index.size() && setup.missionIndex >= 0;
}

}  // namespace

void AddLocalRaceOptions(cxxopts::Options& options, const std::string& defaultDriver) {
    auto driver = cxxopts::value<std::string>();
    // An empty defaultDriver leaves the option with no default at all, which is how
    // ReadLocalRaceOptions can tell "no driver asked for" from a driver to parse.
    if (!defaultDriver.empty()) driver->default_value(defaultDriver);
    options.add_options("race")
        ("bike", "catalogue index of the bike raced", cxxopts::value<int>()->default_value("0"))
        ("mission", "battle:I or wheelie:I, a mission of that bike's list", cxxopts::value<std::string>()->default_value("battle:0"))
        ("driver", "builtin:good | builtin:idle | builtin:false-start | builtin:mouse | script:<file>", driver)
        ("track", "track index (default: a random one)", cxxopts::value<int>())
        ("daytime", "0 morning, 1 noon, 2 afternoon (default: a random one)", cxxopts::value<int>())
        ("ghost", "race beside this recording's bike, drawn see-through in your lane", cxxopts::value<std::string>());
}

namespace {

// A track index must name a track of the list; -1 asks for a random one.
bool CheckTrackIndex(int index, std::string& error) {
    auto tracks = TrackSO::GetLocalFile();
    // Without a track list the count is 0, so only -1 gets through. With 4 tracks the accepted
    // values are -1 to 3.
    const int count = tracks ? tracks->Length() : 0;
    if (index >= -1 && index < count) return true;
    error = "--track takes 0 to " + std::to_string(count - 1) + ", or -1 for a random track, not " +
            std::to_string(index);
    return false;
}

}  // namespace

// Turns the parsed arguments into a setup and, if there is one, a driver. Track, daytime and ghost
// are touched only when given, so the setup's own defaults stand otherwise. It stops at the first
// bad option with `error` set, and by then earlier options are already stored in `setup`.
bool ReadLocalRaceOptions(const cxxopts::ParseResult& args, LocalRaceSetup& setup, std::optional<RaceDriverPlan>& driver,
                          std::string& error) {
    setup.bike = args["bike"].as<int>();
    const std::string mission = args["mission"].as<std::string>();
    if (!ParseMission(mission, setup)) {
        error = "--mission takes battle:<index> or wheelie:<index>, not '" + mission + "'";
        return false;
    }
    if (args.count("track")) {
        setup.trackIndex = args["track"].as<int>();
        if (!CheckTrackIndex(setup.trackIndex, error)) return false;
    }
    if (args.count("daytime")) {
        setup.daytime = args["daytime"].as<int>();
        if (setup.daytime < 0 || setup.daytime > 2) {
            error = "--daytime takes 0, 1 or 2";
            return false;
        }
    }
    if (args.count("ghost")) setup.ghostFile = args["ghost"].as<std::string>();
    // An empty `driver` together with a true result means that none was named and the option has
    // no default; it is not a failure.
    driver.reset();
    if (args.count("driver") || args["driver"].has_default()) {
        driver = ParseRaceDriver(args["driver"].as<std::string>(), error);
        if (!driver) return false;
    }
    return true;
}

// Adds a driver only when the option was really typed: count() leaves defaults out, so a plain
// start from the menu stays in the player's hands. Having nothing to add counts as success; false
// means that the driver text was refused and the reason printed.
bool AddMenuRaceDriver(Scene& scene, const cxxopts::ParseResult& args) {
    if (!args.count("driver")) return true;
    std::string error;
    auto plan = ParseRaceDriver(args["driver"].as<std::string>(), error);
    if (!plan) {
        std::cerr << "revline: --driver: " << error << "\n";
        return false;
    }
    scene.CreateGameObject("Race Driver").AddComponent<RaceDriver>().plan = std::move(*plan);
    return true;
}

// --- the driver ------------------------------------------------------------------------

void RaceDriver::Press(const char* control, bool down) {
    // Holds or releases a control by setting the pressed flag of its on-screen button, so the
    // state lasts until the next call for the same control. Only the first letter of the name is
    // looked at: 'c' is the clutch, 'b' the brake and anything else the throttle on the wheelie
    // slider. A missing manager, object or button makes the call do nothing.
    InputManager* input = InputManager::Instance;
    if (!input) return;
    GameObject* object = control[0] == 'c' ? input->conButton : control[0] == 'b' ? input->brakeButton : input->wheelieSlider;
    if (InGameButton* button = object ? object->GetComponent<InGameButton>() : nullptr) button->IsPress = down;
}

void RaceDriver::Slide(float value) {
    InputManager* input = InputManager::Instance;
    if (Slider* slider = input && input->wheelieSlider ? input->wheelieSlider->GetComponent<Slider>() : nullptr)
        slider->setValue(value);
}

// One call is one click, unlike Press, which sets a state that lasts. A caller that wants a single
// gear change has to make sure it does not call again on the next frame.
void RaceDriver::Shift(bool up) {
    InputManager* input = InputManager::Instance;
    GameObject* object = input ? (up ? input->nextGearButton : input->preGearButton) : nullptr;
    if (Button* button = object ? object->GetComponent<Button>() : nullptr) button->onClick.Invoke();
}

// Gives the riding code one view of the bike, whether the race is local or online. The local
// player wins if both exist, and nullopt means that there is no rider yet. The `xe` pointer can
// still be null, so check it before using the bike.
std::optional<RaceDriver::Ridden> RaceDriver::Rider() {
    Ridden r;
    if (PlayerController* p = PlayerController::Instance) {
        r = {p->Out_XeController(), p->playerState, p->DebaSignal, p->isFalldown, p->isDebaFailed, p->timer};
    } else if (NetworkPlayerController* n = NetworkPlayerController::MineInstance()) {
        r = {n->Out_XeController(), n->playerState, n->DebaSignal, n->isFalldown, n->isDebaFailed, n->timer};
    } else {
        return std::nullopt;
    }
    return r;
}

// Notes signal, falls and finish times for whoever runs the scene. It must run each frame, because
// falls are counted on the change from up to down, and a fall that begins and ends between two
// calls is not seen.
void RaceDriver::Watch() {
    const double now = scene().time().time;
    if (const auto player = Rider()) {
        // Backdated by what the rider's timer already shows: seen at 8.05 s with the timer at
        // 0.05, the signal is put at 8.0 s. The rival's time below is measured from this moment.
        if (player->DebaSignal && !signalTime) signalTime = now - player->timer;
        if (player->isFalldown && !playerWasDown_) ++playerFalls;
        playerWasDown_ = player->isFalldown;
        if (player->playerState == PlayerState::Done && !playerFinish) playerFinish = player->timer;
    }
    if (AiController* ai = AiController::Instance) {
        if (ai->isFalldown && !aiWasDown_) ++aiFalls;
        aiWasDown_ = ai->isFalldown;
        // The rival's finish is read off the scene clock, so it is only as fine as the frame
        // length, and it needs signalTime first. With the signal at 8.0 s, a rival seen done at
        // 40.5 s gets 32.5.
        if (ai->playerState == PlayerState::Done && !aiFinish && signalTime) aiFinish = now - *signalTime;
    }
}

// Forgets the finished race so that the next one is driven from the beginning: the fight button is
// pressed again, a script replays from its first event and the false start is made anew. The plan
// stays, and so do the fall counts, which therefore add up over restarts.
void RaceDriver::Rearm() {
    playerFinish.reset();
    aiFinish.reset();
    signalTime.reset();
    fightPressed = false;
    fightTime_ = 0.0;
    nextEvent_ = 0;
    playerWasDown_ = aiWasDown_ = false;
    falseStartMade_ = sentBack_ = false;
    launchAt_ = -1.0;
    buttonPressed_ = false;
}

// The online counterpart of the rest of Update. Here the start of the shared countdown, and not
// the button press, sets fightPressed and the zero of sinceFight, so the riding methods can use
// the same times as in a local race.
void RaceDriver::UpdateOnline(NetworkGameController& race) {
    // A race set up again (the next round in the room) starts without its countdown.
    if (fightPressed && !race.countdownStarted()) Rearm();
    Watch();
    if (!fightPressed) {
        GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance;
        if (screen && screen->isPlaying && !buttonPressed_) {
            // Both buttons are tried in one pass, and only those active in the scene are clicked.
            // buttonPressed_ then keeps the driver from clicking again on every frame of the wait,
            // until Rearm clears it.
            for (GameObject* object : {screen->GetReadyButton, screen->FightButton}) {
                Button* button = object && object->activeInHierarchy() ? object->GetComponent<Button>() : nullptr;
                if (!button) continue;
                button->onClick.Invoke();
                buttonPressed_ = true;
            }
        }
        // The clutch is held on the line while the other side gets ready.
        Press("clutch", true);
        if (!race.countdownStarted()) return;
        fightPressed = true;
        fightTime_ = scene().time().time;
    }
    const float sinceFight = float(scene().time().time - fightTime_);
    switch (plan.kind) {
        case RaceDriverPlan::Kind::Idle: break;
        case RaceDriverPlan::Kind::Good: RideGood(sinceFight); break;
        case RaceDriverPlan::Kind::FalseStart: RideFalseStart(sinceFight); break;
        case RaceDriverPlan::Kind::Script: RideScript(sinceFight); break;
        case RaceDriverPlan::Kind::Mouse: RideMouse(sinceFight); break;
    }
}

// Chooses between the online and the local race, then runs in a fixed order: rearm if a new race
// has appeared, watch, press the fight button once, ride. Rearming comes before Watch so that what
// Watch notes belongs to the new race and is not wiped straight after.
void RaceDriver::Update() {
    if (NetworkGameController* race = NetworkGameController::Instance;
        race && race->gameControllerState != GameControllerState::OutGameplay && NetworkPlayerController::MineInstance()) {
        UpdateOnline(*race);
        return;
    }
    GameController* game = GameController::Instance;
    GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance;
    // Once the fight button is pressed the race leaves ReadyToPlay for good; seeing it (or a
    // cleared race) again means a new race, which a restart can set up within one frame.
    if (game && fightPressed &&
        (game->gameControllerState == GameControllerState::OutGameplay ||
         game->gameControllerState == GameControllerState::Initialize ||
         game->gameControllerState == GameControllerState::ReadyToPlay))
        Rearm();
    Watch();
    if (!game || !screen) return;
    if (!fightPressed) {
        // The button is pressed only when the race is ready and its screen is playing; until then
        // the driver simply looks again next frame.
        if (game->gameControllerState != GameControllerState::ReadyToPlay || !screen->isPlaying) return;
        if (Button* fight = screen->FightButton ? screen->FightButton->GetComponent<Button>() : nullptr) {
            fight->onClick.Invoke();
        } else {
            screen->OnFightButton();
        }
        fightPressed = true;
        // Zero point for every plan's timing. The code goes on to ride in this same frame, with
        // sinceFight at 0.
        fightTime_ = scene().time().time;
    }
    const float sinceFight = float(scene().time().time - fightTime_);
    switch (plan.kind) {
        case RaceDriverPlan::Kind::Idle: break;
        case RaceDriverPlan::Kind::Good: RideGood(sinceFight); break;
        case RaceDriverPlan::Kind::FalseStart: RideFalseStart(sinceFight); break;
        case RaceDriverPlan::Kind::Script: RideScript(sinceFight); break;
        case RaceDriverPlan::Kind::Mouse: RideMouse(sinceFight); break;
    }
}

// Decides afresh each frame from the rider's state: let go when done, clutch in while down or not
// ready, rev on the line before the signal, then launch and shift. launchAt_ carries the launch
// across frames: a negative value means none is planned, otherwise it is the scene time at which
// the clutch is let out.
void RaceDriver::RideGood(float sinceFight) {
    const auto player = Rider();
    if (!player || !player->xe) return;
    XeController& xe = *player->xe;
    const double now = scene().time().time;
    if (player->playerState == PlayerState::Done) {
        Press("clutch", false);
        Press("slider", false);
        return;
    }
    if (player->playerState != PlayerState::ReadyToPlay || player->isFalldown) {
        Press("slider", false);
        Press("clutch", true);
        // Dropping the planned launch makes the bike start with a fresh rev once it is standing
        // and ready again.
        launchAt_ = -1.0;
        return;
    }
    Slide(plan.slider);
    const GameController* game = GameController::Instance;
    const float countdown = game && game->GCsettingSO ? game->GCsettingSO->DemNguocSecond : 3.f;
    if (!player->DebaSignal) {
        // On the line: clutch in, and rev into the over-rev zone just before the lights go out.
        Press("clutch", true);
        // With a countdown of 3 s the throttle goes on from 1.9 s after the fight button, which
        // gives the 1.1 s of revving.
        Press("slider", sinceFight >= countdown - kLaunchRevSeconds);
        return;
    }
    // launchAt_ stays at 0 or above until the bike moves. Without the second test, every frame at
    // a standstill would push the launch further back and the clutch would never be let out.
    if (xe.currentSpeed == 0.f && launchAt_ < 0.0) {
        // Standing after the signal (the start, or after being put back): launch, with a rev
        // on the clutch first unless the lights just went out on a revving engine.
        const bool revved = sinceFight >= countdown && sinceFight - countdown < 0.1f;
        // With a 3 s countdown, a first look at 3.02 s launches at once, since the engine was
        // revved on the line. A bike put back and found standing at 9 s is past the 0.1 s window,
        // so it revs for 1.1 s first. launchAt_ is on the scene clock, not counted from the fight
        // button.
        launchAt_ = revved ? now : now + kLaunchRevSeconds;
    }
    if (launchAt_ >= 0.0 && now < launchAt_) {
        Press("clutch", true);
        Press("slider", true);
        return;
    }
    Press("clutch", false);
    Press("slider", true);
    if (xe.currentSpeed > 0.f) launchAt_ = -2.0;  // moving: the next standstill launches again
    // Only a manual gearbox is clicked, and only below the top gear: with a gearLength() of 6,
    // gear 5 may still go up and gear 6 may not.
    if (xe.engineOption.engineProperties().tranmissionType() == TranmissionType::Manual &&
        xe.CurrentGear < xe.engineOption.gearLength() && xe.PhanTramRPM >= 0.99f)
        Shift(true);
}

// Goes through three stages marked by two flags: ride as RideGood until falseStartAt and then
// leave early, wait with the clutch in until the penalty is over, then ride normally. With
// falseStartAt at 1.5 and a countdown of 3, the clutch is let out halfway to the signal.
void RaceDriver::RideFalseStart(float sinceFight) {
    const auto player = Rider();
    if (!player) return;
    if (!falseStartMade_) {
        // Still short of the line at the green: no false start after all, a race like any other.
        if (sinceFight < plan.falseStartAt || (player->DebaSignal && !player->isDebaFailed)) {
            RideGood(sinceFight);
            return;
        }
        // Away before the lights: over the line it goes.
        Press("clutch", false);
        Press("slider", true);
        Slide(plan.slider);
        // The flag waits for the game to report the false start, so the bike keeps driving forward
        // for as many frames as it takes to cross the line.
        if (player->isDebaFailed) falseStartMade_ = true;
        return;
    }
    if (!sentBack_) {
        Press("slider", false);
        Press("clutch", true);
        // Put back on the line (the braking may end within one frame).
        if (!player->isDebaFailed) sentBack_ = true;
        return;
    }
    // RideGood needs no special case here: before the green it holds the bike on the line, and
    // afterwards it finds it standing and plans a new launch.
    RideGood(sinceFight);
}

namespace {

constexpr float kMouseReaction = 0.25f;  // from the green lamps to the press on the gas
constexpr float kMouseToGear = 0.22f;    // from letting go of the gas to the click on GEAR +
constexpr float kMouseBackOnGas = 0.45f; // from letting go to holding the gas again

}  // namespace

// Rides with a single pointer, which cannot hold the gas and click a gear button at once. Each
// upshift is therefore spread over time: let go, click, take the gas again. gasBackAt_ is the
// scene time at which the gas is held again, and a negative value means that no shift is under
// way.
void RaceDriver::RideMouse(float sinceFight) {
    const auto player = Rider();
    if (!player || !player->xe) return;
    XeController& xe = *player->xe;
    const double now = scene().time().time;
    Slide(1.f);  // the pointer on the gas handle: no pull
    const GameController* game = GameController::Instance;
    const float countdown = game && game->GCsettingSO ? game->GCsettingSO->DemNguocSecond : 3.f;
    if (player->playerState != PlayerState::ReadyToPlay || player->isFalldown || !player->DebaSignal ||
        sinceFight < countdown + kMouseReaction) {
        Press("slider", false);
        return;
    }
    if (gasBackAt_ >= 0.0) {
        // The moment of letting go is worked back from gasBackAt_ and not stored. Gas released at
        // 10.0 s gives gasBackAt_ 10.45, the gear click from 10.22 and the gas again from 10.45.
        const double letGo = gasBackAt_ - kMouseBackOnGas;
        // shiftTapped_ limits each release to one click. The click is tested before the return to
        // the gas, so a long frame that jumps past both times still changes gear.
        if (!shiftTapped_ && now >= letGo + kMouseToGear) {
            Shift(true);
            shiftTapped_ = true;
        }
        if (now < gasBackAt_) return;
        gasBackAt_ = -1.0;
    }
    Press("slider", true);
    const bool manual = xe.engineOption.engineProperties().tranmissionType() == TranmissionType::Manual;
    if (manual && xe.CurrentGear < xe.engineOption.gearLength() && xe.PhanTramRPM >= 0.97f) {
        Press("slider", false);
        // Starts the next shift; the block above finishes it over the following frames. In the top
        // gear or with an automatic box this is never reached, and the gas stays held.
        gasBackAt_ = now + kMouseBackOnGas;
        shiftTapped_ = false;
    }
}

void RaceDriver::RideScript(float sinceFight) {
    using K = DrivetrainInput::Kind;
    // A loop and not a single test, so events that share a time, or that fall within one long
    // frame, are all carried out in order. It stops at the first event still to come, so the list
    // has to be sorted by time: a later entry with an earlier time would wait behind it.
    while (nextEvent_ < plan.script.size() && plan.script[nextEvent_].time <= sinceFight) {
        const DrivetrainInput& in = plan.script[nextEvent_++];
        // Used by the on/off controls, where exactly 0.5 still counts as off. The slider takes the
        // value as it is, and the two gear changes ignore it.
        const bool on = in.value > 0.5f;
        switch (in.kind) {
            case K::Clutch: Press("clutch", on); break;
            case K::Throttle: Press("slider", on); break;
            case K::Brake: Press("brake", on); break;
            case K::Slider: Slide(in.value); break;
            case K::ShiftUp: Shift(true); break;
            case K::ShiftDown: Shift(false); break;
            case K::AutoShift:
                // This has no on-screen control here, so it is set on the local player directly;
                // in a race with only a network player the event does nothing.
                if (PlayerController* player = PlayerController::Instance) player->autoShift = on;
                break;
        }
    }
}

RL_REGISTER_COMPONENT(RaceDriver)

// --- a whole race ------------------------------------------------------------------------

LocalRaceOutcome RunLocalRace(const LocalRaceRun& run) {
    LocalRaceOutcome out;
    // Seeded before the scene is loaded, so that whatever draws from Random during set-up already
    // follows run.seed.
    Random::InitState(run.seed);
    Scene scene;
    scene.setPresentationCulled(true);  // nothing is drawn or heard
    if (!PrepareLocalRace(scene, run.setup, out.error)) return out;
    GameObject& driverObject = scene.CreateGameObject("Race Driver");
    RaceDriver& driver = driverObject.AddComponent<RaceDriver>();
    driver.plan = run.driver;

    const float frame = 1.f / 60.f;
    // A cap on the scene clock for races that never get going: with maxRaceSeconds at 120 the loop
    // ends by about 150 s even if no signal is ever given.
    const double limit = 30.0 + run.maxRaceSeconds;  // set-up and countdown, then the race
    double finishedAt = -1.0;
    if (run.loopStarts) run.loopStarts(scene);
    while (scene.time().time < limit) {
        scene.Tick(frame);
        // The scene time of the finish, kept apart from driver.playerFinish, which is the rider's
        // own race time. The wait below is counted on the scene clock.
        if (driver.playerFinish && finishedAt < 0.0) finishedAt = scene.time().time;
        // A race without a rival counts as done on that side, so it can end as soon as the player
        // has finished.
        const bool rivalDone = !AiController::Instance || driver.aiFinish;
        const bool tapeDone = !RaceTape::Instance || !RaceTape::Instance->handingOn();
        // After the player's finish the loop waits for the rival, but no longer than
        // afterFinishSeconds: finished at 40 s with 5 s allowed, it gives up on the rival at 45 s.
        // A tape still handing on holds the loop open beyond that.
        if (finishedAt >= 0.0 && tapeDone && (rivalDone || scene.time().time - finishedAt >= run.afterFinishSeconds))
            break;
        if (driver.signalTime && scene.time().time - *driver.signalTime > run.maxRaceSeconds) break;
    }
    if (run.loopEnded) run.loopEnded(scene);
    // `ok` says that the race could be set up and run, not that it was finished: a run cut off by
    // a time limit still gets here, with `finished` left unset. All the results below are read
    // while the scene is still alive.
    out.ok = true;
    out.simulatedSeconds = scene.time().time;
    out.playerFalls = driver.playerFalls;
    out.aiFalls = driver.aiFalls;
    out.aiFinishTime = driver.aiFinish;
    // The result is taken only with a noted player finish, so an aborted race does not report one.
    if (GameController* game = GameController::Instance; game && driver.playerFinish) {
        out.finished = true;
        out.result = game->missionRaceResult();
    }
    if (GamePlayCanvasManager* screen = GamePlayCanvasManager::Instance) {
        if (auto* panel = screen->LocalPlayEndingPannel ? screen->LocalPlayEndingPannel->GetComponent<LocalPlayEndingUI>() : nullptr)
            out.coinsPaid = panel->paidCoins();
    }
    // A ghost's time is passed on only if its recorded ride reached the finish, while the gap is
    // given for any ghost that has a recording.
    if (const GhostRider* ghost = GhostRider::Instance; ghost && ghost->recording) {
        if (ghost->recording->result.finished) out.ghostTime = ghost->recording->result.time;
        out.ghostGap = ghost->gap();
    }
    if (SaveLoadSystem* saves = SaveLoadSystem::Instance) out.balance = saves->playerData().getMoney();
    if (auto match = InMatchInformationSO::GetLocalFile()) {
        out.trackIndex = match->trackIndex;
        out.daytime = match->GetDaytimeValue();
        out.missionName = match->missionItem.getMissionName();
    }
    return out;
}

// Call it repeatedly: it answers true only after a race has been seen open and is then gone, so
// the time before the first race does not count as having left. A missing controller counts as
// closed, and a call that never comes while the race is open cannot notice it.
bool RaceScreenLeft::operator()() {
    const GameController* game = GameController::Instance;
    const bool open = game && game->gameControllerState != GameControllerState::OutGameplay;
    if (open) wasOpen_ = true;
    return wasOpen_ && !open;
}

}  // namespace rl
