// The online race over the wire: this scene and another player against a real revline-server
// on a free loopback port, from the get-ready press to the paid result.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "economy/SaveLoadSystem.h"
#include "online/NetRaceFixture.h"
#include "online/NetworkPlayEndingUI.h"
#include "support/ServerUnderTest.h"

namespace rl {
namespace {

class NetworkRaceOverTheWire : public test::NetRaceFixture {
protected:
    void SetUp() override {
        NetRaceFixture::SetUp();
        std::string error;
        ASSERT_TRUE(server_.Start(REVLINE_SERVER_BINARY, error)) << error;
    }
    void TearDown() override {
        NetRaceFixture::TearDown();
        server_.Stop();
    }
    bool UsesLoopback() const override { return false; }
    LinkFactory Links(const std::string&) override { return {}; }  // ENet to the server
    ServerAddress Server() const override { return *ParseServerAddress(server_.Address()); }
    // The server keeps its own clock; give the datagrams a moment each frame.
    void AdvanceServer(double) override { std::this_thread::sleep_for(std::chrono::microseconds(500)); }

    test::ServerUnderTest server_;
};

TEST_F(NetworkRaceOverTheWire, ARaceFromGetReadyToThePaidWin) {
    Prepare(true);
    InMatchInformationSO::GetLocalFile()->setBetValue(500);
    ReadyAndFight(true);
    // The server takes only results that fit the time since its fight call, so the numbers
    // are those of a very quick race.
    OtherFinishes(2.9f);
    ASSERT_TRUE(FramesUntil([&] { return game()->ocIsDone(); }, 5.f)) << server_.Log();
    EXPECT_FLOAT_EQ(game()->oc_RaceResult().time, 2.9f);
    SceneFinishes(2.6f);
    ASSERT_TRUE(FramesUntil([&] { return game()->resultCalculated(); }, 3.f));
    EXPECT_TRUE(game()->mine_RaceResult().isWin);
    EXPECT_FALSE(game()->oc_RaceResult().isWin);

    // The other side got the finish as the JSON record.
    ASSERT_TRUE(FramesUntil([&] {
        return !peerLog_.calls.empty() && peerLog_.calls.back().rfind("OnReceivedDoneSignal@", 0) == 0;
    }, 3.f)) << (peerLog_.calls.empty() ? "" : peerLog_.calls.back()) << server_.Log();

    const int64_t before = SaveLoadSystem::Instance->playerData().getMoney();
    auto* panel = GamePlayCanvasManager::Instance->NetworkPlayEndingPannel->GetComponent<NetworkPlayEndingUI>();
    panel->RefreshUI();
    EXPECT_EQ(SaveLoadSystem::Instance->playerData().getMoney(), before + 1000);
    EXPECT_EQ(panel->shown().betReward, "+1000");
}

}  // namespace
}  // namespace rl
