/*
 * Turns the command line into one run of the game, or hands it to a `sim` tool from a registry
 * that tools fill before main() starts. RunApp checks the options first, then builds the scene,
 * opens the sound and loads a menu scene, a race or a recording into it. From there the run goes
 * either to a window, steered by hooks on the options struct, or to a plain loop of ticks with a
 * report at the end. The scene, the sound and the script player live on RunApp's stack and the
 * hooks refer to them, so they must outlive the run.
 */
#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include "options/CommandLineOptions.h"

#include "platform/ads/AdService.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/net/RoomServiceSettingsSO.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/StartupTimeline.h"
#include "platform/json/FieldIO.h"
#include "platform/core/StopSignal.h"
#include "platform/core/Templates.h"
#include "platform/window/SdlLoader.h"
#include "platform/window/WindowedRun.h"
#include "app/CommandLine.h"
#include "app/LocalRace.h"
#include "frontend/CanvasManager.h"
#include "frontend/PlayMainStateController.h"
#include "platform/core/GameObject.h"
#include "race/GameController.h"
#include "race/GamePlayCanvasManager.h"
#include "app/RecordedRace.h"
#include "platform/core/PrintableText.h"
#include "race/replay/RecordingLibrary.h"
#include "race/replay/ReplayViewer.h"
#include "presentation/DynoGraphManager.h"
#include "presentation/GraphicSettingSO.h"
#include "app/SceneReport.h"
#include "app/UiScriptPlayer.h"
#include "platform/ui/UiSystem.h"

namespace rl {
namespace {

// At this floor a frame of 1/60 s already owes about 17 physics steps, and the longest frame
// allowed, 1 s, owes 1000.
constexpr double kMinFixedStep = 0.001;

struct SimEntry {
    std::string summary;
    SimTool tool;
};

// The map is a local static because tools register from static initialisers in other source files,
// whose order is not defined; it is built on the first call, whichever file makes it. Being a map,
// it lists the tools by name in the help.
std::map<std::string, SimEntry>& simTools() {
    static std::map<std::string, SimEntry> tools;
    return tools;
}

// argv[0] is the word "sim" here, since RunApp has dropped the program name. For `revline sim
// drivetrain --csv` this sees argc 3 and the tool gets argc 2.
int RunSim(int argc, char** argv) {
    auto& tools = simTools();
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::cout << "usage: revline sim <tool> [options]\n\ntools:\n";
        for (const auto& [name, entry] : tools) std::cout << "  " << name << "  " << entry.summary << "\n";
        if (tools.empty()) std::cout << "  (none yet)\n";
        // The usage text is the same in both cases, but a missing tool name is an error (2) while
        // asking for help is not (0).
        return argc < 2 ? 2 : 0;
    }
    auto it = tools.find(argv[1]);
    if (it == tools.end()) {
        std::cerr << "revline sim: unknown tool '" << argv[1] << "' (see 'revline sim --help')\n";
        return 2;
    }
    // The tool's own name becomes its argv[0], where an option parser expects the program name.
    return it->second.tool(argc - 1, argv + 1);
}

}  // namespace

// Returns true only so that a namespace-scope constant can be initialised with the call. A second
// registration under the same name replaces the first.
bool RegisterSimTool(const std::string& name, std::string summary, SimTool tool) {
    simTools()[name] = {std::move(summary), std::move(tool)};
    return true;
}

// The first screen a player can use: the play menu once it has opened, or a race started on
// its own once its fight button is up (it takes a tap from that frame on; the speedometer
// starts a moment later).
bool FirstScreenUsable() {
    // A race that is not ready yet does not settle the answer: the test falls through to the menu
    // below.
    if (const GameController* game = GameController::Instance;
        game && game->gameControllerState == GameControllerState::ReadyToPlay && GamePlayCanvasManager::Instance &&
        GamePlayCanvasManager::Instance->FightButton && GamePlayCanvasManager::Instance->FightButton->activeInHierarchy())
        return true;
    const CanvasManager* canvas = CanvasManager::Instance;
    // The state alone is not enough; the camera group has to be active in the hierarchy as well.
    return canvas && canvas->mainState == MainState::PlayState && canvas->PlayState_CameraGroup &&
           canvas->PlayState_CameraGroup->activeInHierarchy();
}

