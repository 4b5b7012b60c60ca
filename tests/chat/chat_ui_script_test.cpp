// The world and nation chat as a player uses it: the game in a real window (Xvfb and Mesa;
// skipped without a display), pointed at a real revline-server, opens the public room browser,
// reads a bot's message, sends its own and switches to its nation's channel (that the tab shows
// nothing else is world_chat_test's).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/net/RoomServiceSettingsSO.h"
#include "platform/render/Image.h"
#include "support/RunBot.h"
#include "support/RunProgram.h"
#include "support/ServerUnderTest.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

TEST(RenderChatScript, TheRoomBrowsersChatShowsOthersOwnAndTheNationsMessages) {
    if (!std::getenv("DISPLAY")) {
        if (std::getenv("REVLINE_REQUIRE_DISPLAY")) FAIL() << "no display";
        GTEST_SKIP() << "no display";
    }
    test::ServerUnderTest server;
    std::string error;
    ASSERT_TRUE(server.Start(REVLINE_SERVER_BINARY, error)) << error;
    // The game's nation is the first of the list (a new profile), Vietnam.
    for (const auto& [channel, name, text] : {std::tuple{"WORLD", "Kenji", "anyone up for 800m?"},
                                              std::tuple{"Vietnam", "Minh", "xin chao, dua khong?"},
                                              std::tuple{"Japan", "Aiko", "only for Japan"}}) {
        const auto [status, out] = test::RunBot({"chat", "--server", server.Address(), "--channel", channel, "--say", text,
                                                 "--name", name, "--nation", "1", "--listen", "0"});
        ASSERT_EQ(status, 0) << out;
    }
    test::TempFolder data, files;
    const char* keep = std::getenv("REVLINE_SHOT_DIR");
    const std::filesystem::path shots = keep ? std::filesystem::path(keep) : files.path();
    const std::string script = files.Write("chat.txt",
        "wait-state PlayState\n"
        "tap \"ONLINE BATTLE\"\n"
        "wait 3\n"
        "expect-text \"Kenji\"\n"
        "expect-text \"anyone up for 800m?\"\n"
        "screenshot " + (shots / "browser-world.png").string() + "\n"
        "tap-path Menu Canvas/Play State Pannel/Online Room/Chat Pannel/Chat/Input Row/Messenger Input Field\n"
        "type \"ready when you are, 800m go\"\n"
        "tap \"SEND\"\n"
        "wait 1\n"
        "expect-text \"ready when you are, 800m go\"\n"
        "tap \"NATION\"\n"
        "wait 1.5\n"
        "expect-text \"xin chao, dua khong?\"\n"
        "screenshot " + (shots / "browser-nation.png").string() + "\n").string();
    setenv(RoomServiceSettingsSO::kServerOverrideVariable, server.Address().c_str(), 1);
    auto [code, out] = test::RunRevline("--width 1280 --height 720 --no-msaa --data-dir '" + data.path().string() +
                                        "' --ui-script '" + script + "'");
    unsetenv(RoomServiceSettingsSO::kServerOverrideVariable);
    ASSERT_EQ(code, 0) << out;
    std::ifstream logFile(data.path() / "revline.log");  // the diagnostic lines are in the log, not on the terminal
    const std::string log{std::istreambuf_iterator<char>(logFile), {}};
    EXPECT_NE(log.find("CHAT SERVER CONNECTED"), std::string::npos) << log;
    const auto image = LoadImageFile((shots / "browser-nation.png").string());
    ASSERT_TRUE(image) << out;
    EXPECT_EQ(image->width, 1280);
}

TEST(RenderChatScript, AFriendRoomsChatCarriesBothPlayersCleanedLines) {
    if (!std::getenv("DISPLAY")) {
        if (std::getenv("REVLINE_REQUIRE_DISPLAY")) FAIL() << "no display";
        GTEST_SKIP() << "no display";
    }
    test::ServerUnderTest server;
    std::string error;
    ASSERT_TRUE(server.Start(REVLINE_SERVER_BINARY, error)) << error;
    // The bot hosts the room and speaks once the game's in-room screen is open. Its listening
    // ends as soon as the game leaves, so the long bound only matters on a slow, loaded machine,
    // where the game's start-up alone can take a good part of twenty seconds.
    std::pair<int, std::string> bot;
    std::thread host([&] {
        bot = test::RunBot({"chat", "--server", server.Address(), "--room", "424242", "--say", "gg fuck, race me 800m",
                            "--name", "Kenji", "--listen", "90", "--json"});
    });
    test::TempFolder data, files;
    const char* keep = std::getenv("REVLINE_SHOT_DIR");
    const std::filesystem::path shots = keep ? std::filesystem::path(keep) : files.path();
    const std::string script = files.Write("room.txt",
        "wait-state PlayState\n"
        "wait 1\n"  // the bot's room is up by now
        "tap \"FRIEND ROOM\"\n"
        "wait 1\n"
        "tap-path Menu Canvas/Play State Pannel/Friend Room/Panel/Room Id Input Field\n"
        "type \"424242\"\n"
        "tap \"JOIN ROOM\"\n"
        "wait-state InRoomState 10\n"
        "wait 3\n"
        "expect-text \"Kenji\"\n"
        "expect-text \"gg , race me 800m\"\n"
        "tap-path Menu Canvas/In Room State Pannel/Content Panel/Room Chat Frame/Room Chat Pannel/Input Row/Messenger Input Field\n"
        "type \"you're on, shit ready\"\n"
        "tap \"SEND\"\n"
        "wait 1\n"
        "expect-text \"you're on,  ready\"\n"
        "screenshot " + (shots / "in-room-chat.png").string() + "\n"
        "wait 2\n").string();
    setenv(RoomServiceSettingsSO::kServerOverrideVariable, server.Address().c_str(), 1);
    auto [code, out] = test::RunRevline("--width 1280 --height 720 --no-msaa --data-dir '" + data.path().string() +
                                        "' --ui-script '" + script + "'");
    unsetenv(RoomServiceSettingsSO::kServerOverrideVariable);
    host.join();
    EXPECT_EQ(code, 0) << out;
    ASSERT_EQ(bot.first, 0) << bot.second;
    const nlohmann::json heard = nlohmann::json::parse(bot.second, nullptr, false);
    ASSERT_TRUE(heard.is_object()) << bot.second;
    EXPECT_EQ(heard["saidInRoom"], true);
    ASSERT_EQ(heard["roomLines"].size(), 1u) << bot.second;
    EXPECT_NE(heard["roomLines"][0].get<std::string>().find("you're on,  ready"), std::string::npos) << bot.second;
}

}  // namespace
}  // namespace rl
