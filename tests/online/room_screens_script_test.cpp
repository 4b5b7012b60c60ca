// The room browser and the friend room screen played by the scripted player, through the real
// pointer path, against a real revline-server (where a plain room client may wait in its room).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/UiScript.h"
#include "app/UiScriptPlayer.h"
#include "online/RoomItem.h"
#include "platform/net/IdentityToken.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomServiceSettingsSO.h"
#include "support/OnlineMenuFixture.h"

namespace rl {
namespace {

class RoomScreensScript : public test::OnlineMenuFixture {
protected:
    // Plays `text` on the menu scene, the host's client serviced beside it; frames are slowed
    // a little so the script's game seconds leave the socket's replies time to come.
    std::pair<int, std::string> Play(const std::string& text) {
        std::string error;
        auto script = ParseUiScript(text, "browser.txt", error);
        EXPECT_TRUE(script) << error;
        if (!script) return {-1, error};
        scene_ = std::make_unique<Scene>();
        EXPECT_TRUE(Templates::LoadScene(*scene_, "main"));
        UiScriptPlayer player(*scene_, std::move(*script), false);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!player.finished() && std::chrono::steady_clock::now() < end) {
            player.BeforeTick(kMenuFrame);
            if (player.finished()) break;
            scene_->Tick(kMenuFrame);
            if (host_.IsConnected()) host_.Service();
            player.AfterTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        return {player.finished() ? player.exitCode() : -1, player.message()};
    }

    RoomClient host_;
};

// The list scrolls, so the list itself holds every row's words: "JOIN" must reach the row's
// button, not the middle of the list.
TEST_F(RoomScreensScript, TappingJoinByItsTextEntersTheListedRoom) {
    ASSERT_TRUE(host_.ConnectTo(*ParseServerAddress(server_.Address()), *RoomServiceSettingsSO::GetLocalFile(), "host-player",
                                IdentityToken::Generate()));
    RoomItem item;
    item.Na = "Host Rider";
    for (int i = 0; i < 400 && !host_.IsConnected(); ++i) {
        host_.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(host_.CreateRoom(item.ToJson(), RoomOptions{2, true}));
    for (int i = 0; i < 400 && !host_.InRoom(); ++i) {
        host_.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(host_.InRoom());

    const auto [code, message] = Play(
        "wait-state PlayState 10\n"
        "tap \"ONLINE BATTLE\"\n"
        "expect-text \"Host Rider\"\n"
        "tap \"JOIN\"\n"
        "wait-state InRoomState 30\n");
    EXPECT_EQ(code, 0) << message;
    EXPECT_EQ(host_.players().size(), 2u);
}

// An id typed into the friend room that no room has, or one no room can have (nothing, or only
// spaces, which never leave the game), ends in the same "not found" box: never a busy label that
// stays up.
TEST_F(RoomScreensScript, AFriendRoomIdThatFindsNoRoomIsToldSo) {
    std::string script = "wait-state PlayState 10\ntap \"FRIEND ROOM\"\nexpect-text \"JOIN ROOM\"\nwait 1\n";
    for (const char* id : {"", "   ", "123456"}) {
        script += "tap-path Menu Canvas/Play State Pannel/Friend Room/Panel/Room Id Input Field\n";
        for (int i = 0; i < 8; ++i) script += "key Backspace\n";
        if (*id) script += "type \"" + std::string(id) + "\"\n";
        script += "tap \"JOIN ROOM\"\nexpect-text \"Can't find this roomID\"\ntap \"OK\"\n";
    }
    const auto [code, message] = Play(script + "expect-text \"CREATE FRIEND ROOM\"\n");
    EXPECT_EQ(code, 0) << message;
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// QUICK RACE queues the player; another player queued already is matched with it, and the game
// lands on the room screen as if it had joined that player's room.
TEST_F(RoomScreensScript, QuickRacePairsThePlayerAndOpensTheRoomScreen) {
    ASSERT_TRUE(host_.ConnectTo(*ParseServerAddress(server_.Address()), *RoomServiceSettingsSO::GetLocalFile(), "waiting-rider",
                                IdentityToken::Generate()));
    for (int i = 0; i < 400 && !host_.IsConnected(); ++i) {
        host_.Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(host_.QueueQuickMatch(4000, "Waiting Rider", 0));
    const auto [code, message] = Play(
        "wait-state PlayState 10\n"
        "tap \"ONLINE BATTLE\"\n"
        "expect-text \"QUICK RACE\"\n"
        "tap \"QUICK RACE\"\n"
        "wait-state InRoomState 30\n");
    EXPECT_EQ(code, 0) << message;
    EXPECT_TRUE(host_.InRoom()) << "the one who waited is the room's master";
    EXPECT_TRUE(host_.IsMasterClient());
    const PropertyValue* stake = host_.RoomProperty("Bets");
    ASSERT_NE(stake, nullptr);
    EXPECT_EQ(std::get<int32_t>(*stake), 1000) << "a quarter of the lower balance";
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// LEAGUE and LEADERBOARD ask the server when they open and when a tab is tapped.
TEST_F(RoomScreensScript, LeagueAndLeaderboardShowWhatTheServerKeeps) {
    const auto [code, message] = Play(
        "wait-state PlayState 10\n"
        "tap \"LEAGUE\"\n"
        "wait 2\n"
        "expect-text \"BRONZE\"\n"
        "expect-text \"Reset in\"\n"
        "tap \"BACK\"\n"
        "tap \"LEADERBOARD\"\n"
        "wait 2\n"
        "expect-text \"RATINGS: no rider yet\"\n"
        "tap \"402m\"\n"
        "wait 1\n"
        "expect-text \"BEST TIMES 402m on your bike: no rider yet\"\n"
        "tap \"WORLD\"\n"
        "wait 1\n"
        "expect-text \"NATION\"\n");
    EXPECT_EQ(code, 0) << message;
}

}  // namespace
}  // namespace rl
