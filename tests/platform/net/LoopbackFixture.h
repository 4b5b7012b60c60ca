/*
 * Connects the game's room clients to an in-process LoopbackService and writes down what each one
 * reports, so that a test can act as several players and compare plain text. SetUp must have made
 * the service before a player is added, because each client's link comes from it. A request shows
 * its effect in a log only after Settle has polled the clients, and Advance moves the service's
 * time by hand before doing the same. Each log is registered twice with its client, as callback
 * target and as handler of view 1, so room events and view traffic end up together.
 */
#pragma once
// Clients of the game's own client layer against the server's core in this process.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/net/ChatClient.h"
#include "platform/net/LoopbackService.h"
#include "platform/net/RoomClient.h"

namespace rl::test {

// Remembers every notification, in order, as short text.
struct RoomLog : RoomCallbacks, RoomViewHandler {
    std::vector<std::string> seen;
    std::vector<RoomInfo> rooms;
    // Refusals stay out of seen, as "request:code", so a test that compares seen exactly is not
    // upset by them.
    std::vector<std::string> refused;
    std::vector<std::string> calls;
    std::vector<StreamValues> streams;
    std::vector<Vec3> positions;
    // These two keep the last value reported. Clearing seen does not reset them.
    DisconnectCause cause = DisconnectCause::None;
    RoomErrorCode failure = RoomErrorCode::None;

    // Matches whole entries: with "entered:2" in the log, Saw("entered") is false.
    bool Saw(const std::string& what) const { return std::find(seen.begin(), seen.end(), what) != seen.end(); }
    void OnConnectedToMaster() override { seen.push_back("connected"); }
    void OnDisconnected(DisconnectCause c) override {
        cause = c;
        seen.push_back("disconnected");
    }
    void OnJoinedLobby() override { seen.push_back("lobby"); }
    void OnRoomListUpdate(const std::vector<RoomInfo>& r) override {
        rooms = r;
        seen.push_back("list");
    }
    void OnCreatedRoom() override { seen.push_back("created"); }
    void OnCreateRoomFailed(RoomErrorCode c, const std::string&) override {
        failure = c;
        seen.push_back("create-failed");
    }
    void OnJoinedRoom() override { seen.push_back("joined"); }
    void OnJoinRoomFailed(RoomErrorCode c, const std::string&) override {
        failure = c;
        seen.push_back("join-failed");
    }
    void OnLeftRoom() override { seen.push_back("left"); }
    void OnPlayerEnteredRoom(const NetPlayer& p) override { seen.push_back("entered:" + std::to_string(p.actorNumber)); }
    void OnPlayerLeftRoom(const NetPlayer& p) override { seen.push_back("player-left:" + std::to_string(p.actorNumber)); }
    void OnRoomPropertiesUpdate(const PropertyTable& t) override {
        std::string keys;
        // Only the keys are kept, in the table's own order: Bets and Turn give "props:Bets,Turn",
        // and an empty table gives "props:".
        for (const auto& [k, v] : t) keys += (keys.empty() ? "" : ",") + k;
        seen.push_back("props:" + keys);
    }
    void OnNetworkObjectCreated(const NetObjectInfo& o) override { seen.push_back("object:" + std::to_string(o.viewId)); }
    void OnNetworkObjectDestroyed(int id) override { seen.push_back("object-gone:" + std::to_string(id)); }
    void OnRequestRefused(const std::string& request, const std::string& c) override { refused.push_back(request + ":" + c); }
    void OnRemoteCall(const std::string& m, const StreamValues& args, const NetPlayer& s) override {
        // Null when there are no arguments or the first is not a string. A call Honk from actor 2
        // is logged as "Honk@2=hi" with the text "hi", and as "Honk@2" with a number.
        const std::string* text = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
        calls.push_back(m + "@" + std::to_string(s.actorNumber) + (text ? "=" + *text : ""));
    }
    void OnStreamReceived(const StreamValues& v) override { streams.push_back(v); }
    void OnTransformReceived(Vec3 p, Quat) override { positions.push_back(p); }
};

class LoopbackFixture : public ::testing::Test {
protected:
    struct Player {
        std::unique_ptr<RoomClient> client;
        RoomLog log;
        std::string userId;
    };

    void SetUp() override {
        std::string error;
        // Config is called here and not in a constructor, so a derived fixture's override takes
        // effect.
        service = LoopbackService::Create(error, Config());
        ASSERT_TRUE(service) << error;
        settings.AppIdRealtime = settings.AppIdChat = "revline";
    }
    virtual server::ServerConfig Config() { return {}; }

    // A connected player from its own address.
    Player& AddPlayer(const std::string& userId, bool connect = true) {
        // Players live on the heap: the client keeps a pointer to the log and tests keep the
        // returned reference, and both must survive the vector growing.
        auto& p = *players.emplace_back(std::make_unique<Player>());
        const std::string address = "10.0.0." + std::to_string(players.size());
        p.client = std::make_unique<RoomClient>([this, address](const ServerAddress&) { return service->MakeRoomLink(address); });
        p.client->AddCallbackTarget(&p.log);
        p.client->AttachView(1, &p.log);
        p.userId = userId;
        if (connect) {
            EXPECT_TRUE(p.client->ConnectTo({"loopback", 1}, settings, userId, "token-of-" + userId + "-0123456789"));
            Settle();
            EXPECT_TRUE(p.client->IsConnected()) << userId;
        }
        return p;
    }
    // Lets every message reach its end: the clients poll, the core answers, and again.
    void Settle() {
        // One round is not enough: a client polled early in a round sees what a later one caused
        // only in the next round.
        for (int round = 0; round < 4; ++round)
            for (auto& p : players) p->client->Service();
    }
    void Advance(double seconds) {
        service->Advance(seconds);
        Settle();
    }
    // The master creates a room, the opponent joins it.
    void Pair(Player& master, Player& opponent, const std::string& name = "duel", bool visible = false) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(master.client->CreateRoom(name, RoomOptions{2, visible, true}));
        Settle();
        ASSERT_TRUE(opponent.client->JoinRoom(name));
        Settle();
        ASSERT_TRUE(master.client->InRoom() && opponent.client->InRoom());
        master.log.seen.clear();
        opponent.log.seen.clear();
    }

    // Declared before players, so it is destroyed after them and outlives the clients whose links
    // it made.
    std::unique_ptr<LoopbackService> service;
    RoomServiceSettingsSO settings;
    std::vector<std::unique_ptr<Player>> players;
};

}  // namespace rl::test
