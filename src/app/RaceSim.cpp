// `revline sim race`: one whole offline race, headless, printed as JSON.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <optional>
#include <unistd.h>

#include "options/CommandLineOptions.h"
#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/DrivetrainSim.h"
#include "app/LocalRace.h"
#include "app/ScratchDataFolder.h"
#include "economy/NrbfCodec.h"
#include "economy/SaveFiles.h"
#include "economy/TrackSO.h"
#include "platform/core/DataFolder.h"
#include "platform/core/PrintableText.h"
#include "platform/core/TextFile.h"
#include "platform/json/FieldIO.h"
#include "platform/core/Scene.h"
#include "race/replay/RaceTape.h"
#include "race/replay/RecordingLibrary.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// The coins the profile on disk holds, or none when it cannot be read.
std::optional<std::int64_t> SavedBalance(const fs::path& folder) {
    // The save name starts with its own slash, so it is joined as text; the path operator would
    // take it as absolute and drop the folder.
    const SaveFileContent content = ReadSaveFile(folder.string() + std::string(kPlayerSaveName));
    std::string error;
    std::optional<nrbf::ProfileRecord> profile;
    if (content.readable) profile = nrbf::ReadProfile(content.bytes, error);
    // Covers both an unreadable file and one whose bytes do not decode to a profile.
    if (!profile) return std::nullopt;
    std::int64_t coins = 0;
    // The coins are stored as decimal digits, highest first: {1, 2, 5} goes 1, 12, 125. An empty
    // array gives 0.
    for (std::int32_t digit : profile->coinArray) coins = coins * 10 + digit;
    return coins;
}

// A driver script must be a readable text file of a sensible size.
bool CheckDriverScript(const cxxopts::ParseResult& args, std::string& error) {
    // A default value does not add to count(), so leaving --driver out ends here with nothing to
    // check.
    if (!args.count("driver")) return true;
    const std::string driver = args["driver"].as<std::string>();
    // Values without the "script:" prefix name no file and are left to ReadLocalRaceOptions.
    if (driver.rfind("script:", 0) != 0) return true;
    std::string text;
    // The text is dropped again; this read just gives a bad file its own message. The 7 cut off is
    // the length of "script:".
    if (ReadTextFile(driver.substr(7), kMaxScriptBytes, text, error)) return true;
    error = "cannot read the driver script '" + Printable(driver.substr(7), 1024) + "': " + error;
    return false;
}

