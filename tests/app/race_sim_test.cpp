// `revline sim race`: whole offline races headless, as a person runs them, and the balance
// of the computer rider's levels against a clean rider.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "economy/XeLibrarySO.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

nlohmann::ordered_json Race(const std::string& args) {
    auto [code, out] = test::RunRevline("sim race " + args + " --json 2>/dev/null");
    EXPECT_EQ(code, 0) << out;
    const auto start = out.find('{');
    if (start == std::string::npos) return {};
    return nlohmann::ordered_json::parse(out.substr(start), nullptr, false);
}

TEST(RaceSim, ACleanRiderWinsAndAnIdleOneLoses) {
    const nlohmann::ordered_json won = Race("--bike 0 --mission battle:0 --driver builtin:good --seed 1");
    ASSERT_TRUE(won.is_object());
    EXPECT_TRUE(won["isWin"].get<bool>());
    EXPECT_TRUE(won["finished"].get<bool>());
    const auto& result = won["raceResult"];
    EXPECT_EQ(std::vector<std::string>({"speed", "time", "RacePoint", "isWin", "isTimeUp"}),
              [&] {
                  std::vector<std::string> keys;
                  for (auto it = result.begin(); it != result.end(); ++it) keys.push_back(it.key());
                  return keys;
              }());
    EXPECT_GT(result["time"].get<double>(), 5.0);
    EXPECT_LT(result["time"].get<double>(), 20.0);
    EXPECT_GT(result["speed"].get<double>(), 80.0);
    EXPECT_GT(won["coinsPaid"].get<int>(), 0);
    EXPECT_EQ(won["balance"].get<int>(), 10000 + won["coinsPaid"].get<int>());
    EXPECT_FALSE(won["aiFinishTime"].is_null());
    // Game time of the whole run: at least the race itself, and within the tool's limits.
    EXPECT_GT(won["simulatedSeconds"].get<double>(), result["time"].get<double>());
    EXPECT_LT(won["simulatedSeconds"].get<double>(), 120.0);

    const nlohmann::ordered_json idle = Race("--bike 0 --mission battle:0 --driver builtin:idle --seed 1");
    EXPECT_FALSE(idle["isWin"].get<bool>());
    EXPECT_FALSE(idle["finished"].get<bool>());
    EXPECT_EQ(idle["coinsPaid"].get<int>(), 0);
    EXPECT_EQ(idle["balance"].get<int>(), 10000);
}

// What a player pays for: the same quarter mile with the same clean rider is quicker on every
// dearer bike of the catalogue, the free starter included at the bottom.
TEST(RaceSim, DearerBikesRunTheQuarterMileSooner) {
    auto catalogue = XeLibrarySO::GetLocalFile();
    ASSERT_TRUE(catalogue);
    int32_t lastPrice = -1;
    double lastTime = 1e9;
    std::string lastName;
    for (int bike = 0; bike < catalogue->Length(); ++bike) {
        const auto& entry = *catalogue->getXeInformationSO(bike);
        const int32_t price = *entry.getXePrice();
        const nlohmann::ordered_json r =
            Race("--bike " + std::to_string(bike) + " --mission battle:1 --driver builtin:good --seed 1");
        ASSERT_TRUE(r["finished"].get<bool>()) << entry.xeName;
        const double time = r["raceResult"]["time"].get<double>();
        ASSERT_GT(price, lastPrice) << "the catalogue is in price order";
        EXPECT_LT(time, lastTime) << entry.xeName << " (" << price << " coins) " << time << " s against " << lastName << " "
                                  << lastTime << " s";
        lastPrice = price;
        lastTime = time;
        lastName = entry.xeName;
    }
}

TEST(RaceSim, TheSameSeedGivesTheSameRace) {
    const std::string args = "--bike 3 --mission battle:2 --driver builtin:good --seed 5";
    EXPECT_EQ(Race(args), Race(args));
}

