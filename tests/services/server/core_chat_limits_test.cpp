// Chat channels and the limits that keep one client from hurting the rest, in the server core.
#include "CoreFixture.h"

namespace rl::server::test {
namespace {

using proto::Cause;
using ServerChat = CoreFixture;
using ServerLimits = CoreFixture;

// The transport is not paced in this fixture, so chat arrives during the Send itself and the
// checks need no tick.
TEST_F(ServerChat, EverySubscriberGetsEachMessageOnceTheSenderToo) {
    const ConnId a = Connect("1.0.0.1"), b = Connect("1.0.0.2"), japan = Connect("1.0.0.3");
    Send(a, proto::ChatSubscribe{"WORLD", 10});
    Send(b, proto::ChatSubscribe{"WORLD", 10});
    Send(japan, proto::ChatSubscribe{"Japan", 10});
    // Being the last such notice, this also shows that the later arrival in Japan was not
    // announced to a subscriber of WORLD.
    EXPECT_EQ(Last<proto::ChatUserSubscribed>(a), (proto::ChatUserSubscribed{"WORLD", "1.0.0.2"}));
    Clear();
    Send(a, proto::ChatPublish{"WORLD", "hello world"});
    Send(japan, proto::ChatPublish{"Japan", "konnichiwa"});
    for (ConnId id : {a, b}) {
        const auto got = Got<proto::ChatMessage>(id);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], (proto::ChatMessage{"WORLD", {"1.0.0.1", "hello world"}}));
    }
    ASSERT_EQ(Got<proto::ChatMessage>(japan).size(), 1u);
    EXPECT_EQ(Last<proto::ChatMessage>(japan).channel, "Japan");
}

TEST_F(ServerChat, OneSubscriptionAtATime) {
    const ConnId a = Connect("1.0.0.1"), watcher = Connect("1.0.0.2");
    Send(watcher, proto::ChatSubscribe{"WORLD", 0});
    Send(a, proto::ChatUnsubscribe{""});  // the game's first call: quietly nothing
    EXPECT_TRUE(Got<proto::Denied>(a).empty());
    Send(a, proto::ChatSubscribe{"WORLD", 0});
    // Taking a second channel gives up the first without an explicit unsubscribe: the client is
    // told it left WORLD, and those still there are told as well.
    Send(a, proto::ChatSubscribe{"Vietnam", 0});
    EXPECT_EQ(Last<proto::ChatUnsubscribed>(a).channel, "WORLD");
    EXPECT_EQ(Last<proto::ChatUserUnsubscribed>(watcher).userId, "1.0.0.1");
    Clear();
    Send(a, proto::ChatPublish{"WORLD", "still here?"});
    EXPECT_EQ(LastDenied(a), Cause::NotSubscribed);
    EXPECT_TRUE(Got<proto::ChatMessage>(watcher).empty());
    Send(a, proto::ChatSubscribe{"Atlantis", 0});
    EXPECT_EQ(LastDenied(a), Cause::UnknownChannel);
}

TEST_F(ServerChat, ACrowdedChannelGetsNoArrivalNotices) {
    const ConnId first = Connect("1.0.0.0");
    Send(first, proto::ChatSubscribe{"WORLD", 0});
    for (std::size_t i = 1; i <= kMaxNoticeAudience + 5; ++i) {
        const ConnId c = Connect("1.0.1." + std::to_string(i));
        Send(c, proto::ChatSubscribe{"WORLD", 0});
    }
    // The first subscriber fills one place of the audience and hears of arrivals until it is full.
    // With a limit of 4, arrivals 1 to 3 bring the channel to 4 and are announced; the six after
    // them are not.
    EXPECT_EQ(Got<proto::ChatUserSubscribed>(first).size(), kMaxNoticeAudience - 1);
}

TEST_F(ServerChat, HistoryIsBoundedAndNewestLast) {
    const ConnId talker = Connect("1.0.0.1");
    Send(talker, proto::ChatSubscribe{"WORLD", 0});
    for (int i = 0; i < 30; ++i) {
        Send(talker, proto::ChatPublish{"WORLD", "line " + std::to_string(i)});
        // Spreads the lines over 15 s, since a burst would run into the chat rate and leave the
        // history short.
        Advance(0.5);
    }
    const struct {
        std::uint16_t asked;
        std::size_t got;
    } cases[] = {{0, 0}, {3, 3}, {10, 10}, {1000, proto::kMaxChatHistory}};
    // The request is an upper bound: 0 gives no history, and 1000 is cut to kMaxChatHistory. The
    // user id is built from the number asked, so each reader is a player of its own.
    for (const auto& c : cases) {
        const ConnId reader = Connect("2.0.0." + std::to_string(c.asked));
        Send(reader, proto::ChatSubscribe{"WORLD", c.asked});
        const auto history = Last<proto::ChatSubscribed>(reader).history;
        ASSERT_EQ(history.size(), c.got) << c.asked;
        if (!history.empty()) {
            EXPECT_EQ(history.back().text, "line 29");
        }
    }
}

