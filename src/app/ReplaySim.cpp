// `revline sim replay FILE --json`: races a recording again from its header's set-up with its
// recorded controls and says whether it comes out the same, to the bit.
#include <bit>
#include <iostream>
#include <optional>

#include "options/CommandLineOptions.h"
#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/RecordedRace.h"
#include "app/ScratchDataFolder.h"
#include "platform/core/DataFolder.h"
#include "platform/core/PrintableText.h"
#include "race/replay/RecordingLibrary.h"

namespace rl {
namespace {

// Compares bit patterns, which is stricter than == for zeros (0 and -0 differ) and lets a NaN
// equal an identical NaN.
bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Used for both sides of the comparison, so "recorded" and "replayed" have the same keys.
nlohmann::ordered_json ResultJson(bool finished, float time, float speed, float points, bool isWin) {
    nlohmann::ordered_json j;
    j["finished"] = finished;
    j["time"] = time;
    j["topSpeed"] = speed;
    j["points"] = points;
    j["isWin"] = isWin;
    return j;
}

// Reads the recording, races it again in a scratch folder and compares the two results. Exit code
// 1 is kept for a race that ran and differed; whatever stops the comparison from being made gives
// 2.
int ReplaySimMain(int argc, char** argv) {
    cxxopts::Options options("revline sim replay", "Races a recording again and checks it comes out the same");
    options.add_options()
        ("file", "the recording", cxxopts::value<std::string>())
        ("json", "print the outcome as one JSON object (the default and only form)")
        ("h,help", "show this help");
    // Lets the file be given without an option name; a second word stays unmatched and is refused
    // below.
    options.parse_positional({"file"});
    options.positional_help("FILE");
    cxxopts::ParseResult args;
    try {
        args = options.parse(argc, argv);
    } catch (const cxxopts::exceptions::exception& e) {
        std::cerr << "revline sim replay: " << e.what() << "\n";
        return 2;
    }
    if (args.count("help")) {
        std::cout << options.help()
                  << "\nPrints {\"matches\", \"firstDifferentStep\", \"recorded\", \"replayed\"}: time, top speed and points\n"
                     "must match the recording exactly, and the drivetrain's state after every physics step.\n"
                     "Exit codes: 0 it matches, 1 it does not, 2 the file cannot be read or raced.\n";
        return 0;
    }
    if (!args.count("file") || !args.unmatched().empty()) {
        std::cerr << "revline sim replay: give one recording file\n";
        return 2;
    }
    std::string error;
    // Read before the scratch folder is made, so a bad file leaves nothing to clean up.
    const auto recording = ReadRecordingFile(args["file"].as<std::string>(), error);
    if (!recording) {
        std::cerr << "revline sim replay: " << error << "\n";
        return 2;
    }
    // Lives until the function returns, which covers the whole run; its destructor then removes
    // the folder on each return path.
    ScratchDataFolder scratch("revline-replay-");
    if (scratch.path().empty()) {
        std::cerr << "revline sim replay: cannot make a temporary data folder\n";
        return 2;
    }
    SetDataFolderOverride(scratch.path());
    const ResimulatedRace replayed = ResimulateRecording(*recording);
    // Cleared before replayed.ok is tested, so the error return does not keep the override.
    SetDataFolderOverride({});
    if (!replayed.ok) {
        std::cerr << "revline sim replay: " << Printable(replayed.error, 1024) << "\n";
        return 2;
    }
    const RecordedResult& rec = recording->result;
    const RaceResult& got = replayed.result;
    // Both must have finished or both not. The three figures are compared only for a finished
    // race, since an unfinished replay carries just default values. A win or loss is printed
    // further down but does not count here.
    const bool sameResult = rec.finished == replayed.finished &&
                            (!rec.finished || (Same(rec.time, got.time) && Same(rec.speed, got.speed) &&
                                               Same(rec.points, got.RacePoint)));
    // A copy, because the next step may fill it in without changing what the tape reported.
    std::optional<uint32_t> firstDifferent = replayed.firstDifferentStep;
    // A result that differs with every step alike can only part at the finish line itself.
    if (!sameResult && !firstDifferent) firstDifferent = rec.finishStep;
    // Both conditions are needed: if step 1200 differs but the time, speed and points come out
    // equal, the replay still fails and names step 1200.
    const bool matches = sameResult && !firstDifferent;

    nlohmann::ordered_json out;
    out["matches"] = matches;
    // Null when no step differs.
    out["firstDifferentStep"] = firstDifferent ? nlohmann::ordered_json(*firstDifferent) : nlohmann::ordered_json();
    out["recorded"] = ResultJson(rec.finished, rec.time, rec.speed, rec.points, rec.isWin);
    // Added next to the shared keys so that a replay which ran fewer or more physics steps than
    // were recorded shows at once.
    out["recorded"]["steps"] = recording->steps.size();
    out["replayed"] = ResultJson(replayed.finished, got.time, got.speed, got.RacePoint, got.isWin);
    out["replayed"]["steps"] = replayed.steps;
    std::cout << out.dump() << "\n";
    // A mismatch still prints the full JSON first; the exit code repeats "matches" for scripts.
    return matches ? 0 : 1;
}

// Static initialization makes this call, which puts the tool under the name "replay".
const bool registered =
    RegisterSimTool("replay", "race a recording again and check that it comes out the same", ReplaySimMain);

}  // namespace
}  // namespace rl
