#pragma once
// The server core behind an in-memory transport: clients are ids, what they receive is decoded
// into a list per client, and the clock is a number the test moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "protocol/Codec.h"
#include "server/ServerCore.h"

namespace rl::server::test {

class MemoryTransport : public Transport {
public:
    void send(ConnId conn, proto::Channel channel, std::span<const std::uint8_t> bytes) override {
        auto m = proto::Decode(bytes);
        ASSERT_TRUE(m) << "the server sent bytes that do not decode";
        EXPECT_EQ(channel, proto::ChannelOf(*m));
        use(conn, bytes.size());
        inbox[conn].push_back(std::move(*m));
    }
    void disconnect(ConnId conn, proto::Cause cause) override { closed[conn] = cause; }
    // Paced like the ENet transport: chat waits for the pass and for the room set here (the
    // room a send uses up is gone until the test gives more).
    bool paced() const override { return pacing; }
    std::size_t room(ConnId conn) const override {
        auto it = roomOf.find(conn);
        return it == roomOf.end() ? Transport::room(conn) : it->second;
    }
    void use(ConnId conn, std::size_t bytes) {
        if (auto it = roomOf.find(conn); it != roomOf.end()) it->second -= std::min(it->second, bytes);
    }

    bool pacing = false;
    std::map<ConnId, std::size_t> roomOf;
    std::map<ConnId, std::vector<proto::Message>> inbox;
    std::map<ConnId, proto::Cause> closed;
};

inline RoomRules GameRules() {
    std::string error;
    auto rules = RoomRules::Load(REVLINE_DEFAULT_CONTENT_DIR, error);
    EXPECT_TRUE(rules) << error;
    return rules ? *rules : RoomRules{};
}

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(ServerConfig{}); }
    void Start(ServerConfig config) {
        core = std::make_unique<ServerCore>(transport, config, GameRules());
        core->tick(now);
    }

    // A connection from its own address that has said Hello.
    ConnId Connect(const std::string& userId, std::string address = "", std::uint16_t version = proto::kProtocolVersion) {
        const ConnId id = nextId++;
        core->onConnect(id, address.empty() ? "10.0.0." + std::to_string(id) : address);
        Send(id, proto::Hello{version, "revline", "1.0", "eu", userId, "token-of-" + userId + "-0123456789"});
        return id;
    }
    void Send(ConnId id, const proto::Message& m) {
        const auto bytes = proto::Encode(m);
        core->onReceive(id, proto::ChannelOf(m), bytes);
    }
    void Advance(double seconds) {
        now += seconds;
        core->tick(now);
    }
    template <class T> std::vector<T> Got(ConnId id) {
        std::vector<T> out;
        for (const auto& m : transport.inbox[id])
            if (const T* t = std::get_if<T>(&m)) out.push_back(*t);
        return out;
    }
    template <class T> T Last(ConnId id) {
        auto all = Got<T>(id);
        EXPECT_FALSE(all.empty()) << "no " << proto::KindName(T::kKind) << " for client " << id;
        return all.empty() ? T{} : all.back();
    }
    void Clear() { transport.inbox.clear(); }
    bool Closed(ConnId id, proto::Cause cause) {
        auto it = transport.closed.find(id);
        return it != transport.closed.end() && it->second == cause;
    }
    proto::Cause LastDenied(ConnId id) {
        auto all = Got<proto::Denied>(id);
        return all.empty() ? proto::Cause::None : all.back().cause;
    }

    // A room of two: the master creates it, the opponent joins.
    void Pair(bool visible = true, const std::string& name = "duel") {
        master = Connect("1.1.1.1");
        opponent = Connect("2.2.2.2");
        Send(master, proto::CreateRoom{name, visible, 2});
        Send(opponent, proto::JoinRoom{name});
        Clear();
    }
    void Write(ConnId id, std::vector<proto::Property> changes) { Send(id, proto::SetProperties{std::move(changes)}); }
    void Call(ConnId id, const std::string& method, proto::RpcTarget target = proto::RpcTarget::AllViaServer,
              std::vector<proto::Value> args = {}, std::int32_t viewId = 1) {
        Send(id, proto::CallRpc{viewId, method, target, std::move(args)});
    }

    MemoryTransport transport;
    std::unique_ptr<ServerCore> core;
    double now = 100.0;
    ConnId nextId = 1;
    ConnId master = 0, opponent = 0;
};

}  // namespace rl::server::test
