// The drivetrain tool: its script language, its command line and the bikes' tuning.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/DrivetrainSim.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

// Checks the drivetrain tool from the script text up to the command line. The script tests call
// the parser directly and look at the ordered events or the error text. The tuning tests go
// through Ride, which parses a built-in script, runs it on one engine and returns rows and summary
// times to be held against target ranges. The tool tests start the real program and read its exit
// code and output.
TEST(DrivetrainScript, ParsesInputsInTimeOrder) {
    std::string error;
    auto events = ParseDrivetrainScript("# launch\n1.2 clutch 0\n0.0 clutch 1\n0.3 throttle 1 # go\n\n"
                                        "0.0 slider 0.5\n2.0 shift up\n2.5 shift down\n0 autoshift 1\n0 brake 0\n",
                                        "s", error);
    ASSERT_TRUE(events) << error;
    // Comment lines, trailing comments and the blank line give no events. The four inputs at time
    // 0 take places 0 to 3 in the order they were written, then come throttle at 0.3, clutch at
    // 1.2 and the shifts at 2.0 and 2.5.
    ASSERT_EQ(events->size(), 8u);
    EXPECT_EQ((*events)[0].kind, DrivetrainInput::Kind::Clutch);
    EXPECT_EQ((*events)[1].kind, DrivetrainInput::Kind::Slider);
    EXPECT_EQ((*events)[1].value, 0.5f);
    EXPECT_EQ((*events)[4].kind, DrivetrainInput::Kind::Throttle);
    EXPECT_EQ((*events)[5].kind, DrivetrainInput::Kind::Clutch);
    EXPECT_EQ((*events)[5].time, 1.2);
    EXPECT_EQ((*events)[7].kind, DrivetrainInput::Kind::ShiftDown);
}

