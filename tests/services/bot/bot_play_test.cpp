// revline-bot play: the game itself as the other player, two bots against a real
// revline-server, each with its own save folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <thread>

#include "online/RoomItem.h"
#include "platform/json/FieldIO.h"
#include "platform/net/IdentityToken.h"
#include "platform/net/RoomClient.h"
#include "support/ChildProcess.h"
#include "race/replay/RecordingLibrary.h"
#include "support/RunBot.h"
#include "support/ServerUnderTest.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

// A bot running beside the test, its output in a file.
class BotProcess : public test::ChildProcess {
public:
    BotProcess(const std::vector<std::string>& args, const std::filesystem::path& out)
        : ChildProcess(REVLINE_BOT_BINARY, args, out) {}
};

class BotPlay : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server_.Start(REVLINE_SERVER_BINARY, error)) << error;
    }
    std::vector<std::string> Args(const std::string& who, std::vector<std::string> more) {
        return ArgsAt(server_.Address(), who, std::move(more));
    }
    std::vector<std::string> ArgsAt(const std::string& server, const std::string& who, std::vector<std::string> more) {
        std::vector<std::string> args{"play", "--server", server, "--data-dir", (folder_.path() / who).string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // The coins in a bot's save, as the game's own save tool reads them.
    int64_t SavedCoins(const std::string& who) {
        const std::string command = test::ShellQuoted(REVLINE_BINARY) + " sim save --data-dir " +
                                    test::ShellQuoted((folder_.path() / who).string()) + " --dump";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[4096];
        for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        if (pipe) pclose(pipe);
        // The profile keeps its coins as their decimal digits, most significant first.
        const std::optional<Json> dump = ParseJson(out, "save dump");
        if (!dump) return -1;
        for (const Json& file : (*dump)["files"])
            if (file.value("class", "") == "PlayerData") {
                int64_t coins = 0;
                for (const Json& digit : file["members"]["coinArray"]) coins = coins * 10 + digit.get<int64_t>();
                return coins;
            }
        return -1;
    }

    // A player in the lobby, watching the room list.
    void WatchLobby() {
        ASSERT_TRUE(lobby_.ConnectTo(*ParseServerAddress(server_.Address()), *RoomServiceSettingsSO::GetLocalFile(), "watcher",
                                     IdentityToken::Generate()));
    }
    // The watcher serviced until `done`, for at most `seconds`.
    template <class Done>
    bool Watch(double seconds, Done done) {
        for (int i = 0; i < int(seconds * 100) && !done(); ++i) {
            lobby_.Service();
            if (!joinedLobby_ && lobby_.IsConnected()) joinedLobby_ = lobby_.JoinLobby();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    test::ServerUnderTest server_;
    test::TempFolder folder_;
    RoomClient lobby_;
    bool joinedLobby_ = false;
};

// A join the server turns down ends the run with the game's own answer, not a wait for the
// timeout that says only that it gave up.
TEST_F(BotPlay, AJoinOfNoSuchRoomFailsSayingWhy) {
    test::ChildProcess bot(REVLINE_BOT_BINARY, Args("lost", {"--join", "999999", "--timeout", "120"}),
                           folder_.path() / "lost.out", /*withErrors=*/true);
    EXPECT_EQ(bot.Wait(120), 1);
    EXPECT_NE(bot.Output().find("the game said: ERROR! Can't find this roomID"), std::string::npos) << bot.Output();
    EXPECT_EQ(bot.Output().find("gave up"), std::string::npos) << bot.Output();
}

// A connection the server ends says why: here the profile's user id is bound to another
// install's token (the first bot's), and this install has a token of its own.
TEST_F(BotPlay, AConnectionTheServerEndsIsToldWithItsCause) {
    {
        test::ChildProcess first(REVLINE_BOT_BINARY, Args("first", {"--host", "public", "--timeout", "60"}),
                                 folder_.path() / "first.out");
        for (int i = 0; i < 1500 && server_.Log().find("hello") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_NE(server_.Log().find("hello"), std::string::npos) << "the first bot never connected";
    }  // killed here; its binding stays
    std::filesystem::create_directories(folder_.path() / "copy");
    std::filesystem::copy_file(folder_.path() / "first" / "SystemSetting.Pistora", folder_.path() / "copy" / "SystemSetting.Pistora");
    test::ChildProcess copy(REVLINE_BOT_BINARY, Args("copy", {"--host", "public", "--timeout", "120"}),
                            folder_.path() / "copy.out", /*withErrors=*/true);
    EXPECT_EQ(copy.Wait(120), 1);
    EXPECT_NE(copy.Output().find("the room service ended the connection (IdentityTaken)"), std::string::npos)
        << copy.Output();
}

TEST_F(BotPlay, TwoBotsRaceAFriendRoomForTheStakeTwice) {
    BotProcess a(Args("a", {"--host", "friend", "--driver", "builtin:good", "--bet", "500", "--races", "2"}), folder_.path() / "a.out");
    const std::optional<Json> id = a.FirstLine(30);
    ASSERT_TRUE(id && id->contains("roomId")) << "no room id from the host";
    BotProcess b(Args("b", {"--join", (*id)["roomId"].get<std::string>(), "--driver", "builtin:idle", "--races", "2"}),
                 folder_.path() / "b.out");
    ASSERT_EQ(b.Wait(150), 0);
    ASSERT_EQ(a.Wait(30), 0);

    const std::vector<Json> aLines = a.Lines(), bLines = b.Lines();
    ASSERT_EQ(aLines.size(), 3u);  // the id, then one line per race
    ASSERT_EQ(bLines.size(), 2u);
    for (int race = 0; race < 2; ++race) {
        const Json& mine = aLines[size_t(race) + 1];
        const Json& theirs = bLines[size_t(race)];
        EXPECT_EQ(mine["result"], "win");
        EXPECT_EQ(theirs["result"], "lose");
        EXPECT_TRUE(theirs["timeUp"].get<bool>());
        EXPECT_EQ(mine["otherTime"], theirs["time"]);
        EXPECT_EQ(theirs["otherTime"], mine["time"]);
        EXPECT_EQ(mine["coinsAfter"].get<int64_t>() - mine["coinsBefore"].get<int64_t>(), 500);
        EXPECT_EQ(theirs["coinsAfter"].get<int64_t>() - theirs["coinsBefore"].get<int64_t>(), -500);
    }
    EXPECT_EQ(SavedCoins("a"), 10000 + 1000);
    EXPECT_EQ(SavedCoins("b"), 10000 - 1000);

    // Each finished online race is recorded, the faster as the distance's best; the rider who
    // never crossed the line has none.
    const std::vector<std::filesystem::path> files = RecordingLibrary(folder_.path() / "a" / "replays").Files();
    ASSERT_EQ(files.size(), 3u);
    const auto best = std::find_if(files.begin(), files.end(),
                                   [](const auto& f) { return f.filename().string().rfind("best-online-", 0) == 0; });
    ASSERT_NE(best, files.end());
    std::string error;
    const auto recording = ReadRecordingFile(*best, error);
    ASSERT_TRUE(recording) << error;
    EXPECT_EQ(recording->header.kind, RecordedRaceKind::Online);
    EXPECT_FLOAT_EQ(recording->result.time,
                    std::min(aLines[1]["time"].get<float>(), aLines[2]["time"].get<float>()));
    EXPECT_TRUE(RecordingLibrary(folder_.path() / "b" / "replays").Files().empty());
}

// A browser's player and a desktop's meet in one room: the host over WebSocket, the other over ENet.
TEST_F(BotPlay, AWebSocketHostAndAnEnetPlayerRaceOneFriendRoomForTheStake) {
    BotProcess a(ArgsAt(server_.WsAddress(), "ws", {"--host", "friend", "--driver", "builtin:good", "--bet", "500"}),
                 folder_.path() / "ws.out");
    const std::optional<Json> id = a.FirstLine(30);
    ASSERT_TRUE(id && id->contains("roomId")) << "no room id from the WebSocket host\n" << server_.Log();
    BotProcess b(Args("enet", {"--join", (*id)["roomId"].get<std::string>(), "--driver", "builtin:idle"}),
                 folder_.path() / "enet.out");
    ASSERT_EQ(b.Wait(120), 0) << server_.Log();
    ASSERT_EQ(a.Wait(30), 0);
    const std::vector<Json> aLines = a.Lines(), bLines = b.Lines();
    ASSERT_EQ(aLines.size(), 2u);
    ASSERT_EQ(bLines.size(), 1u);
    const Json &mine = aLines[1], &theirs = bLines[0];
    EXPECT_EQ(mine["result"], "win");
    EXPECT_EQ(theirs["result"], "lose");
    EXPECT_EQ(mine["otherTime"], theirs["time"]);
    EXPECT_EQ(theirs["otherTime"], mine["time"]);
    EXPECT_EQ(mine["coinsAfter"].get<int64_t>() - mine["coinsBefore"].get<int64_t>(), 500);
    EXPECT_EQ(theirs["coinsAfter"].get<int64_t>() - theirs["coinsBefore"].get<int64_t>(), -500);
    EXPECT_EQ(SavedCoins("ws"), 10000 + 500);
    EXPECT_EQ(SavedCoins("enet"), 10000 - 500);
}

// revline-bot ranked: QUICK RACE pairs the two, the server picks the stake from their balances
// and rates the race it refereed; each bot's line says so.
TEST_F(BotPlay, TwoBotsMatchedByQuickMatchRaceAndBothRatingsMove) {
    auto ranked = [&](const std::string& who, const std::string& driver) {
        std::vector<std::string> args = Args(who, {"--driver", driver, "--races", "1", "--json"});
        args[0] = "ranked";
        return args;
    };
    BotProcess a(ranked("a", "builtin:good"), folder_.path() / "a.out");
    BotProcess b(ranked("b", "builtin:idle"), folder_.path() / "b.out");
    ASSERT_EQ(b.Wait(150), 0);
    ASSERT_EQ(a.Wait(30), 0);
    const std::vector<Json> aLines = a.Lines(), bLines = b.Lines();
    ASSERT_EQ(aLines.size(), 1u);
    ASSERT_EQ(bLines.size(), 1u);
    const Json& won = aLines[0];
    const Json& lost = bLines[0];
    EXPECT_EQ(won["result"], "win");
    EXPECT_EQ(lost["result"], "lose");
    ASSERT_TRUE(won["ratingBefore"].is_number() && lost["ratingBefore"].is_number()) << won << "\n" << lost;
    EXPECT_GT(won["ratingAfter"].get<int>(), won["ratingBefore"].get<int>());
    EXPECT_LT(lost["ratingAfter"].get<int>(), lost["ratingBefore"].get<int>());
    // A quarter of the lower balance (both start with 10,000).
    EXPECT_EQ(won["coinsAfter"].get<int64_t>() - won["coinsBefore"].get<int64_t>(), 2500);
    EXPECT_EQ(lost["coinsAfter"].get<int64_t>() - lost["coinsBefore"].get<int64_t>(), -2500);
}

TEST_F(BotPlay, TheOtherLeavingMidRaceLeavesAWinAndTheRoomListedAgain) {
    WatchLobby();
    RoomClient& lobby = lobby_;
    auto watch = [this](double seconds, auto done) { Watch(seconds, done); };
    // Two races asked: after the first the host waits in its room for the next opponent.
    BotProcess a(Args("a", {"--host", "public", "--bet", "200", "--races", "2"}), folder_.path() / "a.out");
    auto listedWithOne = [&] {
        for (const RoomInfo& room : lobby.roomList())
            if (room.playerCount == 1) return true;
        return false;
    };
    watch(30, [&] { return !lobby.roomList().empty(); });
    ASSERT_FALSE(lobby.roomList().empty()) << "the host's room never showed in the lobby";
    EXPECT_EQ(RoomItem::FromJson(lobby.roomList().front().name).value_or(RoomItem{}).XeNa, "NULL");

    BotProcess b(Args("b", {"--join", "public", "--driver", "builtin:idle", "--leave-after", "4"}), folder_.path() / "b.out");
    // Full while both are in it, then waiting again once the other has left.
    watch(60, [&] { return !listedWithOne(); });
    ASSERT_FALSE(listedWithOne()) << "the joiner never got in";
    watch(60, [&] {
        const std::vector<Json> lines = b.Lines();
        return !lines.empty() && lines.back().contains("left");
    });
    ASSERT_EQ(b.Wait(30), 0);
    // The host rides on alone and wins on finishing, then waits in its room again.
    watch(60, [&] { return !a.Lines().empty(); });
    watch(30, listedWithOne);
    EXPECT_TRUE(listedWithOne()) << "the room was not listed again with one player";
    const std::vector<Json> aLines = a.Lines();
    ASSERT_EQ(aLines.size(), 1u);
    EXPECT_EQ(aLines[0]["result"], "win");
    EXPECT_EQ(aLines[0]["coinsAfter"].get<int64_t>() - aLines[0]["coinsBefore"].get<int64_t>(), 200);
    EXPECT_EQ(SavedCoins("b"), 10000 - 200);  // the stake stays taken
}

// Stopped by a signal (Ctrl-C, a service manager), the bot goes as a game closed by its player:
// the server hears its goodbye, so the room goes at once instead of after the dead connection's
// timeout, and the same player starting again may host under the same name.
TEST_F(BotPlay, AStoppedHostLeavesItsRoomFreeForItsNextStart) {
    WatchLobby();
    RoomClient& lobby = lobby_;
    auto watch = [this](double seconds, auto done) { return Watch(seconds, done); };
    const auto args = Args("host", {"--host", "public", "--name", "Rider", "--races", "1"});
    {
        BotProcess first(args, folder_.path() / "first.out");
        ASSERT_TRUE(watch(30, [&] { return !lobby.roomList().empty(); })) << "the host's room never showed";
        first.Signal(SIGTERM);
        EXPECT_EQ(first.Wait(20), 0) << "left in order, not ended by the signal\n" << first.Output();
        // Well inside the few seconds the server would wait on a connection gone silent.
        EXPECT_TRUE(watch(3, [&] { return lobby.roomList().empty(); })) << "the room outlived its host";
    }
    BotProcess again(args, folder_.path() / "again.out");
    EXPECT_TRUE(watch(30, [&] { return !lobby.roomList().empty(); })) << again.Output();
    again.Signal(SIGINT);
    EXPECT_EQ(again.Wait(20), 0) << again.Output();
}

}  // namespace
}  // namespace rl
