// Chat bursts through the real revline-server: clients of either served protocol version get
// every line once, in publish order, each in the form it reads.
#include <gtest/gtest.h>

#include <memory>

#include "ServerProcess.h"
#include "WireClient.h"

namespace rl::server::test {
namespace {

// Both protocol versions are driven by one talker, who is subscribed too and so checks its own
// echo as a third reader.
TEST(LiveServerChatBurst, EveryVersionGetsEveryLineInOrder) {
    ServerProcess server({"--rate-scale", "1000"});
    ASSERT_TRUE(server.running()) << server.log();
    auto join = [&](const std::string& userId, std::uint16_t version) {
        auto c = std::make_unique<WireClient>(server.port());
        EXPECT_TRUE(c->connected());
        EXPECT_TRUE(c->hello(userId, "", version)) << userId;
        c->send(proto::ChatSubscribe{"WORLD", 0});
        EXPECT_TRUE(c->waitFor<proto::ChatSubscribed>()) << userId;
        return c;
    };
    auto talker = join("1.0.0.1", proto::kProtocolVersion);
    auto current = join("1.0.0.2", proto::kProtocolVersion);
    auto previous = join("1.0.0.3", proto::kMinProtocolVersion);

    constexpr int kLines = 150;
    std::vector<std::string> sent;
    for (int i = 0; i < kLines; ++i) {
        sent.push_back("burst line " + std::to_string(i));
        talker->send(proto::ChatPublish{"WORLD", sent.back()});
    }
    auto texts = [](const WireClient& c) {
        std::vector<std::string> out;
        for (const auto& line : c.chatLines()) out.push_back(line.text);
        return out;
    };
    for (WireClient* c : {current.get(), previous.get(), talker.get()}) {
        // The talker is pumped inside the wait because its link must stay serviced while another
        // client is the one waiting for lines.
        ASSERT_TRUE(c->waitUntil([&] {
            talker->pump(0);
            // With >= a duplicated line, say 151 in all, still ends the wait and then fails the
            // comparison below instead of running into the time limit.
            return c->chatLines().size() >= kLines;
        }));
        // Comparing whole vectors catches a lost, repeated or swapped line in one check.
        EXPECT_EQ(texts(*c), sent);
        EXPECT_EQ(c->undecodable, 0u);
        for (const auto& line : c->chatLines()) EXPECT_EQ(line.senderUserId, "1.0.0.1");
    }
    EXPECT_EQ(previous->count<proto::ChatMessages>(), 0u) << "a version 2 client gets no batches";
    // Exactly 150 single messages, so the old version's lines all came one by one.
    EXPECT_EQ(previous->count<proto::ChatMessage>(), static_cast<std::size_t>(kLines));
}

}  // namespace
}  // namespace rl::server::test
