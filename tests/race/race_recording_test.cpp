// Recorded races: a scripted race recorded headless replays to the same bits, an altered
// control is found at its step, damaged files are refused with a sentence, and the recordings
// folder keeps the best run of each mission and the newest runs.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "app/LocalRace.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "race/replay/RaceTape.h"
#include "race/replay/RecordingCodec.h"
#include "race/replay/RecordingLibrary.h"
#include "race/replay/RecordingSetUp.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// One race as `sim race` rides it, recorded.
RaceRecording RecordRace(const std::string& driver, const std::string& mission = "battle:1", unsigned seed = 1) {
    // The run gets a data folder of its own, so neither settings nor stored runs of another test
    // can change the race. It is deleted on return, which is why the override is lifted before
    // that.
    test::TempFolder data;
    LocalRaceRun run;
    std::string error;
    run.driver = *ParseRaceDriver(driver, error);
    // A mission text starting with "wheelie" means training and anything else a battle. The index
    // is the last character alone, so "battle:1" gives 1 and an index has to be a single digit.
    run.setup.missionType = mission.rfind("wheelie", 0) == 0 ? MissionType::RacePointRequest : MissionType::BattleRace;
    run.setup.missionIndex = mission.back() - '0';
    run.setup.trackIndex = 1;
    run.setup.daytime = 0;
    run.seed = seed;
    RaceRecording recorded;
    // The tape belongs to the run's scene, so its callback can be set only once that scene exists.
    // The recording is copied out, since the scene does not outlive the run; if nothing is handed
    // on, the returned recording stays empty and its finished flag tells the tests.
    run.loopStarts = [&recorded](Scene& scene) {
        RaceTape::In(scene).onRecorded = [&recorded](const RaceRecording& r) { recorded = r; };
    };
    SetDataFolderOverride(data.path());
    RunLocalRace(run);
    SetDataFolderOverride({});
    return recorded;
}

// The race is ridden once, at the first call, and shared by the tests that follow. It is const, so
// a test that wants to alter it has to work on a copy.
const RaceRecording& GoodRace() {
    static const RaceRecording recording = RecordRace("builtin:good");
    return recording;
}

fs::path WriteBytes(const test::TempFolder& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path file = folder.path() / name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before another program is told to open the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
}

nlohmann::json Replay(const fs::path& file, int& code) {
    auto [exit, out] = test::RunRevline("sim replay '" + file.string() + "' --json");
    code = exit;
    // Whatever the program prints before the first brace is skipped. Output without a brace gives
    // a null value, and broken JSON gives a discarded one instead of an exception, so the caller's
    // checks fail with a message.
    const auto start = out.find('{');
    return start == std::string::npos ? nlohmann::json() : nlohmann::json::parse(out.substr(start), nullptr, false);
}

TEST(RaceRecording, AScriptedRaceIsRecordedWholeAndSmall) {
    const RaceRecording& r = GoodRace();
    ASSERT_TRUE(r.result.finished);
    EXPECT_GT(r.result.time, 10.f);
    EXPECT_EQ(r.header.kind, RecordedRaceKind::BattleRace);
    EXPECT_EQ(r.header.missionIndex, 1);
    EXPECT_EQ(r.header.trackIndex, 1);
    EXPECT_NEAR(r.header.distanceMeters, 402.3f, 0.1f);
    EXPECT_EQ(BestRunKey(r.header), "bike0-battle1");
    // Every step has its controls and its check; the frames ran exactly those steps.
    EXPECT_EQ(r.steps.size(), r.stepChecks.size());
    uint32_t framed = 0;
    for (const RecordedFrame& f : r.frames) framed += f.steps;
    EXPECT_EQ(framed, r.steps.size());
    // A division rounded up: a state is kept at the start of each group of kStateEvery steps, the
    // last one possibly short. With groups of 4, for example, 10 steps would give (10 + 3) / 4 = 3
    // states.
    EXPECT_EQ(r.states.size(), (r.steps.size() + RaceRecording::kStateEvery - 1) / RaceRecording::kStateEvery);
    EXPECT_GE(r.steps.size(), r.result.finishStep + RaceTape::kStepsAfterFinish);
    EXPECT_FALSE(r.taps.empty());  // the gears went up
    EXPECT_GT(r.signalStep, 0u);
    // The drawn bike ends past the finish line, in top gear territory.
    EXPECT_GT(r.states.back().distance, r.header.distanceMeters);
    EXPECT_GT(r.states.back().gear, 1);

    const std::vector<uint8_t> bytes = EncodeRecording(r);
    EXPECT_LE(bytes.size(), 16u * 1024u) << "a 402 m race should fit in 16 KiB";
    std::string error;
    const auto back = DecodeRecording(bytes, error);
    ASSERT_TRUE(back) << error;
    // Encoding the decoded race again and comparing bytes covers every field the format holds
    // without naming them one by one.
    EXPECT_EQ(EncodeRecording(*back), bytes);
    EXPECT_EQ(back->steps, r.steps);

    // Frames of a window: lengths that wobble, now and then a long one with several steps.
    RaceRecording windowed = r;
    std::mt19937 random(3);
    for (RecordedFrame& f : windowed.frames) {
        // Lengths run from 1/60 s to just under 2 ms more. The generator has a fixed seed, so a
        // failure comes back with the same frames.
        f.deltaTime = 1.f / 60.f + float(random() % 2000) * 1e-6f;
        // About one frame in fifty gets 3 to 7 steps. Only the codec is tested here, so these
        // counts are not made to add up to the recorded steps.
        if (random() % 50 == 0) f.steps = 3 + random() % 5;
    }
    const auto again = DecodeRecording(EncodeRecording(windowed), error);
    ASSERT_TRUE(again) << error;
    ASSERT_EQ(again->frames.size(), windowed.frames.size());
    for (size_t i = 0; i < windowed.frames.size(); ++i) {
        // The bits are compared, not the values, because a replay has to be fed exactly the frame
        // lengths that were recorded.
        EXPECT_EQ(std::bit_cast<uint32_t>(again->frames[i].deltaTime), std::bit_cast<uint32_t>(windowed.frames[i].deltaTime));
        EXPECT_EQ(again->frames[i].steps, windowed.frames[i].steps);
    }
}

