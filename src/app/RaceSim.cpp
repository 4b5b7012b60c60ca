// `revline sim race`: one whole offline race, headless, printed as JSON.
#include <filesystem>
#include <iostream>
#include <random>

#include <cxxopts.hpp>
#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/LocalRace.h"
#include "platform/core/DataFolder.h"
#include "platform/json/FieldIO.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed when the run ends.
class ScratchDataFolder {
public:
    ScratchDataFolder() {
        std::random_device entropy;
        for (int attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
            fs::path candidate = fs::temp_directory_path() / ("revline-race-" + std::to_string(entropy()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) path_ = candidate;
        }
    }
    ~ScratchDataFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

int RaceSimMain(int argc, char** argv) {
    cxxopts::Options options("revline sim race", "Runs one whole offline race headless and prints it as JSON");
    AddLocalRaceOptions(options, "builtin:good");
    options.add_options()
        ("seed", "random seed; the same seed gives the same race", cxxopts::value<unsigned>()->default_value("1"))
        ("data-dir", "data folder whose saves the race uses and pays into (default: a temporary one)",
         cxxopts::value<std::string>())
        ("json", "print the outcome as one JSON object (the default and only form)")
        ("h,help", "show this help");
    cxxopts::ParseResult args;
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
                     "the fight button; throttle is the press on the wheelie slider.\n";
        return 0;
    }
    if (!args.unmatched().empty()) {
        std::cerr << "revline sim race: unexpected argument '" << args.unmatched().front() << "'\n";
        return 2;
    }
    LocalRaceRun run;
    std::optional<RaceDriverPlan> driver;
    std::string error;
    if (!ReadLocalRaceOptions(args, run.setup, driver, error)) {
        std::cerr << "revline sim race: " << error << "\n";
        return 2;
    }
    if (driver) run.driver = std::move(*driver);
    run.seed = args["seed"].as<unsigned>();

    std::optional<ScratchDataFolder> scratch;
    if (args.count("data-dir")) {
        SetDataFolderOverride(args["data-dir"].as<std::string>());
    } else {
        scratch.emplace();
        if (scratch->path().empty()) {
            std::cerr << "revline sim race: cannot make a temporary data folder\n";
            return 2;
        }
        SetDataFolderOverride(scratch->path());
    }
    const LocalRaceOutcome outcome = RunLocalRace(run);
    SetDataFolderOverride({});
    if (!outcome.ok) {
        std::cerr << "revline sim race: " << outcome.error << "\n";
        return 2;
    }
    nlohmann::ordered_json out;
    out["raceResult"] = nlohmann::ordered_json::parse(outcome.result.ToJson());
    out["isWin"] = outcome.result.isWin;
    out["finished"] = outcome.finished;
    out["aiFinishTime"] = outcome.aiFinishTime ? nlohmann::ordered_json(*outcome.aiFinishTime) : nlohmann::ordered_json();
    out["playerFalls"] = outcome.playerFalls;
    out["aiFalls"] = outcome.aiFalls;
    out["coinsPaid"] = outcome.coinsPaid;
    out["balance"] = outcome.balance;
    out["mission"] = outcome.missionName;
    out["track"] = outcome.trackIndex;
    out["daytime"] = outcome.daytime;
    out["seed"] = run.seed;
    std::cout << out.dump() << "\n";
    return 0;
}

const bool registered = RegisterSimTool("race", "run one whole offline race headless and print it as JSON", RaceSimMain);

}  // namespace
}  // namespace rl
