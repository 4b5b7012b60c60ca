/*
 * Runs one catalogue bike through a timed input script in a scene of its own and reads back what
 * the dyno panel's charts recorded. The command handler turns arguments into run options, loads
 * and parses the script, then calls the run function and prints either CSV or a summary. The run
 * checks the bike index and ability levels before building anything, then sets up ground, bike,
 * engine, rider and panel in that order and ticks the scene frame by frame. Chart entries carry no
 * clock time, so a list of step times kept beside them is matched to the samples at the end.
 * Failures travel back as an error text in the result, and the handler turns them into exit code
 * 2.
 */
#include "app/DynoSim.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "options/CommandLineOptions.h"

#include "app/App.h"
#include "app/ScriptedRider.h"
#include "economy/AbilityVarible.h"
#include "economy/XeInformationSO.h"
#include "economy/XeLibrarySO.h"
#include "physics/XeController.h"
#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"
#include "platform/core/PrintableText.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/TextFile.h"
#include "platform/ui/LineChart.h"
#include "presentation/DynoGraphManager.h"

namespace rl {
namespace {

constexpr const char* kBikeTemplate = "Game Play Object/Bike Body";
constexpr const char* kGroundTemplate = "Game Play Object/Drag Strip Ground";

// A level outside 1..the bike's maximum is refused rather than clamped: a typo should not
// quietly chart another tuning.
bool CheckLevel(const EngVaribleOnAbiliity& limits, AbilityType type, int level, const char* name, std::string& error) {
    // The upper limit is read from the bike's own data, so the same level can pass for one bike
    // and fail for another.
    const int max = int(limits.maxAbilityLevel(type));
    if (level >= 1 && level <= max) return true;
    error = std::string("--") + name + " must be from 1 to " + std::to_string(max) + " for this bike";
    return false;
}

}  // namespace

// Each early return leaves `ok` false and puts the reason in `error`; only reaching the end sets
// `ok`.
DynoRunResult RunDyno(const DynoRunOptions& options) {
    DynoRunResult result;
    auto library = XeLibrarySO::GetLocalFile();
    if (!library || library->Length() == 0) {
        result.error = "the bike catalogue could not be loaded";
        return result;
    }
    if (options.bike < 0 || options.bike >= library->Length()) {
        result.error = "--bike must be from 0 to " + std::to_string(library->Length() - 1);
        return result;
    }
    auto info = library->getXeInformationSO(options.bike);
    if (!info) {
        result.error = "bike " + std::to_string(options.bike) + " has no record";
        return result;
    }
    result.bikeName = info->xeName;
    const EngVaribleOnAbiliity& limits = info->varibleOnAbility();
    // The checks short-circuit, so the first bad level is the one reported and its message is not
    // overwritten by a later one.
    if (!CheckLevel(limits, AbilityType::EngineForce, options.forceLevel, "force-level", result.error) ||
        !CheckLevel(limits, AbilityType::MaxSpeed, options.speedLevel, "speed-level", result.error) ||
        !CheckLevel(limits, AbilityType::OverflowDuration, options.overflowLevel, "overflow-level", result.error) ||
        !CheckLevel(limits, AbilityType::DashForce, options.dashLevel, "dash-level", result.error))
        return result;
    // The setters are called only after all four levels have passed. The dash level is checked as
    // DashForce but stored through SetCluthsentivityLevel.
    AbilityVarible abilities;
    abilities.SetForceLevel(options.forceLevel);
    abilities.SetMaxspeedLevel(options.speedLevel);
    abilities.SetOverflowdurationLevel(options.overflowLevel);
    abilities.SetCluthsentivityLevel(options.dashLevel);

    Scene scene;
    scene.setFixedDeltaTime(options.step);
    // The ground is built first, and the bike is not attempted if that fails. Either failure ends
    // as a null `xe`, which the single check below reports.
    GameObject* bike = Templates::Instantiate(scene, kGroundTemplate) ? Templates::Instantiate(scene, kBikeTemplate) : nullptr;
    XeController* xe = bike ? bike->GetComponent<XeController>() : nullptr;
    if (!xe) {
        result.error = std::string("the templates \"") + kGroundTemplate + "\" and \"" + kBikeTemplate + "\" could not be built";
        return result;
    }
    xe->KhoiTaoEngine(info->getAdjustEngineOption(abilities));
    if (!xe->isInitialised()) {
        result.error = "the engine of " + info->xeName + " is not usable (see the log)";
        return result;
    }
    bike->AddComponent<ScriptedRider>().SetScript(options.script);
    DynoGraphManager* dyno = DynoGraphManager::EnsureIn(scene);
    if (!dyno || !dyno->ForceChart || !dyno->SpeedChart) {
        result.error = std::string("the dyno panel \"") + DynoGraphManager::kPanelTemplate + "\" could not be built";
        return result;
    }
    // The lambda keeps a raw pointer to a component of this run's scene, so the panel must not use
    // it once `scene` is gone. Both end with this function.
    dyno->sampleSource = [xe] { return xe; };
    dyno->OpenDynoGraph();
    dyno->OnStartRecord();
    result.recordDelayTime = dyno->RecordDelayTime;
    result.maxChartIndex = dyno->MaxChartIndex;

    // When each step of the chart's clock happened, so the samples carry their real time.
    std::vector<double> stepTimes;
    // Notes the scene time whenever a frame moved the chart position, and at most once per frame.
    // That keeps one time per recorded step as long as the chart advances no more than once in a
    // frame.
    auto tick = [&](float dt) {
        const float before = dyno->currentChartPosition;
        scene.Tick(dt);
        if (dyno->currentChartPosition != before) stepTimes.push_back(scene.time().time);
    };
    tick(0.f);  // every Start runs before the first step
    // Rounding matters because 1/60 as a float is slightly too large: 12 s divided by it gives
    // about 719.99996, which truncation would make 719 frames instead of 720.
    for (int i = 0, n = int(std::llround(options.seconds / double(options.frameTime))); i < n; ++i) tick(options.frameTime);

    const auto& forces = dyno->ForceChart->data(0)->entries();
    const auto& speeds = dyno->SpeedChart->data(0)->entries();
    // The two charts are read in pairs, so the shorter one sets the number of samples.
    const size_t count = std::min(forces.size(), speeds.size());
    // The charts hold the newest samples; the oldest of them came at this step.
    const size_t first = stepTimes.size() >= count ? stepTimes.size() - count : 0;
    // With 100 step times and 60 samples, `first` is 40 and sample 0 gets stepTimes[40]. If there
    // are fewer times than samples, pairing starts at 0 and the samples past the last time get
    // 0.0.
    for (size_t i = 0; i < count; ++i)
        result.samples.push_back({forces[i].x, first + i < stepTimes.size() ? stepTimes[first + i] : 0.0, forces[i].y, speeds[i].y});
    result.ok = true;
    return result;
}

int DynoSimMain(int argc, char** argv) {
    cxxopts::Options options("revline sim dyno",
                             "Rides one catalogue bike from a script while the dyno panel records its force and speed");
    // `bike` has no default, which lets the count check further down tell a missing option from
    // index 0.
    options.add_options()
        ("bike", "catalogue index of the bike", cxxopts::value<int>())
        ("force-level", "engine force level", cxxopts::value<int>()->default_value("1"))
        ("speed-level", "top speed level", cxxopts::value<int>()->default_value("1"))
        ("overflow-level", "over-rev duration level", cxxopts::value<int>()->default_value("1"))
        ("dash-level", "dash level", cxxopts::value<int>()->default_value("1"))
        ("script", "script file, or builtin:launch | builtin:hold-wheelie | builtin:full-wheelie",
         cxxopts::value<std::string>()->default_value("builtin:launch"))
        ("seconds", "length of the run", cxxopts::value<double>()->default_value("12"))
        ("csv", "print every sample the charts hold instead of the summary")
        ("h,help", "show this help");
    cxxopts::ParseResult args;
    // Unknown options and values that do not convert, such as a word for --bike, throw here, so
    // the later as<int>() calls read values already converted.
    try {
        args = options.parse(argc, argv);
    } catch (const cxxopts::exceptions::exception& e) {
        std::cerr << "revline sim dyno: " << e.what() << "\n";
        return 2;
    }
    // Help is answered before the required option is checked, so --help works without --bike.
    if (args.count("help")) {
        std::cout << options.help();
        return 0;
    }
    if (!args.unmatched().empty()) {
        std::cerr << "revline sim dyno: unexpected argument '" << Printable(args.unmatched().front()) << "'\n";
        return 2;
    }
    if (!args.count("bike")) {
        std::cerr << "revline sim dyno: --bike N is needed (see --help)\n";
        return 2;
    }
    // No option sets `frameTime` or `step`, so they keep the struct's defaults.
    DynoRunOptions run;
    run.bike = args["bike"].as<int>();
    run.forceLevel = args["force-level"].as<int>();
    run.speedLevel = args["speed-level"].as<int>();
    run.overflowLevel = args["overflow-level"].as<int>();
    run.dashLevel = args["dash-level"].as<int>();
    run.seconds = args["seconds"].as<double>();
    // The condition is a negated range so that NaN, which fails both comparisons, is refused too.
    // The upper limit of 600 s comes to 36000 frames.
    if (!(run.seconds > 0.0 && run.seconds <= 600.0)) {
        std::cerr << "revline sim dyno: --seconds must be above 0 and at most 600\n";
        return 2;
    }
    const std::string scriptName = args["script"].as<std::string>();
    std::string text;
    // rfind from position 0 tests for the prefix only, and substr(8) drops its eight characters,
    // so "builtin:launch" looks up "launch". Anything else is taken as a file path.
    if (scriptName.rfind("builtin:", 0) == 0) {
        text = BuiltinDrivetrainScript(scriptName.substr(8));
        if (text.empty()) {
            std::cerr << "revline sim dyno: no built-in script '" << Printable(scriptName)
                      << "' (builtin:launch, builtin:hold-wheelie, builtin:full-wheelie)\n";
            return 2;
        }
    } else if (std::string error; !ReadTextFile(scriptName, kMaxScriptBytes, text, error)) {
        std::cerr << "revline sim dyno: cannot read the script '" << Printable(scriptName, 1024) << "': " << error << "\n";
        return 2;
    }
    std::string error;
    // The script name is passed along so that a parse error can say which source it came from.
    auto script = ParseDrivetrainScript(text, scriptName, error);
    if (!script) {
        std::cerr << "revline sim dyno: " << error << "\n";
        return 2;
    }
    run.script = std::move(*script);
    const DynoRunResult result = RunDyno(run);
    if (!result.ok) {
        std::cerr << "revline sim dyno: " << Printable(result.error, 1024) << "\n";
        return 2;
    }
    if (args.count("csv")) {
        std::cout << "position,seconds,force,speed\n";
        for (const DynoSample& s : result.samples)
            std::cout << FormatFixed(s.position, 2) << "," << FormatFixed(s.time, 2) << "," << FormatFixed(s.force, 1) << ","
                      << FormatFixed(s.speed, 2) << "\n";
        return 0;
    }
    // The peaks cover only the samples still held by the charts, not necessarily the whole run.
    // Starting from 0 means an empty result prints 0.
    float peakForce = 0.f, topSpeed = 0.f;
    for (const DynoSample& s : result.samples) {
        peakForce = std::max(peakForce, s.force);
        topSpeed = std::max(topSpeed, s.speed);
    }
    std::cout << "bike: " << run.bike << " (" << Printable(result.bikeName) << "), levels force " << run.forceLevel
              << ", speed " << run.speedLevel << ", over-rev " << run.overflowLevel << ", dash " << run.dashLevel << "\n"
              << "samples: " << result.samples.size() << " (one every " << FormatFixed(result.recordDelayTime, 2)
              << " s, at most " << result.maxChartIndex << ")\n"
              << "peak force: " << FormatFixed(peakForce, 1) << "\n"
              << "top speed: " << FormatFixed(topSpeed, 1) << " km/h\n";
    return 0;
}

// Initialising this constant is what registers the command; its value is not read here.
static const bool registered =
    RegisterSimTool("dyno", "record one bike's force and speed as the dyno panel does (CSV with --csv)", DynoSimMain);

}  // namespace rl