// Checks all its input before the race runs, then races inside the chosen data folder, reads the
// saved balance back and prints the JSON last. Each failure goes to stderr and returns early, so a
// non-zero exit leaves stdout empty.
int RaceSimMain(int argc, char** argv) {
    cxxopts::Options options("revline sim race", "Runs one whole offline race headless and prints it as JSON");
    AddLocalRaceOptions(options, "builtin:good");
    options.add_options()
        ("seed", "random seed; the same seed gives the same race", cxxopts::value<unsigned>()->default_value("1"))
        ("data-dir", "data folder whose saves the race uses and pays into (default: a temporary one)",
         cxxopts::value<std::string>())
        ("record", "also write the race's recording to this file", cxxopts::value<std::string>())
        ("json", "print the outcome as one JSON object (the default and only form)")
        ("h,help", "show this help");
    cxxopts::ParseResult args;
    // cxxopts reports unknown options and malformed values by throwing; here that becomes exit
    // code 2.
    try {
        args = options.parse(argc, argv);
    } catch (const cxxopts::exceptions::exception& e) {
        std::cerr << "revline sim race: " << e.what() << "\n";
        return 2;
    }
    if (args.count("help")) {
        std::cout << options.help()
                  << "\nA driver script uses the lines of `revline sim drivetrain` ('<seconds> clutch|throttle|brake|\n"
                     "autoshift 0|1', '<seconds> slider <0..1>', '<seconds> shift up|down'), timed from the press of\n"
                     "the fight button; throttle is the press on the wheelie slider.\n"
                     "--track -1 (or leaving it out) races a random track, and leaving --daytime out a random time of\n"
                     "day, as the play menu does.\n"
                     "Exit codes: 0 raced and saved, 1 the race's saves could not be written, 2 bad input.\n";
        return 0;
    }
    // No positional arguments are declared, so a stray word ends up in unmatched() and would
    // otherwise be ignored.
    if (!args.unmatched().empty()) {
        std::cerr << "revline sim race: unexpected argument '" << args.unmatched().front() << "'\n";
        return 2;
    }
    if (!RefuseEmptyValues(args, {"data-dir"}, "revline sim race")) return 2;
    LocalRaceRun run;
    std::optional<RaceDriverPlan> driver;
    std::string error;
    // The script check comes first, so an unreadable script is reported by its file name before
    // the other options are read.
    if (!CheckDriverScript(args, error) || !ReadLocalRaceOptions(args, run.setup, driver, error)) {
        std::cerr << "revline sim race: " << Printable(error, 1024) << "\n";
        return 2;
    }
    // With no plan read, run.driver keeps its own default.
    if (driver) run.driver = std::move(*driver);
    run.seed = args["seed"].as<unsigned>();

    // Declared at function level because the folder is removed with this object: the balance is
    // still read from it after the race. It stays empty when --data-dir is given, so the user's
    // folder is never removed.
    std::optional<ScratchDataFolder> scratch;
    fs::path folder;
    if (args.count("data-dir")) {
        folder = args["data-dir"].as<std::string>();
        // Tested before the race, so that a bad folder costs no simulation time.
        if (!CheckWritableFolder(folder, "--data-dir", error)) {
            std::cerr << "revline sim race: " << error << "\n";
            return 2;
        }
    } else {
        scratch.emplace("revline-race-");
        // The constructor signals failure by an empty path, which must not reach
        // SetDataFolderOverride: an empty path there is how the override is ended.
        if (scratch->path().empty()) {
            std::cerr << "revline sim race: cannot make a temporary data folder\n";
            return 2;
        }
        folder = scratch->path();
    }
    std::optional<RaceRecording> recording;
    // The hook is set on the scene's own tape, which exists only once RunLocalRace has a scene.
    // The recording is copied out because it is needed after the run. Both lambdas hold a
    // reference to the local variable, so it has to outlive the RunLocalRace call.
    if (args.count("record")) {
        run.loopStarts = [&recording](Scene& scene) {
            RaceTape::In(scene).onRecorded = [&recording](const RaceRecording& r) { recording = r; };
        };
    }
    SetDataFolderOverride(folder);
    const LocalRaceOutcome outcome = RunLocalRace(run);
    // Ended before the outcome is looked at, so the failure returns below cannot leave the
    // override in place.
    SetDataFolderOverride({});
    if (!outcome.ok) {
        std::cerr << "revline sim race: " << Printable(outcome.error, 1024) << "\n";
        return 2;
    }
    // What is reported must be what was kept.
    if (SavedBalance(folder) != outcome.balance) {
        // An empty SavedBalance is unequal to every balance, so a profile that cannot be read back
        // lands here too, as does one still holding the old coins.
        std::cerr << "revline sim race: the race's saves could not be written in '" << Printable(folder.string(), 1024)
                  << "'; its result was not kept\n";
        return 1;
    }
    if (args.count("record")) {
        const std::string file = args["record"].as<std::string>();
        // Still empty when the tape never called onRecorded. The saves have already been checked
        // by now, so they stay in a --data-dir folder although this exits with 1.
        if (!recording) {
            std::cerr << "revline sim race: the race did not finish, so there is nothing to record\n";
            return 1;
        }
        if (!WriteRecordingFile(file, *recording, error)) {
            std::cerr << "revline sim race: cannot write the recording: " << Printable(error, 1024) << "\n";
            return 1;
        }
    }
    // The ordered variant prints the keys in the order they are set here.
    nlohmann::ordered_json out;
    // ToJson gives text; parsing it nests the result as an object instead of one quoted string.
    out["raceResult"] = nlohmann::ordered_json::parse(outcome.result.ToJson());
    out["isWin"] = outcome.result.isWin;
    out["finished"] = outcome.finished;
    // A missing time is written as null, so the key is there in every outcome.
    out["aiFinishTime"] = outcome.aiFinishTime ? nlohmann::ordered_json(*outcome.aiFinishTime) : nlohmann::ordered_json();
    out["playerFalls"] = outcome.playerFalls;
    out["aiFalls"] = outcome.aiFalls;
    out["coinsPaid"] = outcome.coinsPaid;
    out["balance"] = outcome.balance;
    out["mission"] = outcome.missionName;
    out["track"] = outcome.trackIndex;
    out["daytime"] = outcome.daytime;
    out["seed"] = run.seed;
    out["simulatedSeconds"] = outcome.simulatedSeconds;
    // The "ghost" key appears only when a ghost file was asked for; its two values can still be
    // null.
    if (!run.setup.ghostFile.empty()) {
        nlohmann::ordered_json ghost;
        ghost["time"] = outcome.ghostTime ? nlohmann::ordered_json(*outcome.ghostTime) : nlohmann::ordered_json();
        // The player's time minus the ghost's: below 0 the ghost was behind.
        ghost["gap"] = outcome.ghostGap ? nlohmann::ordered_json(*outcome.ghostGap) : nlohmann::ordered_json();
        out["ghost"] = ghost;
    }  // set-up, countdown and race, in game time
    // One line without indentation, so a caller can read the whole outcome as a single line.
    std::cout << out.dump() << "\n";
    return 0;
}

// The initializer runs during static initialization, and that is what enters the tool under
// "race"; the constant itself is not read here.
const bool registered = RegisterSimTool("race", "run one whole offline race headless and print it as JSON", RaceSimMain);

}  // namespace
}  // namespace rl