TEST(DrivetrainScript, BadLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    for (Case c : {Case{"0 clutch 1\nsoon throttle 1", "s:2: 'soon' is not a time"},
                   Case{"-1 clutch 1", "s:1: '-1' is not a time"},
                   Case{"0 clutch", "s:1: expected '<time> <input> <value>'"},
                   Case{"0 clutch 2", "s:1: clutch takes 0 or 1"},
                   Case{"\n\n0 slider 1.5", "s:3: slider takes a value from 0 to 1"},
                   Case{"0 shift sideways", "s:1: shift takes 'up' or 'down'"},
                   Case{"0 nitro 1", "s:1: unknown input 'nitro'"},
                   Case{"0 throttle 1 extra", "s:1: expected"}}) {
        std::string error;
        EXPECT_FALSE(ParseDrivetrainScript(c.text, "s", error)) << c.text;
        // Searching backwards from position 0 can only match at the very start, so each expected
        // text is a prefix and the message may go on after it.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
}

// The parse result is used without a check, so the script must name a built-in that exists and
// parses. A missing engine is different: it comes back through ok and error in the result.
DrivetrainRunResult Ride(const std::string& script, const std::string& engine, double seconds) {
    std::string error;
    DrivetrainRunOptions options;
    options.engine = engine;
    options.script = *ParseDrivetrainScript(BuiltinDrivetrainScript(script), script, error);
    options.seconds = seconds;
    return RunDrivetrain(options);
}

constexpr const char* kSport = "Xe Library/Standard Engines/Sport 600";
constexpr const char* kScooter = "Xe Library/Standard Engines/Scooter 150";

TEST(DrivetrainTuning, SportBikeGoodLaunchHitsItsTargets) {
    const DrivetrainRunResult r = Ride("launch", kSport, 15.0);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GE(r.zeroTo100, 3.0);
    EXPECT_LE(r.zeroTo100, 5.0);
    EXPECT_GE(r.distanceTime, 11.0);
    EXPECT_LE(r.distanceTime, 14.0);
    // A negative fallTime stands for a run without a fall; the full-wheelie test below expects a
    // positive one.
    EXPECT_LT(r.fallTime, 0.0);
    // Shifted at the ceiling: every gear used, and at least one dash.
    EXPECT_EQ(r.rows.back().gear, 6);
    bool dashed = false;
    for (const auto& row : r.rows) dashed = dashed || row.dashTime > 0.f;
    EXPECT_TRUE(dashed);
}

TEST(DrivetrainTuning, WheelieSliderDecidesBetweenPointsAndAFall) {
    const DrivetrainRunResult hold = Ride("hold-wheelie", kSport, 15.0);
    ASSERT_TRUE(hold.ok) << hold.error;
    EXPECT_LT(hold.fallTime, 0.0);
    EXPECT_GT(hold.maxWheelieAngle, 20.f);
    EXPECT_GT(hold.wheeliePoint, 20.f);

    // Eight seconds are enough here, since the fall has to come before the fifth.
    const DrivetrainRunResult full = Ride("full-wheelie", kSport, 8.0);
    ASSERT_TRUE(full.ok);
    EXPECT_GT(full.fallTime, 0.0);
    EXPECT_LT(full.fallTime, 5.0);
}

TEST(DrivetrainTuning, ScooterIsSlowerAndNeverShifts) {
    // Both bikes ride the same script for 20 seconds rather than the 15 used above, which leaves
    // the slower one time to cover the distance.
    const DrivetrainRunResult sport = Ride("launch", kSport, 20.0);
    const DrivetrainRunResult scooter = Ride("launch", kScooter, 20.0);
    ASSERT_TRUE(scooter.ok) << scooter.error;
    EXPECT_GT(scooter.distanceTime, sport.distanceTime);
    for (const auto& row : scooter.rows) ASSERT_EQ(row.gear, 1);
    EXPECT_GT(scooter.distanceTime, 0.0);  // it does finish a quarter mile
}

TEST(DrivetrainTuning, RunsAreReproducible) {
    const DrivetrainRunResult a = Ride("hold-wheelie", kSport, 6.0);
    const DrivetrainRunResult b = Ride("hold-wheelie", kSport, 6.0);
    // Equal lengths come first because the loop indexes both runs by the length of the first. The
    // values are then compared exactly, with no tolerance, so the smallest drift between runs
    // shows up.
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (size_t i = 0; i < a.rows.size(); ++i) {
        ASSERT_EQ(a.rows[i].z, b.rows[i].z) << i;
        ASSERT_EQ(a.rows[i].wheelieAngle, b.rows[i].wheelieAngle) << i;
    }
}

TEST(DrivetrainTuning, MissingEngineIsAnErrorNotACrash) {
    const DrivetrainRunResult r = Ride("launch", "Xe Library/Standard Engines/Nothing", 1.0);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no engine record"), std::string::npos);
}

TEST(DrivetrainTool, PrintsOneCsvRowPerPhysicsStep) {
    auto [code, out] = test::RunRevline("sim drivetrain --engine 'Xe Library/Standard Engines/Sport 600' "
                                  "--script builtin:launch --seconds 2 --csv");
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(out.rfind("t,gear,loadRPM,unloadRPM,outputRPM,speed,maxSpeedAtGear,overflow,friction,dashTime,"
                        "currentForce,wheelieAngle,z,isWheelie,isUpStand,fall,comboLevel,wheeliePoint\n",
                        0),
              0u);
    // Two seconds at 0.02 a step make 100 rows, and the header adds one more line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1 + 100);
    // The first row is stamped with the end of the first step, not with 0. The leading line break
    // ties the match to the start of a row.
    EXPECT_NE(out.find("\n0.02,1,"), std::string::npos);
}

TEST(DrivetrainTool, BadScriptExitsWithTwoAndTheLine) {
    test::TempFolder folder;
    const auto script = folder.Write("bad.txt", "0.0 clutch 1\n0.5 wheelie yes\n");
    auto [code, out] = test::RunRevline("sim drivetrain --script '" + script.string() + "' --csv");
    EXPECT_EQ(code, 2);
    EXPECT_NE(out.find("bad.txt:2: unknown input 'wheelie'"), std::string::npos) << out;
    EXPECT_EQ(test::RunRevline("sim drivetrain --script builtin:nope").first, 2);
    EXPECT_EQ(test::RunRevline("sim drivetrain --seconds -3").first, 2);
    EXPECT_EQ(test::RunRevline("sim drivetrain --engine 'No/Such Engine'").first, 2);
}

}  // namespace
}  // namespace rl
