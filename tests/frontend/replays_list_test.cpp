// The play menu's REPLAYS list, tapped through as a player does: a recording dropped into the
// replays folder is listed and opens in the replay viewer, whose CLOSE comes back to the list;
// a damaged file is left out and told once; an empty folder says so. And the list's order:
// newest race first, each race once, the best runs marked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frontend/ReplaysCanvasController.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A battle race recorded by the headless tool, the way a player would share one.
RaceRecording RecordedBattle(const test::TempFolder& folder, fs::path& file) {
    file = folder.path() / "shared.rlrec";
    auto [code, out] = test::RunRevline("sim race --mission battle:1 --driver builtin:good --seed 3 --record '" + file.string() + "'");
    EXPECT_EQ(code, 0) << out;
    std::string error;
    auto recording = ReadRecordingFile(file, error);
    EXPECT_TRUE(recording) << error;
    return recording ? *recording : RaceRecording{};
}

TEST(ReplaysList, ADroppedRecordingPlaysFromTheMenuAndADamagedOneIsSkippedOnce) {
    test::TempFolder data, work;
    fs::path shared;
    RecordedBattle(work, shared);
    fs::create_directories(data.path() / "replays");
    fs::copy_file(shared, data.path() / "replays" / "from-a-friend.rlrec");
    const std::string bytes = [&] {
        std::string all(fs::file_size(shared), '\0');
        FILE* f = std::fopen(shared.c_str(), "rb");
        EXPECT_EQ(std::fread(all.data(), 1, all.size(), f), all.size());
        std::fclose(f);
        return all;
    }();
    data.Write("replays/damaged.rlrec", bytes.substr(0, bytes.size() / 2));

    const std::string script =
        "wait-state PlayState\n"
        "tap \"REPLAYS\"\n"
        "expect-text \"Battle race 2 - 402.3m\"\n"
        "tap \"Battle race 2 - 402.3m\"\n"
        "wait-state GamePlayState\n"
        "expect-text \"PAUSE\"\n"
        "wait 2\n"
        "tap \"CLOSE\"\n"
        "wait-state PlayState\n"
        "expect-text \"Battle race 2 - 402.3m\"\n"
        // Out through the back arrow and in again: the damaged file is not told of twice.
        "tap-path Menu Canvas/Play State Pannel/Replays/List Pannel/Header/Back Button\n"
        "expect-text \"WHEELIE TRAINING\"\n"
        "tap \"REPLAYS\"\n"
        "expect-text \"Battle race 2 - 402.3m\"\n";
    auto [code, out] = test::RunRevline("--headless --data-dir '" + data.path().string() + "' --ui-script '" +
                                        work.Write("replays.txt", script).string() + "'");
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(Count(out, "skipped"), 1u) << out;
    EXPECT_NE(out.find("damaged.rlrec"), std::string::npos) << out;
}

TEST(ReplaysList, AnEmptyFolderSaysSo) {
    test::TempFolder data, work;
    auto [code, out] = test::RunRevline("--headless --data-dir '" + data.path().string() + "' --ui-script '" +
                                        work.Write("empty.txt", "wait-state PlayState\ntap \"REPLAYS\"\nexpect-text \"No replays yet.\"\n").string() +
                                        "'");
    EXPECT_EQ(code, 0) << out;
}

TEST(ReplaysList, NewestRaceFirstEachRaceOnceBestsMarked) {
    test::TempFolder work, folder;
    fs::path shared;
    RaceRecording older = RecordedBattle(work, shared);
    older.header.dateUnixSeconds = 1'700'000'000;
    RaceRecording newer = older;
    newer.header.dateUnixSeconds += 60;
    newer.header.kind = RecordedRaceKind::WheelieTraining;
    std::string error;
    // The newer race kept twice, as a run and as its slot's best; the older one named so it sorts first.
    ASSERT_TRUE(WriteRecordingFile(folder.path() / "run-20231114T222000Z-1.rlrec", newer, error)) << error;
    ASSERT_TRUE(WriteRecordingFile(folder.path() / "best-bike0-wheelie0.rlrec", newer, error)) << error;
    ASSERT_TRUE(WriteRecordingFile(folder.path() / "zz-dropped.rlrec", older, error)) << error;
    folder.Write("not-a-recording.rlrec", "hello");

    RecordingLibrary library(folder.path());
    const auto entries = ReplaysCanvasController::ReadFolder(library);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].recording->header.dateUnixSeconds, newer.header.dateUnixSeconds);
    EXPECT_TRUE(entries[0].isBest);
    EXPECT_EQ(entries[1].recording->header.dateUnixSeconds, older.header.dateUnixSeconds);
    EXPECT_FALSE(entries[1].isBest);
}

}  // namespace
}  // namespace rl
