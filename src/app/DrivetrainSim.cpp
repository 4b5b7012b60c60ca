/*
 * Drives one bike along a flat strip from a script of timed inputs and measures the run.
 * DrivetrainSimMain takes the script text from a file or a built-in, ParseDrivetrainScript turns
 * it into events sorted by time, and RunDrivetrain plays them through a ScriptedRider in a scene
 * of its own. After each physics step the bike's state is copied into a row, from which the
 * summary figures are updated. The rows are printed as CSV or the figures as text, once the run is
 * over. The tool adds itself to the `sim` registry when the program starts.
 */
#include "app/DrivetrainSim.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>

#include "options/CommandLineOptions.h"

#include "app/App.h"
#include "app/ScriptedRider.h"
#include "physics/StandardEngineSO.h"
#include "physics/WheeliePointCaculate.h"
#include "physics/XeController.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/core/PrintableText.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/TextFile.h"

namespace rl {
namespace {

constexpr const char* kBikeTemplate = "Game Play Object/Bike Body";
constexpr const char* kGroundTemplate = "Game Play Object/Drag Strip Ground";

// The whole word has to be a finite number: "0.3s" is refused because reading stops before its
// end, and "inf" and "nan" because they are not finite. `out` may have been written even when this
// returns false.
bool ParseNumber(std::string_view word, double& out) {
    const char* first = word.data();
    const char* last = first + word.size();
    auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last && std::isfinite(out);
}

// The order of the columns must match the header line that DrivetrainSimMain prints; both have 18,
// and a new column has to be added in both places.
std::string Row(const DrivetrainRow& r) {
    std::string s;
    auto add = [&s](const std::string& v) {
        if (!s.empty()) s += ',';
        s += v;
    };
    add(FormatFixed(r.t, 2));
    add(std::to_string(r.gear));
    for (float v : {r.loadRPM, r.unloadRPM, r.outputRPM}) add(FormatFixed(v, 1));
    for (float v : {r.speed, r.maxSpeedAtGear}) add(FormatFixed(v, 2));
    for (float v : {r.overflow, r.friction, r.dashTime}) add(FormatFixed(v, 4));
    add(FormatFixed(r.currentForce, 1));
    add(FormatFixed(r.wheelieAngle, 2));
    add(FormatFixed(r.z, 3));
    for (bool b : {r.isWheelie, r.isUpStand, r.fall}) add(b ? "1" : "0");
    add(std::to_string(r.comboLevel));
    add(FormatFixed(r.wheeliePoint, 2));
    return s;
}

}  // namespace

// The first bad line ends the parsing, with `error` set to source, line number and reason. A text
// with no inputs at all is valid and gives an empty list.
std::optional<std::vector<DrivetrainInput>> ParseDrivetrainScript(std::string_view text, std::string_view source,
                                                                  std::string& error) {
    using K = DrivetrainInput::Kind;
    std::vector<DrivetrainInput> events;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    // Returns nullopt so that a bad line can be reported and left in one statement, `return
    // fail(...)`.
    auto fail = [&](const std::string& what) {
        error = Printable(source, 512) + ":" + std::to_string(number) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(lines, line)) {
        ++number;
        // Cut before the line is split, so "0.3 throttle 1 # go" still has exactly three words.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // Blank and comment lines are skipped only after being counted, so the numbers in messages
        // match the file.
        if (w.empty()) continue;
        DrivetrainInput in;
        // Tested before the number of words, so a line that starts with something else is told
        // about its time first.
        if (!ParseNumber(w[0], in.time) || in.time < 0.0) return fail("'" + Printable(w[0], 40) + "' is not a time in seconds");
        if (w.size() != 3) return fail("expected '<time> <input> <value>', e.g. '0.3 throttle 1'");
        const std::string& what = w[1];
        const std::string& value = w[2];
        double v = 0.0;
        if (what == "shift") {
            if (value != "up" && value != "down") return fail("shift takes 'up' or 'down'");
            in.kind = value == "up" ? K::ShiftUp : K::ShiftDown;
        } else if (what == "clutch" || what == "throttle" || what == "brake" || what == "autoshift") {
            if (value != "0" && value != "1") return fail(what + " takes 0 or 1");
            // The last choice stands for whatever word is left, so a new on/off input needs both
            // the test above and a case here; otherwise it would be taken for autoshift.
            in.kind = what == "clutch" ? K::Clutch : what == "throttle" ? K::Throttle : what == "brake" ? K::Brake : K::AutoShift;
            in.value = value == "1" ? 1.f : 0.f;
        } else if (what == "slider") {
            if (!ParseNumber(value, v) || v < 0.0 || v > 1.0) return fail("slider takes a value from 0 to 1");
            in.kind = K::Slider;
            in.value = float(v);
        } else {
            return fail("unknown input '" + Printable(what, 40) + "' (clutch, throttle, brake, slider, shift, autoshift)");
        }
        events.push_back(in);
    }
    // Lines may be written in any order of time. The sort is stable, so inputs at the same time
    // keep the order of the file, as the four at 0.0 in the built-in scripts do.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    return events;
}

// The text goes through ParseDrivetrainScript like a file's. The three scripts differ only in the
// slider (0.9, 0.6 and 0): each holds the clutch with the throttle open from the start and lets it
// go at 1.1 s. An unknown name gives an empty text, which the caller reports.
std::string BuiltinDrivetrainScript(std::string_view name) {
    // The slider pulls the front up as it goes down: 1 is no pull, 0 the hardest pull.
    if (name == "launch")  // rev into the over-rev zone, drop the clutch, shift at the ceiling
        return "0.0 slider 0.9\n0.0 clutch 1\n0.0 throttle 1\n0.0 autoshift 1\n1.1 clutch 0\n";
    if (name == "hold-wheelie")  // a steady, moderate pull from a clean launch
        return "0.0 slider 0.6\n0.0 clutch 1\n0.0 throttle 1\n0.0 autoshift 1\n1.1 clutch 0\n";
    if (name == "full-wheelie")  // the slider pulled all the way down: the rider goes over
        return "0.0 slider 0\n0.0 clutch 1\n0.0 throttle 1\n0.0 autoshift 1\n1.1 clutch 0\n";
    return {};
}

// `ok` is set only at the very end, so each early return leaves a failed result with its reason in
// `error`. The time fields are negative until their event happens, and each is written once.
DrivetrainRunResult RunDrivetrain(const DrivetrainRunOptions& options) {
    DrivetrainRunResult result;
    auto engine = StandardEngineSO::Load(options.engine);
    if (!engine) {
        result.error = "no engine record at \"" + options.engine + "\"";
        return result;
    }
    Scene scene;
    // The same length is passed to every Tick below; the two have to agree for a frame to hold one
    // step.
    scene.setFixedDeltaTime(options.step);
    if (!Templates::Instantiate(scene, kGroundTemplate)) {
        result.error = std::string("the template \"") + kGroundTemplate + "\" could not be built";
        return result;
    }
    GameObject* bike = Templates::Instantiate(scene, kBikeTemplate);
    // A bike that could not be built and a bike without the controller end in the same message.
    XeController* xe = bike ? bike->GetComponent<XeController>() : nullptr;
    if (!xe) {
        result.error = std::string("the template \"") + kBikeTemplate + "\" has no XeController";
        return result;
    }
    // May be null: the run goes on without scoring, and the combo level and points stay 0.
    WheeliePointCaculate* scoring = bike->GetComponent<WheeliePointCaculate>();
    xe->KhoiTaoEngine(engine->engineOption());
    // KhoiTaoEngine gives no result here, so whether the engine was accepted is asked of the
    // controller.
    if (!xe->isInitialised()) {
        result.error = "the engine record at \"" + options.engine + "\" is not usable (see the log)";
        return result;
    }
    // Added before the first tick, so the rider's Start runs together with those of the bike.
    bike->AddComponent<ScriptedRider>().SetScript(options.script);
    scene.Tick(0.f);  // every Start runs before the first step

    // Read after that first tick, so distance counts from where the bike stands once every Start
    // has run.
    const float startZ = bike->transform().position().z;
    // Rounded rather than cut, so a quotient just below a whole number does not lose a step: 15 s
    // at a step of 0.02 gives 750.
    const int steps = int(std::llround(options.seconds / double(options.step)));
    for (int i = 0; i < steps; ++i) {
        scene.Tick(options.step);  // exactly one physics step per frame
        // Called by hand after the tick, so the scoring sees the state this step has produced, the
        // same one the row records.
        if (scoring) scoring->UpdateWheeliePoint(xe->isWheelie, xe->currentSpeed, xe->wheelieAngle);
        DrivetrainRow r{};
        r.t = scene.time().fixedTime;
        r.gear = xe->CurrentGear;
        r.loadRPM = xe->loadRPM;
        r.unloadRPM = xe->unloadRPM;
        r.outputRPM = xe->outputRPM;
        r.speed = xe->currentSpeed;
        r.maxSpeedAtGear = xe->maxSpeedAtGear;
        r.overflow = xe->PhanTramOverFlow;
        r.friction = xe->RearTireFriction;
        r.dashTime = xe->dashTime;
        r.currentForce = xe->currentForce;
        r.wheelieAngle = xe->wheelieAngle;
        r.z = bike->transform().position().z - startZ;
        r.isWheelie = xe->isWheelie;
        r.isUpStand = xe->isUpStandWheelie;
        r.fall = xe->CatchesFalldown();
        r.comboLevel = scoring ? scoring->ComboLevel() : 0;
        r.wheeliePoint = scoring ? scoring->Out_wheeliePoint() : 0.f;

        ++result.steps;
        result.topSpeed = std::max(result.topSpeed, r.speed);
        result.maxWheelieAngle = std::max(result.maxWheelieAngle, r.wheelieAngle);
        result.wheeliePoint = r.wheeliePoint;
        // The speed is seen at the end of a step, so the launch is put at its beginning: first
        // movement in the row at 1.12 with a step of 0.02 gives 1.10.
        if (result.launchTime < 0.0 && r.speed > 0.f) result.launchTime = r.t - options.step;
        // Relies on the launch time having been set just above, even on the same row. 100 km/h in
        // the row at 4.62 after a launch at 1.10 gives 3.52.
        if (result.zeroTo100 < 0.0 && r.speed >= 100.f) result.zeroTo100 = r.t - result.launchTime;
        if (result.fallTime < 0.0 && r.fall) result.fallTime = r.t;
        // Taken from the first row at or past the distance, with no interpolation, so time and
        // speed are exact only to one step.
        if (result.distanceTime < 0.0 && r.z >= options.distance) {
            result.distanceTime = r.t - result.launchTime;
            result.speedAtDistance = r.speed;
        }
        // Kept only on request, as a long run makes one row per step; the figures above do not
        // need them.
        if (options.keepRows) result.rows.push_back(r);
        // Comes after the row is stored, so the row that crosses the line is the last one kept.
        if (options.stopAtDistance && result.distanceTime >= 0.0) break;
    }
    result.ok = true;
    return result;
}

// Every refusal or failed run returns 2 with its message on stderr, so stdout carries nothing but
// the result.
int DrivetrainSimMain(int argc, char** argv) {
    cxxopts::Options options("revline sim drivetrain",
                             "Drives one bike on a flat strip from a script of timed inputs, one physics step per row");
    options.add_options()
        ("engine", "engine asset path", cxxopts::value<std::string>()->default_value("Xe Library/Standard Engines/Sport 600"))
        ("script", "script file, or builtin:launch | builtin:hold-wheelie | builtin:full-wheelie",
         cxxopts::value<std::string>()->default_value("builtin:launch"))
        ("seconds", "length of the run", cxxopts::value<double>()->default_value("15"))
        ("csv", "print one CSV row per physics step instead of the summary")
        ("h,help", "show this help");
    cxxopts::ParseResult args;
    try {
        args = options.parse(argc, argv);
    } catch (const cxxopts::exceptions::exception& e) {
        std::cerr << "revline sim drivetrain: " << e.what() << "\n";
        return 2;
    }
    if (args.count("help")) {
        std::cout << options.help()
                  << "\nScript lines: '<seconds> clutch|throttle|brake|autoshift 0|1', '<seconds> slider <0..1>',\n"
                     "'<seconds> shift up|down'; '#' starts a comment.\n";
        return 0;
    }
    if (!args.unmatched().empty()) {
        std::cerr << "revline sim drivetrain: unexpected argument '" << args.unmatched().front() << "'\n";
        return 2;
    }
    DrivetrainRunOptions run;
    run.engine = args["engine"].as<std::string>();
    run.seconds = args["seconds"].as<double>();
    // Written as "not inside the range" so that NaN is refused as well.
    if (!(run.seconds > 0.0 && run.seconds <= 3600.0)) {
        std::cerr << "revline sim drivetrain: --seconds must be above 0 and at most 3600\n";
        return 2;
    }
    const std::string scriptName = args["script"].as<std::string>();
    // `source` is the name shown in parse errors, so a script read from a file is reported under
    // the path that was typed.
    std::string text, source = scriptName;
    if (scriptName.rfind("builtin:", 0) == 0) {
        // Drops the 8 characters of "builtin:".
        text = BuiltinDrivetrainScript(scriptName.substr(8));
        if (text.empty()) {
            std::cerr << "revline sim drivetrain: no built-in script '" << Printable(scriptName)
                      << "' (builtin:launch, builtin:hold-wheelie, builtin:full-wheelie)\n";
            return 2;
        }
    } else {
        std::string error;
        if (!ReadTextFile(scriptName, kMaxScriptBytes, text, error)) {
            std::cerr << "revline sim drivetrain: cannot read the script '" << Printable(scriptName, 1024) << "': " << error
                      << "\n";
            return 2;
        }
    }
    std::string error;
    auto script = ParseDrivetrainScript(text, source, error);
    if (!script) {
        std::cerr << "revline sim drivetrain: " << error << "\n";
        return 2;
    }
    run.script = std::move(*script);
    // Has to follow the same option as the printing below, or the CSV would have a header and no
    // rows.
    run.keepRows = args.count("csv") > 0;
    const DrivetrainRunResult result = RunDrivetrain(run);
    if (!result.ok) {
        std::cerr << "revline sim drivetrain: " << Printable(result.error, 1024) << "\n";
        return 2;
    }
    if (args.count("csv")) {
        std::cout << "t,gear,loadRPM,unloadRPM,outputRPM,speed,maxSpeedAtGear,overflow,friction,dashTime,currentForce,"
                     "wheelieAngle,z,isWheelie,isUpStand,fall,comboLevel,wheeliePoint\n";
        for (const auto& r : result.rows) std::cout << Row(r) << "\n";
        return 0;
    }
    // Turns a time that is still negative, an event that did not happen, into the word "never".
    auto seconds = [](double t) { return t < 0.0 ? std::string("never") : FormatFixed(t, 2) + " s"; };
    std::cout << "engine: " << Printable(run.engine) << "\n"
              << "launch: " << seconds(result.launchTime) << " into the run; times below count from it\n"
              << "0-100 km/h: " << seconds(result.zeroTo100) << "\n"
              << "402 m: " << seconds(result.distanceTime);
    // The speed means something only when the distance was reached.
    if (result.distanceTime >= 0.0) std::cout << " at " << FormatFixed(result.speedAtDistance, 1) << " km/h";
    std::cout << "\ntop speed: " << FormatFixed(result.topSpeed, 1) << " km/h\n"
              << "highest wheelie: " << FormatFixed(result.maxWheelieAngle, 1) << " deg\n"
              << "fall: " << seconds(result.fallTime) << "\n"
              << "wheelie points: " << FormatFixed(result.wheeliePoint, 0) << "\n";
    return 0;
}

// The constant exists only to make the call during static initialisation, so the tool is in the
// registry before main() looks it up.
static const bool registered = RegisterSimTool("drivetrain", "drive one bike from a script of inputs (CSV trace)",
                                               DrivetrainSimMain);

}  // namespace rl
