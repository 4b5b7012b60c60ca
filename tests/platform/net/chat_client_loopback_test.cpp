// The chat client against the server's own core: one channel at a time with its history,
// messages to every subscriber once (the sender too), notices, refusals and floods.
#include <gtest/gtest.h>

#include "LoopbackFixture.h"

namespace rl {
namespace {

struct ChatLog : ChatCallbacks {
    std::vector<std::string> seen;
    std::vector<std::pair<std::string, std::string>> messages;  // sender, text
    DisconnectCause cause = DisconnectCause::None;
    void OnConnected() override { seen.push_back("connected"); }
    void OnDisconnected(DisconnectCause c) override {
        cause = c;
        seen.push_back("disconnected");
    }
    void OnSubscribed(const std::vector<std::string>& ch, const std::vector<bool>& ok) override {
        // A granted channel gives "subscribed:WORLD", a refused one the same with ":refused"
        // added.
        seen.push_back("subscribed:" + ch[0] + (ok[0] ? "" : ":refused"));
    }
    void OnUnsubscribed(const std::vector<std::string>& ch) override { seen.push_back("unsubscribed:" + ch[0]); }
    void OnGetMessages(const std::string& channel, const std::vector<std::string>& senders,
                       const std::vector<std::string>& texts) override {
        seen.push_back("messages:" + channel + ":" + std::to_string(texts.size()));
        // Relies on as many senders as texts. The client drops reports where the two do not pair
        // up before they get here.
        for (std::size_t i = 0; i < texts.size(); ++i) messages.emplace_back(senders[i], texts[i]);
    }
    void OnUserSubscribed(const std::string& channel, const std::string& user) override {
        seen.push_back("user-in:" + channel + ":" + user);
    }
    void OnUserUnsubscribed(const std::string& channel, const std::string& user) override {
        seen.push_back("user-out:" + channel + ":" + user);
    }
};

// Borrows the service and settings of the room fixture but keeps its own list of clients. The
// inherited Settle and Advance poll only room players, so chat traffic needs SettleChat.
class ChatService : public test::LoopbackFixture {
protected:
    // The log comes first so that it is destroyed after the client that points to it.
    struct Chatter {
        ChatLog log;
        std::unique_ptr<ChatClient> client;
    };
    Chatter& AddChatter(const std::string& userId) {
        auto& c = *chatters.emplace_back(std::make_unique<Chatter>());
        // A range apart from the room players' 10.0.0.x, numbered the same way: the first chatter
        // gets 10.1.0.1.
        const std::string address = "10.1.0." + std::to_string(chatters.size());
        c.client = std::make_unique<ChatClient>(&c.log, [this, address](const ServerAddress&) {
            return service->MakeChatLink(address);
        });
        EXPECT_TRUE(c.client->ConnectTo({"loopback", 1}, settings, userId, "token-of-" + userId + "-0123456789"));
        SettleChat();
        EXPECT_TRUE(c.client->CanChat()) << userId;
        return c;
    }
    // Repeated for the same reason as Settle: what one chatter sends may reach another that was
    // already polled in this round.
    void SettleChat() {
        for (int round = 0; round < 4; ++round)
            for (auto& c : chatters) c->client->Service();
    }
    // Moves a chatter to a channel, leaving its present one first, then clears its log so that
    // replayed history is not mistaken for new messages. Other chatters' logs keep the notice of
    // the arrival.
    void Subscribe(Chatter& c, const std::string& channel) {
        c.client->Unsubscribe({c.client->subscribedChannel()});
        ASSERT_TRUE(c.client->Subscribe(channel, -1));
        SettleChat();
        ASSERT_EQ(c.client->subscribedChannel(), channel);
        c.log.seen.clear();
        c.log.messages.clear();
    }
    std::vector<std::unique_ptr<Chatter>> chatters;
};

TEST_F(ChatService, MessagesReachEverySubscriberOfTheChannelOnceTheSenderIncluded) {
    auto& a = AddChatter("a");
    auto& b = AddChatter("b");
    auto& n = AddChatter("n");
    Subscribe(a, "WORLD");
    Subscribe(b, "WORLD");
    Subscribe(n, "Vietnam");
    ASSERT_TRUE(a.client->PublishMessage("WORLD", "hello"));
    SettleChat();
    // Compared as a whole list, so a second copy fails the test just as a missing message does.
    const std::vector<std::pair<std::string, std::string>> once{{"a", "hello"}};
    EXPECT_EQ(a.log.messages, once);
    EXPECT_EQ(b.log.messages, once);
    EXPECT_TRUE(n.log.messages.empty()) << "another channel hears nothing";
}

TEST_F(ChatService, SubscribingBringsTheLatestHistoryAndTellsTheOthers) {
    auto& a = AddChatter("a");
    Subscribe(a, "WORLD");
    for (int i = 0; i < 25; ++i) {
        a.client->PublishMessage("WORLD", "line " + std::to_string(i));
        // Settled before the clock moves, since Advance does not poll chatters.
        SettleChat();
        Advance(0.5);  // within the chat rate
    }
    auto& late = AddChatter("late");
    // Removes the "connected" entry, so exactly two entries are expected below: the grant first,
    // then the history as one batch.
    late.log.seen.clear();
    a.log.seen.clear();
    ASSERT_TRUE(late.client->Subscribe("WORLD", -1));
    SettleChat();
    ASSERT_EQ(late.log.seen.size(), 2u);
    EXPECT_EQ(late.log.seen[0], "subscribed:WORLD");
    EXPECT_EQ(late.log.seen[1], "messages:WORLD:20") << "the history is bounded";
    EXPECT_EQ(late.log.messages.front().second, "line 5");
    EXPECT_EQ(late.log.messages.back().second, "line 24");
    // Those already in the channel get the notice alone; the history is not replayed to them.
    EXPECT_EQ(a.log.seen, std::vector<std::string>{"user-in:WORLD:late"});

    late.client->Unsubscribe({"WORLD"});
    SettleChat();
    EXPECT_EQ(late.client->subscribedChannel(), "");
    EXPECT_EQ(a.log.seen.back(), "user-out:WORLD:late");
    a.client->PublishMessage("WORLD", "after");
    SettleChat();
    EXPECT_EQ(late.log.messages.back().second, "line 24") << "nothing after unsubscribing";
}

TEST_F(ChatService, UnknownChannelsAndMessagesOffTheChannelAreRefused) {
    auto& a = AddChatter("a");
    // True means only that the request was accepted for sending. The refusal comes with the
    // service's answer, after settling.
    ASSERT_TRUE(a.client->Subscribe("NO SUCH CHANNEL"));
    SettleChat();
    EXPECT_EQ(a.log.seen.back(), "subscribed:NO SUCH CHANNEL:refused");
    EXPECT_EQ(a.client->subscribedChannel(), "");
    Subscribe(a, "WORLD");
    a.client->PublishMessage("Vietnam", "not subscribed there");
    SettleChat();
    EXPECT_TRUE(a.log.messages.empty());
    // One for the unknown channel and one for the message to Vietnam. The successful subscription
    // in between adds none.
    EXPECT_EQ(a.client->refusedCount(), 2);
}

TEST_F(ChatService, TheSendersIdentityInAMessageIsTheRealOne) {
    auto& a = AddChatter("a");
    auto& b = AddChatter("b");
    Subscribe(a, "WORLD");
    Subscribe(b, "WORLD");
    // Chatter a claims to be b inside its own text. Both the sender reported to b and the
    // AuthValues field within the text must come out as a.
    a.client->PublishMessage("WORLD", R"({"nationIndex":1,"AuthValues":"b","playerName":"x","messengerText":"hi"})");
    SettleChat();
    ASSERT_EQ(b.log.messages.size(), 1u);
    EXPECT_EQ(b.log.messages[0].first, "a");
    EXPECT_NE(b.log.messages[0].second.find(R"("AuthValues":"a")"), std::string::npos) << b.log.messages[0].second;
}

TEST_F(ChatService, AFloodIsCutOff) {
    auto& a = AddChatter("a");
    auto& flooder = AddChatter("flooder");
    Subscribe(a, "WORLD");
    Subscribe(flooder, "WORLD");
    // No time passes between the messages, so they count as one burst. The loop ends early if the
    // client notices that it was cut off.
    for (int i = 0; i < 80 && flooder.client->CanChat(); ++i) flooder.client->PublishMessage("WORLD", "spam");
    SettleChat();
    // Up to 80 were sent and at most 10 may reach the other chatter, who must stay connected.
    EXPECT_LE(a.log.messages.size(), 10u);
    EXPECT_EQ(flooder.log.cause, DisconnectCause::Flooding);
    EXPECT_TRUE(a.client->CanChat());
}

TEST_F(ChatService, DisconnectingEndsTheSubscription) {
    auto& a = AddChatter("a");
    Subscribe(a, "WORLD");
    a.client->Disconnect();
    SettleChat();
    // The cause tells a departure by choice from a cut-off such as Flooding.
    EXPECT_EQ(a.log.cause, DisconnectCause::DisconnectByClientLogic);
    EXPECT_EQ(a.client->subscribedChannel(), "");
    EXPECT_FALSE(a.client->PublishMessage("WORLD", "gone"));
}

}  // namespace
}  // namespace rl
