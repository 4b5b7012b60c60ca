// Chat on a paced transport: lines wait for the end of the pass and for their subscriber's room,
// travel several to a packet for clients that read batches, keep their order, and a subscriber
// that does not keep up loses its oldest lines instead of growing the server.
#include "CoreFixture.h"
#include "server/ChatBacklog.h"

namespace rl::server::test {
namespace {

// Gives each test a server core whose transport paces chat, with helpers that number the published
// lines so that order, loss and repetition show in a plain comparison. Published lines normally
// reach an inbox when Advance ticks the core, and `transport.roomOf` limits how much a client can
// take.
class ServerChatBacklog : public CoreFixture {
protected:
    // Tests that loop over cases call this again to start over: the transport is emptied and the
    // core replaced, while `now` and `nextId` run on, so a later case gets new client ids.
    void SetUp() override {
        ServerConfig config;
        config.address.rateScale = 1000;  // bursts far past a player's chat rate
        transport = MemoryTransport{};
        transport.pacing = true;
        Start(config);
    }
    ConnId Subscriber(const std::string& userId, const std::string& channel = "WORLD",
                      std::uint16_t version = proto::kProtocolVersion) {
        const ConnId id = Connect(userId, "", version);
        Send(id, proto::ChatSubscribe{channel, 0});
        return id;
    }
    void Publish(ConnId from, int first, int count, const std::string& channel = "WORLD") {
        for (int i = first; i < first + count; ++i) Send(from, proto::ChatPublish{channel, "line " + std::to_string(i)});
    }
    // Every chat line a client got, single or batched, in arrival order.
    std::vector<std::string> Lines(ConnId id) {
        // Reading removes nothing, so the result covers all that came since the last Clear.
        // Comparing twice with the same list shows that no line arrived in between.
        std::vector<std::string> out;
        for (const auto& m : transport.inbox[id]) {
            if (const auto* one = std::get_if<proto::ChatMessage>(&m)) out.push_back(one->line.text);
            if (const auto* batch = std::get_if<proto::ChatMessages>(&m))
                for (const auto& line : batch->lines) out.push_back(line.text);
        }
        return out;
    }
    static std::vector<std::string> Numbered(int first, int count) {
        std::vector<std::string> out;
        for (int i = first; i < first + count; ++i) out.push_back("line " + std::to_string(i));
        return out;
    }
};

TEST_F(ServerChatBacklog, LinesWaitForThePassThenArriveInPublishOrder) {
    const struct {
        const char* what;
        std::uint16_t version;
        bool batched;
    } cases[] = {
        {"a client that reads batches", proto::kProtocolVersion, true},
        {"a client of the previous protocol", proto::kMinProtocolVersion, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const ConnId talker = Subscriber("1.0.0.1"), reader = Subscriber("1.0.0.2", "WORLD", c.version);
        // Drops the answers to Hello and to the subscriptions, so the inbox size compared below
        // counts only what the published lines caused.
        Clear();
        Publish(talker, 0, 60);
        EXPECT_TRUE(Lines(reader).empty()) << "nothing leaves before the pass ends";
        Advance(0.01);
        EXPECT_EQ(Lines(reader), Numbered(0, 60));
        EXPECT_EQ(Lines(talker), Numbered(0, 60)) << "the sender hears its own lines too";
        const auto batches = Got<proto::ChatMessages>(reader);
        // The current protocol must get at least one batch, the older one none: its lines have to
        // come as single ChatMessages.
        EXPECT_EQ(batches.empty(), !c.batched);
        if (c.batched) { EXPECT_LT(transport.inbox[reader].size(), 60u) << "lines share packets"; }
        for (const auto& b : batches) {
            EXPECT_EQ(b.channel, "WORLD");
            // A line that travels alone is expected as a plain ChatMessage, so a batch holds two
            // or more.
            EXPECT_GE(b.lines.size(), 2u);
            EXPECT_LE(b.lines.size(), proto::kMaxChatBatch);
            EXPECT_LE(proto::Encode(b).size(), kChatBatchBytes);
            for (const auto& line : b.lines) EXPECT_EQ(line.senderUserId, "1.0.0.1");
        }
    }
}

TEST_F(ServerChatBacklog, EachChannelKeepsItsOwnOrder) {
    const ConnId world = Subscriber("1.0.0.1"), japan = Subscriber("1.0.0.2", "Japan");
    const ConnId worldReader = Subscriber("1.0.0.3"), japanReader = Subscriber("1.0.0.4", "Japan");
    Clear();
    for (int i = 0; i < 30; ++i) {
        Publish(world, i, 1);
        Publish(japan, 100 + i, 1, "Japan");
    }
    Advance(0.01);
    EXPECT_EQ(Lines(worldReader), Numbered(0, 30));
    EXPECT_EQ(Lines(japanReader), Numbered(100, 30));
    for (const auto& b : Got<proto::ChatMessages>(japanReader)) EXPECT_EQ(b.channel, "Japan");
}

TEST_F(ServerChatBacklog, ALineGoesOutOnlyWhenItsSubscriberHasRoom) {
    const ConnId talker = Subscriber("1.0.0.1"), slow = Subscriber("1.0.0.2");
    Clear();
    // An entry in roomOf limits this client alone; the talker has none and falls back to
    // Transport::room.
    transport.roomOf[slow] = 0;
    Publish(talker, 0, 40);
    Advance(0.01);
    EXPECT_EQ(Lines(talker), Numbered(0, 40)) << "one slow subscriber holds up nobody else";
    EXPECT_TRUE(Lines(slow).empty());
    EXPECT_EQ(core->chat().backlog().waiting(slow), 40u);

    // Room for a packet or two at a time: the lines trickle out, in order, none twice.
    for (int pass = 0; pass < 100 && core->chat().backlog().waiting(slow) > 0; ++pass) {
        // Set afresh each pass because every send subtracts its bytes and nothing else refills it.
        // The limit of 100 passes ends the loop if the lines stop moving.
        transport.roomOf[slow] = 400;
        Advance(0.01);
    }
    EXPECT_EQ(Lines(slow), Numbered(0, 40));
    EXPECT_EQ(core->chat().backlog().waiting(slow), 0u);
}

TEST_F(ServerChatBacklog, APassOverItsBudgetSaysTheRestIsDueAtOnce) {
    // Eight subscribers of 200 long lines each are more than one pass hands the transport.
    std::vector<ConnId> readers;
    for (int i = 1; i <= 8; ++i) readers.push_back(Subscriber("1.0.0." + std::to_string(i)));
    Clear();
    const std::string filler(900, 'x');
    // The number in front makes each text 901 to 903 characters, about 180 kB for 200 lines and
    // 1.4 MB over the eight readers. The publisher is one of the eight.
    for (int i = 0; i < 200; ++i) Send(readers[0], proto::ChatPublish{"WORLD", std::to_string(i) + filler});
    Advance(0.01);
    EXPECT_TRUE(core->behind()) << "subscribers wait that the next pass can serve";
    int passes = 1;
    // The count starts at 1 for the Advance above, so the check below asks that everybody is
    // served within nine passes in total.
    for (; passes < 10 && core->behind(); ++passes) Advance(0.01);
    EXPECT_FALSE(core->behind());
    EXPECT_LT(passes, 10);
    for (ConnId r : readers) EXPECT_EQ(Lines(r).size(), 200u);
    EXPECT_FALSE(core->behind()) << "a quiet pass leaves nothing due";
}

TEST_F(ServerChatBacklog, ASubscriberThatNeverReadsKeepsOnlyItsNewestLines) {
    const ConnId talker = Subscriber("1.0.0.1"), dead = Subscriber("1.0.0.2");
    Clear();
    transport.roomOf[dead] = 0;
    const int extra = 25;
    Publish(talker, 0, static_cast<int>(kMaxChatBacklog) + extra);
    for (int pass = 0; pass < 5; ++pass) Advance(0.01);
    EXPECT_EQ(core->chat().backlog().waiting(dead), kMaxChatBacklog) << "the backlog is capped";
    EXPECT_EQ(core->stats().droppedByKind.at("ChatMessage:backlog"), static_cast<std::uint64_t>(extra));
    // The talker is sent just as many lines before the first pass, yet must lose none: going over
    // the cap may cost lines only to a subscriber without room.
    EXPECT_EQ(Lines(talker).size(), kMaxChatBacklog + extra);

    // With its entry gone the client has the transport's default room again, and a single pass is
    // expected to deliver the whole backlog.
    transport.roomOf.erase(dead);
    Advance(0.01);
    EXPECT_EQ(Lines(dead), Numbered(extra, static_cast<int>(kMaxChatBacklog))) << "the oldest lines went";
}

TEST_F(ServerChatBacklog, WaitingLinesComeBeforeTheSubscriberLeavesTheChannel) {
    const struct {
        const char* what;
        proto::Message leave;
    } cases[] = {
        {"unsubscribing", proto::ChatUnsubscribe{"WORLD"}},
        {"subscribing elsewhere", proto::ChatSubscribe{"Japan", 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const ConnId talker = Subscriber("1.0.0.1"), slow = Subscriber("1.0.0.2");
        Clear();
        transport.roomOf[slow] = 0;
        Publish(talker, 0, 5);
        Advance(0.01);
        // The room is still 0 and no tick follows before the check, so handling this request must
        // itself send the waiting lines, regardless of room. Left for a later pass, they would
        // come after the answer.
        Send(slow, c.leave);
        EXPECT_EQ(Lines(slow), Numbered(0, 5));
        const auto& inbox = transport.inbox[slow];
        ASSERT_FALSE(inbox.empty());
        EXPECT_TRUE(std::holds_alternative<proto::ChatUnsubscribed>(inbox.back()) ||
                    std::holds_alternative<proto::ChatSubscribed>(inbox.back()))
            << "the lines come first, then the answer";
        Publish(talker, 5, 3);
        Advance(0.01);
        EXPECT_EQ(Lines(slow), Numbered(0, 5)) << "nothing of the channel after leaving it";
    }
}

TEST_F(ServerChatBacklog, AClientThatGoesTakesItsWaitingLinesWithIt) {
    const ConnId talker = Subscriber("1.0.0.1"), gone = Subscriber("1.0.0.2");
    Clear();
    transport.roomOf[gone] = 0;
    Publish(talker, 0, 10);
    // The client goes between publishing and the pass, while its ten lines are still waiting.
    core->onDisconnect(gone);
    // Lifting the limit makes the empty inbox below mean that the lines were discarded, not merely
    // held back for lack of room.
    transport.roomOf.erase(gone);
    Advance(0.01);
    EXPECT_EQ(core->chat().backlog().waiting(gone), 0u);
    EXPECT_TRUE(Lines(gone).empty());
    EXPECT_EQ(Lines(talker), Numbered(0, 10));
}

}  // namespace
}  // namespace rl::server::test