TEST_F(ServerChat, AForgedSenderIsRewritten) {
    const ConnId liar = Connect("6.6.6.6"), reader = Connect("7.7.7.7");
    Send(liar, proto::ChatSubscribe{"WORLD", 0});
    Send(reader, proto::ChatSubscribe{"WORLD", 0});
    // The text claims another player's id in AuthValues. Both the sender field and that value must
    // come out as the id from the liar's Hello, with the rest of the text unchanged.
    Send(liar, proto::ChatPublish{"WORLD", R"({"nationIndex":1,"AuthValues":"7.7.7.7","playerName":"x","messengerText":"hi"})"});
    const auto line = Last<proto::ChatMessage>(reader).line;
    EXPECT_EQ(line.senderUserId, "6.6.6.6");
    EXPECT_EQ(line.text, R"({"nationIndex":1,"AuthValues":"6.6.6.6","playerName":"x","messengerText":"hi"})");
}

TEST_F(ServerChat, AChatFloodIsCutOff) {
    const ConnId flood = Connect("6.6.6.6"), reader = Connect("7.7.7.7");
    Send(flood, proto::ChatSubscribe{"WORLD", 0});
    Send(reader, proto::ChatSubscribe{"WORLD", 0});
    // The clock stands still, so no allowance comes back during the flood; 200 only bounds the
    // loop if the cut-off never happens.
    for (int i = 0; i < 200 && !transport.closed.count(flood); ++i) Send(flood, proto::ChatPublish{"WORLD", "spam"});
    EXPECT_TRUE(Closed(flood, Cause::Flooding));
    EXPECT_LE(Got<proto::ChatMessage>(reader).size(), 5u) << "only the burst got through";
}

TEST_F(ServerLimits, MalformedMessagesAreCountedAndRepeatOffendersCutOff) {
    const ConnId sloppy = Connect("1.0.0.1");
    const std::vector<std::uint8_t> garbage{200, 1, 2, 3};
    core->onReceive(sloppy, proto::Channel::Reliable, garbage);
    EXPECT_FALSE(transport.closed.count(sloppy)) << "one bad message is forgiven";
    for (int i = 0; i < 20 && !transport.closed.count(sloppy); ++i)
        core->onReceive(sloppy, proto::Channel::Reliable, garbage);
    EXPECT_TRUE(Closed(sloppy, Cause::Malformed));
    // Counts the bad messages up to the cut-off, so at least ten had to come in before the client
    // was closed.
    EXPECT_GE(core->stats().droppedByKind.at("malformed:unknown-kind"), 10u);

    // A server's message sent by a client is malformed as well.
    const ConnId imposter = Connect("1.0.0.2");
    // This one decodes well but travels in the wrong direction, so it is counted under a key of
    // its own.
    Send(imposter, proto::Welcome{});
    EXPECT_EQ(core->stats().droppedByKind.at("malformed:server-kind"), 1u);

    // Before Hello nothing is forgiven.
    const ConnId stranger = nextId++;
    core->onConnect(stranger, "10.7.7.7");
    core->onReceive(stranger, proto::Channel::Reliable, garbage);
    EXPECT_TRUE(Closed(stranger, Cause::Malformed));
}

TEST_F(ServerLimits, SilentConnectionsAreClosed) {
    const ConnId silent = nextId++;
    core->onConnect(silent, "10.7.7.8");
    // Still open at 4 s and closed by 6 s, so the time allowed for Hello lies between the two.
    Advance(4);
    EXPECT_FALSE(transport.closed.count(silent));
    Advance(2);
    EXPECT_TRUE(Closed(silent, Cause::HelloTimeout));
}

TEST_F(ServerLimits, AnAddressIsBoundInConnectionsAndTheirRate) {
    ServerConfig config;
    config.address.maxPerAddress = 3;
    // High enough that the five connections below can only be refused for their number: indexes 0
    // to 2 fill the three places and index 3 is turned away.
    config.address.connectRate = 100;
    Start(config);
    std::vector<ConnId> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(Connect("9.0.0." + std::to_string(i), "203.0.113.5"));
    EXPECT_FALSE(transport.closed.count(ids[2]));
    EXPECT_TRUE(Closed(ids[3], Cause::AddressLimit));
    core->onDisconnect(ids[0]);
    EXPECT_FALSE(transport.closed.count(Connect("9.0.1.0", "203.0.113.5"))) << "a freed place can be taken";

    // Zero lifts the limit on the number of connections, which leaves the rate as the one reason
    // to refuse.
    config.address.maxPerAddress = 0;
    config.address.connectRate = 5;  // burst of 10
    // The transport still holds closures from the first core, but nextId runs on, so no new id can
    // match one of them.
    Start(config);
    int refused = 0;
    // The clock does not move, so nothing is refilled: 30 attempts less the burst of 10 leave 20
    // refused.
    for (int i = 0; i < 30; ++i) refused += Closed(Connect("9.1.0." + std::to_string(i), "203.0.113.6"), Cause::AddressLimit);
    EXPECT_EQ(refused, 20);
}

TEST_F(ServerLimits, OverTheRateIsDroppedAndSaidSo) {
    Pair();
    int denied = 0;
    for (int i = 0; i < 45; ++i) {
        Send(master, proto::SetProperties{{{"Bets", i}}});
        // LastDenied finds the newest denial in the inbox, which Pair has cleared. It stays None
        // for the first 40 writes, and since the clock stands still every write after the first
        // refusal is refused too: 45 - 40 = 5.
        denied += LastDenied(master) == Cause::RateLimited;
    }
    EXPECT_EQ(denied, 5) << "a burst of 40 writes, then refusals";
    EXPECT_EQ(Got<proto::PropertiesChanged>(opponent).size(), 40u);
    EXPECT_FALSE(transport.closed.count(master)) << "a short burst is no reason to cut anyone off";
}

}  // namespace
}  // namespace rl::server::test