// Content kept parsed between runs must never change a race: the same races (one with the
// rider thrown off again and again) with no cache, with the cache being made, and read from it.
TEST(RaceSim, TheContentCacheRacesTheSameRacesAsTheJson) {
    test::TempFolder folder;
    const std::string script =
        folder.Write("falls.txt", "0 autoshift 1\n0 clutch 1\n0 throttle 1\n1.1 clutch 0\n3 slider 0.8\n8 slider 0\n").string();
    const std::string noCache = folder.Write("not-a-folder", "").string();  // a cache there cannot be made
    const std::string cache = (folder.path() / "cache").string();
    for (const std::string& race : std::vector<std::string>{"--bike 0 --mission battle:1 --driver builtin:good --seed 1",
                                                             "--bike 2 --mission battle:0 --driver script:" + script + " --seed 3"}) {
        const auto run = [&](const std::string& cacheDir) {
            return test::RunRevline("sim race " + race + " --json", "env REVLINE_CACHE_DIR=" + cacheDir);
        };
        const auto [code, parsed] = run(noCache);
        ASSERT_EQ(code, 0) << parsed;
        if (race.find("script:") != std::string::npos) EXPECT_EQ(parsed.find("\"playerFalls\":0,"), std::string::npos) << parsed;
        EXPECT_EQ(run(cache).second, parsed) << race;  // made
        EXPECT_FALSE(std::filesystem::is_empty(cache)) << race;
        EXPECT_EQ(run(cache).second, parsed) << race;  // read
    }
}

TEST(RaceSim, AFalseStartIsPutBackAndStillFinishes) {
    const nlohmann::ordered_json r = Race("--bike 0 --mission battle:1 --driver builtin:false-start --seed 2");
    EXPECT_TRUE(r["finished"].get<bool>());
    const nlohmann::ordered_json clean = Race("--bike 0 --mission battle:1 --driver builtin:good --seed 2");
    EXPECT_GT(r["raceResult"]["time"].get<double>(), clean["raceResult"]["time"].get<double>());
}

// The starter bike over 402 m: a clean rider beats Easy and Medium, Very hard beats the clean
// rider, and the computer rider stays on its wheels on Easy.
TEST(RaceSim, LevelsAgainstACleanRiderOnTheStarterBike) {
    struct Case {
        int mission;
        bool riderWins;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{7, false}}) {
        const nlohmann::ordered_json r = Race("--bike 0 --mission battle:" + std::to_string(c.mission) + " --seed 3");
        EXPECT_EQ(r["isWin"].get<bool>(), c.riderWins) << r.dump();
        EXPECT_EQ(r["playerFalls"].get<int>(), 0) << r.dump();
        if (c.mission == 1) {
            EXPECT_EQ(r["aiFalls"].get<int>(), 0) << r.dump();
        }
    }
}

// With a mouse alone there is no clutch launch: gas from green and a pause for every shift.
// The easy rider is there to be beaten that way (the starter bike's list opens with three easy
// battles, so a newcomer's first random battle is often one of them); from Medium on the clutch
// is needed.
TEST(RaceSim, AMouseOnlyRideBeatsEasyButNotMedium) {
    struct Case {
        int mission;
        bool riderWins;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{3, false}, Case{4, false}}) {
        const nlohmann::ordered_json r =
            Race("--bike 0 --mission battle:" + std::to_string(c.mission) + " --driver builtin:mouse --seed 3");
        EXPECT_TRUE(r["finished"].get<bool>()) << r.dump();
        EXPECT_EQ(r["isWin"].get<bool>(), c.riderWins) << r.dump();
        EXPECT_EQ(r["playerFalls"].get<int>(), 0) << r.dump();
    }
}

TEST(RaceSim, BadInputIsRefusedClearly) {
    struct Case {
        const char* args;
        const char* says;
    };
    for (const Case c : {Case{"--bike 17", "no bike 17"}, Case{"--mission battle:99", "no battle mission 99"},
                         Case{"--mission sprint:1", "--mission takes"}, Case{"--driver builtin:fast", "unknown driver"},
                         Case{"--driver script:/no/such/file", "cannot read the driver script"},
                         Case{"--driver builtin:false-start:soon", "builtin:false-start:S takes seconds"},
                         Case{"--daytime 5", "--daytime takes"}}) {
        auto [code, out] = test::RunRevline(std::string("sim race ") + c.args);
        EXPECT_EQ(code, 2) << c.args;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << ": " << out;
    }
}

}  // namespace
}  // namespace rl
