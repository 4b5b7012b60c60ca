// The game's own clients over ENet to a real revline-server, found through REVLINE_SERVER.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/net/ChatClient.h"
#include "platform/net/IdentityToken.h"
#include "platform/net/RoomClient.h"
#include "support/ServerUnderTest.h"

namespace rl {
namespace {

bool ServiceUntil(const std::function<void()>& service, const std::function<bool()>& done,
                  std::chrono::milliseconds within = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        service();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Seen : RoomCallbacks, ChatCallbacks {
    bool connected = false, joined = false, chatConnected = false;
    int changes = 0, playersLeft = 0;
    std::vector<std::string> chat;
    void OnConnectedToMaster() override { connected = true; }
    void OnJoinedRoom() override { joined = true; }
    void OnRoomPropertiesUpdate(const PropertyTable&) override { ++changes; }
    void OnPlayerLeftRoom(const NetPlayer&) override { ++playersLeft; }
    void OnConnected() override { chatConnected = true; }
    void OnGetMessages(const std::string&, const std::vector<std::string>&, const std::vector<std::string>& m) override {
        chat.insert(chat.end(), m.begin(), m.end());
    }
};

TEST(EnetClients, TheGameReachesTheServerNamedInItsEnvironment) {
    test::ServerUnderTest server;
    std::string error;
    ASSERT_TRUE(server.Start(REVLINE_SERVER_BINARY, error)) << error;
    setenv(RoomServiceSettingsSO::kServerOverrideVariable, server.Address().c_str(), 1);
    const auto settings = RoomServiceSettingsSO::GetLocalFile();
    ASSERT_TRUE(settings);

    Seen a, b;
    RoomClient master, opponent;
    master.AddCallbackTarget(&a);
    opponent.AddCallbackTarget(&b);
    const std::string masterToken = IdentityToken::Generate();
    ASSERT_TRUE(master.ConnectUsingSettings(*settings, "enet-master", masterToken));
    ASSERT_TRUE(opponent.ConnectUsingSettings(*settings, "enet-opponent", IdentityToken::Generate()));
    auto service = [&] {
        master.Service();
        opponent.Service();
    };
    ASSERT_TRUE(ServiceUntil(service, [&] { return a.connected && b.connected; })) << server.Log();
    ASSERT_TRUE(master.CreateRoom("enet duel", RoomOptions{2, false, true}));
    ASSERT_TRUE(ServiceUntil(service, [&] { return a.joined; }));
    ASSERT_TRUE(opponent.JoinRoom("enet duel"));
    ASSERT_TRUE(ServiceUntil(service, [&] { return b.joined; }));
    ASSERT_TRUE(master.SetCustomProperties({{"Bets", int32_t(250)}}));
    ASSERT_TRUE(ServiceUntil(service, [&] { return a.changes == 1 && b.changes == 1; }));
    EXPECT_EQ(std::get<int32_t>(*opponent.RoomProperty("Bets")), 250);

    // The same install's chat connection: the same id and token as its room connection.
    ChatClient chat(&a);
    ASSERT_TRUE(chat.Connect(*settings, "enet-master", masterToken));
    auto serviceChat = [&] { chat.Service(); };
    ASSERT_TRUE(ServiceUntil(serviceChat, [&] { return a.chatConnected; }));
    ASSERT_TRUE(chat.Subscribe("WORLD"));
    ASSERT_TRUE(ServiceUntil(serviceChat, [&] { return chat.subscribedChannel() == "WORLD"; }));
    ASSERT_TRUE(chat.PublishMessage("WORLD", "over the wire"));
    ASSERT_TRUE(ServiceUntil(serviceChat, [&] {
        return std::find(a.chat.begin(), a.chat.end(), "over the wire") != a.chat.end();
    }));
    chat.Disconnect();

    master.Disconnect();
    opponent.Disconnect();
    service();
    unsetenv(RoomServiceSettingsSO::kServerOverrideVariable);
    EXPECT_EQ(server.Stop(), 0);
}

// A game that quits goes without leaving its room first. Its last write and its goodbye must both
// reach the server: without the goodbye, the other player learns of it only by the server's
// timeout, five seconds or more later.
TEST(EnetClients, AClientThatDisconnectsIsGoneForTheOtherPlayerAtOnceAfterItsLastWrite) {
    test::ServerUnderTest server;
    std::string error;
    ASSERT_TRUE(server.Start(REVLINE_SERVER_BINARY, error)) << error;
    setenv(RoomServiceSettingsSO::kServerOverrideVariable, server.Address().c_str(), 1);
    const auto settings = RoomServiceSettingsSO::GetLocalFile();
    ASSERT_TRUE(settings);

    Seen a, b;
    RoomClient master, opponent;
    master.AddCallbackTarget(&a);
    opponent.AddCallbackTarget(&b);
    ASSERT_TRUE(master.ConnectUsingSettings(*settings, "quit-master", IdentityToken::Generate()));
    ASSERT_TRUE(opponent.ConnectUsingSettings(*settings, "quit-opponent", IdentityToken::Generate()));
    unsetenv(RoomServiceSettingsSO::kServerOverrideVariable);
    auto service = [&] {
        master.Service();
        opponent.Service();
    };
    ASSERT_TRUE(ServiceUntil(service, [&] { return a.connected && b.connected; })) << server.Log();
    ASSERT_TRUE(master.CreateRoom("quit duel", RoomOptions{2, false, true}));
    ASSERT_TRUE(ServiceUntil(service, [&] { return a.joined; }));
    ASSERT_TRUE(opponent.JoinRoom("quit duel"));
    ASSERT_TRUE(ServiceUntil(service, [&] { return b.joined; }));

    ASSERT_TRUE(master.SetCustomProperties({{"Bets", int32_t(500)}}));
    master.Disconnect();
    auto serviceOpponent = [&] { opponent.Service(); };
    EXPECT_TRUE(ServiceUntil(serviceOpponent, [&] { return b.playersLeft == 1; }, std::chrono::seconds(3)))
        << server.Log();
    EXPECT_EQ(b.changes, 1);
    ASSERT_TRUE(opponent.RoomProperty("Bets"));
    EXPECT_EQ(std::get<int32_t>(*opponent.RoomProperty("Bets")), 500);
    opponent.Disconnect();
    EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace rl
