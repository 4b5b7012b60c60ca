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

// Two of the game's room clients and a real server, found through REVLINE_SERVER.
class EnetClients : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server_.Start(REVLINE_SERVER_BINARY, error)) << error;
        setenv(RoomServiceSettingsSO::kServerOverrideVariable, server_.Address().c_str(), 1);
        settings_ = RoomServiceSettingsSO::GetLocalFile();
        ASSERT_TRUE(settings_);
        master_.AddCallbackTarget(&a_);
        opponent_.AddCallbackTarget(&b_);
    }
    void TearDown() override { unsetenv(RoomServiceSettingsSO::kServerOverrideVariable); }

    void Service() {
        master_.Service();
        opponent_.Service();
    }
    // Both connected and in one room, the master its creator.
    void Meet(const std::string& room) {
        ASSERT_TRUE(master_.ConnectUsingSettings(*settings_, room + "-master", masterToken_));
        ASSERT_TRUE(opponent_.ConnectUsingSettings(*settings_, room + "-opponent", IdentityToken::Generate()));
        const auto service = [this] { Service(); };
        ASSERT_TRUE(ServiceUntil(service, [&] { return a_.connected && b_.connected; })) << server_.Log();
        ASSERT_TRUE(master_.CreateRoom(room, RoomOptions{2, false, true}));
        ASSERT_TRUE(ServiceUntil(service, [&] { return a_.joined; }));
        ASSERT_TRUE(opponent_.JoinRoom(room));
        ASSERT_TRUE(ServiceUntil(service, [&] { return b_.joined; }));
    }

    test::ServerUnderTest server_;
    std::shared_ptr<RoomServiceSettingsSO> settings_;
    const std::string masterToken_ = IdentityToken::Generate();
    Seen a_, b_;
    RoomClient master_, opponent_;
};

TEST_F(EnetClients, TheGameReachesTheServerNamedInItsEnvironment) {
    ASSERT_NO_FATAL_FAILURE(Meet("enet duel"));
    ASSERT_TRUE(master_.SetCustomProperties({{"Bets", int32_t(250)}}));
    ASSERT_TRUE(ServiceUntil([this] { Service(); }, [&] { return a_.changes == 1 && b_.changes == 1; }));
    EXPECT_EQ(std::get<int32_t>(*opponent_.RoomProperty("Bets")), 250);

    // The same install's chat connection: the same id and token as its room connection.
    ChatClient chat(&a_);
    ASSERT_TRUE(chat.Connect(*settings_, "enet duel-master", masterToken_));
    auto serviceChat = [&] { chat.Service(); };
    ASSERT_TRUE(ServiceUntil(serviceChat, [&] { return a_.chatConnected; }));
    ASSERT_TRUE(chat.Subscribe("WORLD"));
    ASSERT_TRUE(ServiceUntil(serviceChat, [&] { return chat.subscribedChannel() == "WORLD"; }));
    ASSERT_TRUE(chat.PublishMessage("WORLD", "over the wire"));
    ASSERT_TRUE(ServiceUntil(serviceChat, [&] {
        return std::find(a_.chat.begin(), a_.chat.end(), "over the wire") != a_.chat.end();
    }));
    chat.Disconnect();

    master_.Disconnect();
    opponent_.Disconnect();
    Service();
    EXPECT_EQ(server_.Stop(), 0);
}

// A game that quits goes without leaving its room first. Its last write and its goodbye must both
// reach the server: without the goodbye, the other player learns of it only by the server's
// timeout, five seconds or more later.
TEST_F(EnetClients, AClientThatDisconnectsIsGoneForTheOtherPlayerAtOnceAfterItsLastWrite) {
    ASSERT_NO_FATAL_FAILURE(Meet("quit duel"));
    ASSERT_TRUE(master_.SetCustomProperties({{"Bets", int32_t(500)}}));
    master_.Disconnect();
    EXPECT_TRUE(ServiceUntil([this] { opponent_.Service(); }, [&] { return b_.playersLeft == 1; }, std::chrono::seconds(3)))
        << server_.Log();
    EXPECT_EQ(b_.changes, 1);
    ASSERT_TRUE(opponent_.RoomProperty("Bets"));
    EXPECT_EQ(std::get<int32_t>(*opponent_.RoomProperty("Bets")), 500);
    opponent_.Disconnect();
    EXPECT_EQ(server_.Stop(), 0);
}

}  // namespace
}  // namespace rl