TEST(RaceRecording, DamagedFilesAreRefusedWithASentence) {
    const std::vector<uint8_t> bytes = EncodeRecording(GoodRace());
    auto flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x10;
    auto newer = bytes;
    // The checksum is not renewed after this change, yet the message expected is "newer", not
    // "damaged": the format number has to be looked at before the checksum. In the same way a cut
    // file must be called truncated.
    newer[4] = 0x7f;
    auto longer = bytes;
    longer.push_back(0);
    const std::vector<uint8_t> text{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"cut in half", {bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)}, "truncated"},
        {"last byte missing", {bytes.begin(), bytes.end() - 1}, "truncated"},
        {"one bit flipped", flipped, "damaged"},
        {"a newer format", newer, "newer"},
        {"a byte too many", longer, "stray bytes"},
        {"some other file", text, "not a RevLine race recording"},
        {"empty", {}, "not a RevLine race recording"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(DecodeRecording(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    // Any cut is refused, never half read.
    for (size_t n = 0; n < bytes.size(); n += 7) {
        std::string error;
        EXPECT_FALSE(DecodeRecording(std::span(bytes).first(n), error)) << n;
    }
    // A file made to pass the checksum but with garbled insides is read or refused, never a
    // crash or a runaway allocation (the sanitizer build watches this one).
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint8_t> garbled = bytes;
        const size_t body = garbled.size() - 4;
        // One to four bytes are changed, by i % 4, anywhere from byte 10 to the end of the body.
        // The first ten bytes are left alone so that the file gets past the opening checks and the
        // garbage reaches the decoder proper.
        for (int n = 0; n < 1 + i % 4; ++n) garbled[10 + random() % (body - 10)] = uint8_t(random());
        // A 32-bit FNV-1a hash over all but the last four bytes, stored low byte first. It has to
        // match the codec's own, or each garbled file would be refused at the checksum and the
        // insides never read.
        uint32_t h = 2166136261u;
        for (size_t k = 0; k < body; ++k) h = (h ^ garbled[k]) * 16777619u;
        for (int k = 0; k < 4; ++k) garbled[body + size_t(k)] = uint8_t(h >> (8 * k));
        std::string error;
        if (!DecodeRecording(garbled, error)) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(RaceRecording, SimReplayMatchesAndFindsTheStepOfAnAlteredControl) {
    test::TempFolder folder;
    const RaceRecording& r = GoodRace();
    int code = -1;
    const nlohmann::json same = Replay(WriteBytes(folder, "good.rlrec", EncodeRecording(r)), code);
    EXPECT_EQ(code, 0) << same.dump();
    EXPECT_TRUE(same["matches"].get<bool>());
    EXPECT_TRUE(same["firstDifferentStep"].is_null());
    EXPECT_EQ(same["recorded"], same["replayed"]);
    EXPECT_FLOAT_EQ(same["recorded"]["time"].get<float>(), r.result.time);

    // The gas let go for one step in mid-race.
    RaceRecording altered = r;
    // Halfway between signal and finish: a signal at step 300 and a finish at 1500 would give 900.
    // The gas must be on there, or letting go of it would change nothing.
    const uint32_t step = (r.signalStep + r.result.finishStep) / 2;
    ASSERT_TRUE(altered.steps[step].throttle);
    altered.steps[step].throttle = false;
    // Encoding again gives the altered race a valid checksum, so the file opens normally and only
    // riding it against the recorded step checks shows the difference. The exit codes tell the
    // outcomes apart: 0 for a match, 1 for a difference, 2 for an unreadable file.
    const nlohmann::json differs = Replay(WriteBytes(folder, "altered.rlrec", EncodeRecording(altered)), code);
    EXPECT_EQ(code, 1) << differs.dump();
    EXPECT_FALSE(differs["matches"].get<bool>());
    EXPECT_EQ(differs["firstDifferentStep"], step);

    const std::vector<uint8_t> bytes = EncodeRecording(r);
    const fs::path cut = WriteBytes(folder, "cut.rlrec", {bytes.begin(), bytes.begin() + 1000});
    auto [exit, out] = test::RunRevline("sim replay '" + cut.string() + "' --json");
    EXPECT_EQ(exit, 2);
    EXPECT_NE(out.find("truncated: 1000 of its"), std::string::npos) << out;
    EXPECT_EQ(out.find('{'), std::string::npos) << "no verdict for a file that cannot be read";
}

TEST(RaceRecording, AWheelieTrainingWithAFalseStartReplaysToo) {
    test::TempFolder folder;
    const RaceRecording r = RecordRace("builtin:false-start", "wheelie:0", 3);
    ASSERT_TRUE(r.result.finished);
    EXPECT_EQ(BestRunKey(r.header), "bike0-wheelie0");
    int code = -1;
    const nlohmann::json j = Replay(WriteBytes(folder, "fs.rlrec", EncodeRecording(r)), code);
    EXPECT_EQ(code, 0) << j.dump();
}

TEST(RaceTape, ARaceRestartedInTheSecondAfterItsFinishIsStillKept) {
    Scene scene;
    RaceTape& tape = RaceTape::In(scene);
    // Nothing is written to a recordings folder; the callback alone shows what is handed on,
    // adding 1 for a finished race.
    tape.storeRuns = false;
    int handedOn = 0;
    tape.onRecorded = [&handedOn](const RaceRecording& r) { handedOn += r.result.finished; };
    tape.OnRiderStart();
    RaceResult result;
    result.time = 12.f;
    tape.OnResult(result);
    EXPECT_TRUE(tape.handingOn());
    // The tape is still in the stretch it records after the finish. Setting up the next race must
    // hand the finished one on first, not throw it away.
    tape.OnRaceSetUp(RecordedRaceKind::BattleRace);  // the round button, at once
    EXPECT_EQ(handedOn, 1);
    tape.OnRiderStart();
    tape.OnRaceSetUp(RecordedRaceKind::BattleRace);  // an unfinished race is dropped
    EXPECT_EQ(handedOn, 1);
}

TEST(RecordingLibrary, KeepsTheFastestRunOfEachMissionAndTheNewestRuns) {
    test::TempFolder folder;
    RecordingLibrary library(folder.path());
    RaceRecording run = GoodRace();
    std::string error;
    auto storeWithTime = [&](float time) {
        // The same recorded race is stored each time with only its time changed, so the time alone
        // decides whether it becomes the best.
        run.result.time = time;
        auto stored = library.Store(run, error);
        EXPECT_TRUE(stored) << error;
        return stored && stored->newBest;
    };
    EXPECT_TRUE(storeWithTime(15.f));   // the first is the best
    EXPECT_FALSE(storeWithTime(15.f));  // as fast is not faster
    EXPECT_FALSE(storeWithTime(16.f));
    EXPECT_TRUE(storeWithTime(14.5f));
    EXPECT_FLOAT_EQ(library.Best("bike0-battle1")->result.time, 14.5f);
    RaceRecording online = run;  // another slot is its own
    online.header.kind = RecordedRaceKind::Online;
    // Slower than the 14.5 s battle run, but the first in its own slot, so it is a new best all
    // the same.
    online.result.time = 20.f;
    EXPECT_TRUE(library.Store(online, error)->newBest);
    EXPECT_TRUE(fs::exists(library.BestPath("online-402")));

    // Enough slower runs to pass the limit. The old ones are dropped, while the best run, stored
    // long before them, must remain.
    for (int i = 0; i < 25; ++i) storeWithTime(17.f);
    size_t runs = 0;
    for (const fs::path& f : library.Files()) runs += f.filename().string().rfind("run-", 0) == 0;
    EXPECT_EQ(runs, RecordingLibrary::kRunsKept);
    EXPECT_FLOAT_EQ(library.Best("bike0-battle1")->result.time, 14.5f);

    // A damaged best is skipped, said once, and the next finished run takes its place.
    std::ofstream(library.BestPath("bike0-battle1"), std::ios::binary) << "RLRC garbage";
    LogCapture log;
    EXPECT_FALSE(library.Best("bike0-battle1"));
    EXPECT_FALSE(library.Best("bike0-battle1"));
    EXPECT_EQ(log.errorCount(), 1);
    // At 30 s this is far slower than the lost 14.5 s, but an unreadable best sets no time to
    // beat.
    EXPECT_TRUE(storeWithTime(30.f));
}

}  // namespace
}  // namespace rl