// How long the first screen waits on purpose before it opens (its slide-in), in seconds: part
// of the screen's own animation, told apart from start-up.
double FirstScreenOpeningDelay(bool race) {
    // A missing instance reads as no delay, so this has to be asked after the scene is loaded, as
    // RunApp does.
    if (race) return GamePlayCanvasManager::Instance ? GamePlayCanvasManager::Instance->OpenStateDelayTimes : 0.0;
    return PlayMainStateController::Instance ? PlayMainStateController::Instance->OpenStateDelayTimes : 0.0;
}

// Returns 2 when the command line or a file it names is refused, and 1 when the sound, the scene
// or the dyno panel could not be set up. Checks that need no scene come before the scene is made,
// so a mistyped option costs no loading.
int RunApp(int argc, char** argv) {
    // Taken before anything else, so the start-up timeline includes the parsing of the options.
    const auto launched = std::chrono::steady_clock::now();
    // Decided before the game's options are declared, because each tool parses its own. Only the
    // first argument counts.
    if (argc >= 2 && std::string(argv[1]) == "sim") return RunSim(argc - 1, argv + 1);

    cxxopts::Options options("revline", "RevLine - motorbike drag racing");
    options.add_options()
        ("headless", "run the scene with no window, no GL and a silent audio device")
        ("frames", "stop after this many frames (0: a window runs until closed, a headless run stops after 600)",
         cxxopts::value<int>()->default_value("0"))
        ("frame-time", "fixed frame length in seconds (headless runs default to 1/60)", cxxopts::value<double>())
        ("fixed-step", "physics step length in seconds (0.001 to 1)", cxxopts::value<double>()->default_value("0.02"))
        ("seed", "seed of the random source", cxxopts::value<unsigned>())
        ("data-dir", "folder for saves and the log (default: $REVLINE_DATA_DIR or the XDG data folder)",
         cxxopts::value<std::string>())
        ("content-dir", "folder of the game's content", cxxopts::value<std::string>())
        ("server", "the room and chat server as host:port (ENet) or ws://host:port (default: $REVLINE_SERVER or the settings asset's)",
         cxxopts::value<std::string>())
        ("scene", "scene to load from content/scenes", cxxopts::value<std::string>()->default_value("main"))
        ("screenshot", "write the last frame to this PNG file and exit (with --frames N: after N frames)",
         cxxopts::value<std::string>())
        ("width", "window width (a headless run lays the interface out for this size too)", cxxopts::value<int>()->default_value("1280"))
        ("height", "window height (a headless run's interface too)", cxxopts::value<int>()->default_value("720"))
        ("no-shadows", "draw no shadows")
        ("no-msaa", "draw without anti-aliasing")
        ("ads", "how the house ads behave: ok, fail-load or fail-show", cxxopts::value<std::string>()->default_value("ok"))
        ("dyno", "open the dyno panel over the race, recording the player's bike")
        ("profile", "print the median and 99th-percentile frame times at exit")
        ("audio-capture", "write the sound the mixer played to this 16-bit PCM WAV file", cxxopts::value<std::string>())
        ("ui-script", "play this script on the interface as a player would (taps, drags, typing, expectations; "
                      "see src/app/UiScript.h); exit 3 when an expectation fails, 2 for a malformed script",
         cxxopts::value<std::string>())
        ("race", "play an offline race (the race options below) instead of a scene; without --driver you ride")
        ("verbose", "print the log's information lines on the terminal too (they are always in revline.log)")
        ("replay", "watch this race recording, or a folder's newest (PAUSE, x0.25, RESTART, the scrubber, NEXT RUN; "
                   "CLOSE ends the run)",
         cxxopts::value<std::string>())
        ("h,help", "show this help");
    // Has to come before parse(), which throws on an option it has not been told about.
    AddLocalRaceOptions(options, "");

    cxxopts::ParseResult args;
    try {
        args = options.parse(argc, argv);
    } catch (const cxxopts::exceptions::exception& e) {
        std::cerr << "revline: " << e.what() << " (see 'revline --help')\n";
        return 2;
    }
    // The game takes no free-standing words, so a forgotten dash, as in `frames 10`, is refused
    // rather than dropped.
    if (!args.unmatched().empty()) {
        std::cerr << "revline: unexpected argument '" << args.unmatched().front() << "' (see 'revline --help')\n";
        return 2;
    }
    if (args.count("help")) {
        std::cout << options.help() << "\nTools: revline sim --help\n";
        return 0;
    }
    if (!RefuseEmptyValues(args, {"data-dir", "content-dir", "audio-capture", "screenshot", "ui-script", "scene"}, "revline"))
        return 2;

    const int frames = args["frames"].as<int>();
    // The range test below is written as "not inside the range", so that NaN, which fails every
    // comparison, is refused too.
    const double fixedStep = args["fixed-step"].as<double>();
    if (frames < 0) {
        std::cerr << "revline: --frames must be 0 or more\n";
        return 2;
    }
    // Below a millisecond a frame would owe thousands of physics steps.
    if (!(fixedStep >= kMinFixedStep && fixedStep <= 1.0)) {
        std::cerr << "revline: --fixed-step must be from 0.001 to 1 second\n";
        return 2;
    }
    // The race options mean nothing to a run of the menus; saying so beats ignoring them.
    for (const char* option : {"bike", "mission", "track", "daytime", "ghost"})
        if (args.count(option) && !args.count("race")) {
            std::cerr << "revline: --" << option << " needs --race\n";
            return 2;
        }
    // Headless runs use this value as it stands; a window uses it only under the conditions tested
    // where window.frameTime is set.
    double frameTime = 1.0 / 60.0;
    if (args.count("frame-time")) {
        frameTime = args["frame-time"].as<double>();
        if (!(frameTime > 0.0 && frameTime <= 1.0)) {
            std::cerr << "revline: --frame-time must be above 0 and at most 1 second\n";
            return 2;
        }
    }
    // Both folders must be set before they are first used: the log file below opens in the data
    // folder, and the scene reads the content folder.
    if (args.count("data-dir")) SetDataFolderOverride(args["data-dir"].as<std::string>());
    if (args.count("content-dir")) SetContentFolder(args["content-dir"].as<std::string>());
    if (args.count("server")) {
        const std::string server = args["server"].as<std::string>();
        // Parsed only as a check. The text itself travels on through the environment, replacing a
        // value already set there.
        if (!ParseServerAddress(server)) {
            std::cerr << "revline: --server must be host:port, ws://host:port or wss://host:port (a port from 1 to 65535)\n";
            return 2;
        }
        // The same override the environment gives, read whenever the game connects.
        ::setenv(RoomServiceSettingsSO::kServerOverrideVariable, server.c_str(), 1);
    }
    // A given seed makes a run reproducible; otherwise every run plays differently.
    Random::InitState(args.count("seed") ? args["seed"].as<unsigned>() : std::random_device{}());

    Log::SetVerbose(args.count("verbose") > 0);
    Log::SetFile((DataFolder() / "revline.log").string());
    StartupTimeline startup(launched);
    // A stopped game leaves its room as a closed one does.
    InstallStopSignals();

    const bool headless = args.count("headless") > 0;
    // A window is coming: its libraries load while the scene is read.
    std::optional<SdlPreload> sdlPreload;
    // An optional, so a headless run never creates the preloader; once created it lives until
    // RunApp returns.
    if (!headless) sdlPreload.emplace();
    // The whole script is read first: a malformed line stops the run before anything happens.
    std::optional<UiScript> uiScript;
    if (args.count("ui-script")) {
        std::string error;
        uiScript = LoadUiScript(args["ui-script"].as<std::string>(), error);
        // FirstScreenshotLine gives 0 when the script takes no screenshot. Here the script has
        // loaded well and the error is added afterwards, which is why the test below looks at both
        // the script and the error text.
        if (uiScript && headless && FirstScreenshotLine(*uiScript))
            error = uiScript->file + ":" + std::to_string(FirstScreenshotLine(*uiScript)) + ": screenshot needs a window; drop --headless";
        if (!uiScript || !error.empty()) {
            std::cerr << "revline: --ui-script: " << error << "\n";
            return 2;
        }
    }
    if (headless && args.count("screenshot")) {
        std::cerr << "revline: --screenshot needs a window; drop --headless\n";
        return 2;
    }
    // Checked for headless runs as well, because their interface is laid out for this size.
    if (args["width"].as<int>() <= 0 || args["height"].as<int>() <= 0) {
        std::cerr << "revline: --width and --height must be above 0\n";
        return 2;
    }

    const auto adBehaviour = ParseHouseAdBehaviour(args["ads"].as<std::string>());
    if (!adBehaviour) {
        std::cerr << "revline: --ads must be ok, fail-load or fail-show\n";
        return 2;
    }

    // Declared before the sound and the script player, which both hold on to it: locals are
    // destroyed in reverse order, so the scene goes last of the three.
    Scene scene;
    scene.setFixedDeltaTime(float(fixedStep));
    // Set before the scene has any objects, so the first ad they ask for already behaves as
    // chosen.
    scene.System<AdService>().UseHouseAds(*adBehaviour);
    // Switched off on the command line: the game starts with these graphic choices off.
    if (auto graphics = GraphicSettingSO::GetLocalFile(); graphics && (args.count("no-shadows") || args.count("no-msaa"))) {
        // The flags can only switch a choice off; without them the setting keeps what it holds.
        if (args.count("no-shadows")) graphics->CurrentGraphicSetting.EnableShadow = false;
        if (args.count("no-msaa")) graphics->CurrentGraphicSetting.AntiAliasing = false;
    }
    // Sound: the device in a played window; silent, frame-clocked mixing (reproducible) in
    // headless and screenshot runs. Closed when the run ends, finishing the capture file.
    AudioDevice::Options audioOptions;
    audioOptions.realtime = !headless && !args.count("screenshot");
    // A played window makes the game's clips ahead, but only once its first screen is up: made
    // during the start they would take a core from it, and the first screen asks for what it
    // needs itself (made at once, or in the background ahead of the rest).
    const bool prefetchClips = !headless;
    if (args.count("audio-capture")) audioOptions.capturePath = args["audio-capture"].as<std::string>();
    startup.Mark("options and log");
    AudioRun audio(scene, audioOptions);
    if (!audio.ok()) {
        std::cerr << "revline: --audio-capture: " << audio.error() << "\n";
        return 1;
    }
    startup.Mark("sound device");
    // The capture file is finished before the exit code is settled: a run that could not
    // write it has failed.
    const auto finished = [&audio](int code) {
        // A code that already tells of a failure is kept: if the capture cannot be finished, 0
        // becomes 1 but a 3 from a script stays 3. Every return after the run has to pass through
        // here.
        if (audio.Finish()) return code;
        std::cerr << "revline: --audio-capture: " << audio.error() << "\n";
        return code == 0 ? 1 : code;
    };
    // The counters run on for the whole process, so the scene's share is a difference: 5 files
    // before and 45 after are noted as 40.
    const JsonFileReads contentBefore = JsonFilesRead();
    // Replaced by "race" below when a recording or a race is opened; --scene is then not used.
    std::string sceneName = args["scene"].as<std::string>();
    std::optional<RaceRecording> replay;
    if (args.count("replay")) {
        std::string error;
        const std::filesystem::path named = args["replay"].as<std::string>();
        std::error_code ec;
        // With an error code the call does not throw. A path that cannot be examined counts as no
        // folder and goes to ReadRecordingFile, which supplies the message.
        if (std::filesystem::is_directory(named, ec)) {
            // A folder (the data folder's replays, say): its newest readable recording.
            RecordingLibrary folder(named);
            // The first file that opens wins and the rest are left alone, so the choice follows
            // the order of Files(). Files that cannot be read are passed over.
            for (const auto& file : folder.Files())
                if ((replay = folder.Open(file))) break;
            if (!replay) error = "no readable recording in '" + Printable(named.string(), 512) + "'";
        } else {
            replay = ReadRecordingFile(named, error);
        }
        if (!replay) {
            std::cerr << "revline: --replay: " << error << "\n";
            return 2;
        }
        if (args.count("race")) {
            std::cerr << "revline: --replay and --race are one or the other\n";
            return 2;
        }
    }
    if (replay) {
        // Moves the recording out but leaves the optional engaged, so the later `if (replay)`
        // still tells that this run is a replay.
        if (!OpenReplayScene(scene, std::move(*replay))) {
            std::cerr << "revline: --replay: the race scene could not be loaded\n";
            return 1;
        }
        sceneName = "race";
    } else if (args.count("race")) {
        LocalRaceSetup setup;
        std::optional<RaceDriverPlan> driver;
        std::string error;
        // PrepareLocalRace runs only if the options were read, so the one error string belongs to
        // whichever step failed.
        if (!ReadLocalRaceOptions(args, setup, driver, error) || !PrepareLocalRace(scene, setup, error)) {
            std::cerr << "revline: --race: " << error << "\n";
            return 2;
        }
        // Without a plan no driver object is added, and the player rides.
        if (driver) scene.CreateGameObject("Race Driver").AddComponent<RaceDriver>().plan = std::move(*driver);
        sceneName = "race";
    } else if (!Templates::LoadScene(scene, sceneName)) {
        // The conditions of this chain do the work: the scene is loaded by the test just above,
        // and only then does the next one add a driver for races started from the menus.
        std::cerr << "revline: the scene '" << sceneName << "' could not be loaded\n";
        return 1;
    } else if (!AddMenuRaceDriver(scene, args)) {
        return 2;
    }
    // Comes after the loading, for menus, races and replays alike, so that the panel joins a scene
    // that is already filled.
    if (args.count("dyno")) {
        DynoGraphManager* dyno = DynoGraphManager::EnsureIn(scene);
        if (!dyno) {
            std::cerr << "revline: --dyno: the dyno panel could not be made\n";
            return 1;
        }
        dyno->openWithRace = true;
    }
    startup.Mark("scene");
    const JsonFileReads contentRead = JsonFilesRead();
    startup.Note(std::to_string(contentRead.files - contentBefore.files) + " content files",
                 contentRead.ms - contentBefore.ms);
    // Stays null without --ui-script, and the code below tests the pointer to tell a scripted run
    // from a played one.
    std::unique_ptr<UiScriptPlayer> player;
    if (uiScript) player = std::make_unique<UiScriptPlayer>(scene, std::move(*uiScript), !headless);
    if (!headless) {
        WindowedRunOptions window;
        window.width = args["width"].as<int>();
        window.height = args["height"].as<int>();
        window.frames = frames;
        if (args.count("screenshot")) window.screenshot = args["screenshot"].as<std::string>();
        window.shadows = !args.count("no-shadows");
        window.msaa = !args.count("no-msaa");
        window.profile = args.count("profile") > 0;
        window.startup = &startup;
        // The hooks capture locals by reference. That holds because RunWindowed returns only when
        // the run is over, while those locals are still alive.
        if (prefetchClips) window.started = [&audio] { audio.PrefetchClips(); };
        window.interactive = FirstScreenUsable;
        window.openingDelaySeconds = FirstScreenOpeningDelay(args.count("race") > 0);
        if (replay)
            window.shouldStop = [] { return ReplayViewer::Instance && ReplayViewer::Instance->wasClosed(); };
        // --replay and --race exclude each other, so at most one of these two hooks is set. The
        // test from RaceScreenLeft() is made once and kept in the lambda, so it can carry state
        // from one call to the next.
        if (args.count("race"))
            window.shouldStop = [left = RaceScreenLeft()]() mutable {
                if (!left()) return false;
                Log::Info("home from the race: a race started on its own ends here");
                return true;
            };
        // Wraps whichever hook was set above. The old one is moved into the new lambda before the
        // assignment, so the wrapper calls that one and not itself.
        window.shouldStop = [stop = std::move(window.shouldStop)] {
            if (StopRequested()) {
                Log::Info("asked to stop: the game closes");
                return true;
            }
            // A run of the menus has no earlier hook, and calling an empty std::function would
            // throw, hence the test first.
            return stop && stop();
        };
        // Screenshots are reproducible: fixed frames unless a length is given.
        if (args.count("frame-time") || !window.screenshot.empty() || player) window.frameTime = frameTime;
        if (player) {
            window.beforeTick = [&](float dt) { player->BeforeTick(dt); };
            window.afterTick = [&] {
                // The script looks at the finished frame before it is asked whether it is done, so
                // an expectation met or missed on the last frame still counts. Returning false
                // ends the run.
                player->AfterTick();
                return !player->finished();
            };
            window.exitCode = [&](int code) { return UiScriptExitCode(*player, code); };
        }
        return finished(RunWindowed(scene, window));
    }
    Log::Info("headless run of scene '" + sceneName + "'");
    // No window to measure: the interface is laid out for the screen the options name.
    scene.System<UiSystem>().setScreenSize(Vec2(float(args["width"].as<int>()), float(args["height"].as<int>())));
    // The frame count goes on as given, 0 included: the default of 600 below is not applied to a
    // scripted run, nor is the scene report printed.
    if (player) {
        player->RunHeadless(float(frameTime), frames);
        return finished(UiScriptExitCode(*player, 0));
    }
    // At the default frame length, 600 frames are 10 seconds of game time.
    const int toRun = frames > 0 ? frames : 600;
    SceneReport report(scene);
    // A stop signal only shortens the loop; the report of the frames played is still printed and
    // the run still succeeds.
    for (int i = 0; i < toRun && !StopRequested(); ++i) {
        scene.Tick(float(frameTime));
        report.Sample();
    }
    report.Print(std::cout);
    return finished(0);
}

}  // namespace rl
