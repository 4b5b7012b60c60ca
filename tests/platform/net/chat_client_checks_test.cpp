// The chat client against a scripted service: reports that do not fit what it asked for.
#include <gtest/gtest.h>

#include "platform/net/ChatClient.h"

namespace rl {
namespace {

// The test's end of the link: sent collects the client's requests, and pending holds the events
// its next poll will receive.
struct Script {
    std::vector<ChatRequest> sent;
    std::vector<ChatEvent> pending;
};

// The client owns the link, so the test reaches it only through the shared Script.
class ScriptedChatLink final : public ChatLink {
public:
    explicit ScriptedChatLink(std::shared_ptr<Script> s) : s_(std::move(s)) {}
    void Open() override {}
    void Send(const ChatRequest& r) override { s_->sent.push_back(r); }
    void Poll(std::vector<ChatEvent>& out) override {
        for (auto& e : s_->pending) out.push_back(std::move(e));
        // The events were moved from, so leaving them here would deliver emptied ones again at the
        // next poll.
        s_->pending.clear();
    }
    void Close() override {}

private:
    std::shared_ptr<Script> s_;
};

struct Heard : ChatCallbacks {
    std::vector<std::string> seen;
    void OnConnected() override { seen.push_back("connected"); }
    void OnSubscribed(const std::vector<std::string>& c, const std::vector<bool>& ok) override {
        // Reads the first entry only, so a report must name at least one channel. A refusal
        // becomes "subscribed:Atlantis:no".
        seen.push_back("subscribed:" + c[0] + (ok[0] ? "" : ":no"));
    }
    void OnGetMessages(const std::string& c, const std::vector<std::string>&, const std::vector<std::string>& m) override {
        seen.push_back("messages:" + c + ":" + std::to_string(m.size()));
    }
    void OnUserSubscribed(const std::string& c, const std::string& u) override { seen.push_back("in:" + c + ":" + u); }
};

class ChatClientChecks : public ::testing::Test {
protected:
    // Leaves the client connected and in WORLD. The connected report has to come before Subscribe,
    // and the log is cleared last so that tests see only their own events.
    void SetUp() override {
        RoomServiceSettingsSO settings;
        ASSERT_TRUE(client.ConnectTo({"127.0.0.1", 1}, settings, "me", "token"));
        Report(chat_event::Connected{"me"});
        ASSERT_TRUE(client.Subscribe("WORLD"));
        Report(chat_event::Subscribed{"WORLD", true});
        heard.seen.clear();
    }
    // Queues one event and polls at once, so its effect can be checked as soon as this returns.
    void Report(ChatEvent e) {
        script->pending.push_back(std::move(e));
        client.Service();
    }
    // Script and log must stay above the client: its initialiser uses both, and members are built
    // in this order and destroyed in reverse.
    std::shared_ptr<Script> script = std::make_shared<Script>();
    Heard heard;
    ChatClient client{&heard, [s = script](const ServerAddress&) { return std::make_unique<ScriptedChatLink>(s); }};
};

TEST_F(ChatClientChecks, ReportsThatDoNotFitAreDropped) {
    const struct {
        const char* what;
        ChatEvent report;
    } cases[] = {
        {"messages of a channel we are not in", chat_event::Messages{"Japan", {"x"}, {"hi"}}},
        {"senders and texts that do not pair up", chat_event::Messages{"WORLD", {"x", "y"}, {"hi"}}},
        {"a subscription we never asked for", chat_event::Subscribed{"Japan", true}},
        {"a notice of another channel", chat_event::UserSubscribed{"Japan", "x"}},
        {"a user id with control characters", chat_event::UserSubscribed{"WORLD", "x\ny"}},
        {"a second connected report", chat_event::Connected{"someone"}},
    };
    // All cases run on the same client, so a report that is dropped must also leave its state as
    // it was. Each must add exactly one to the count and reach no callback.
    for (const auto& c : cases) {
        const int before = client.droppedCount();
        Report(c.report);
        EXPECT_EQ(client.droppedCount(), before + 1) << c.what;
        EXPECT_TRUE(heard.seen.empty()) << c.what;
        heard.seen.clear();
    }
    // A fitting message still arrives, which shows that the six drops cost neither the connection
    // nor the subscription.
    Report(chat_event::Messages{"WORLD", {"x"}, {"hi"}});
    EXPECT_EQ(heard.seen, std::vector<std::string>{"messages:WORLD:1"});
}

TEST_F(ChatClientChecks, LeavingAChannelStopsItsMessagesAtOnce) {
    ASSERT_TRUE(client.Unsubscribe({"WORLD"}));
    // No confirmation is scripted in between, so the client itself must stop accepting the channel
    // when it asks to leave.
    Report(chat_event::Messages{"WORLD", {"x"}, {"late"}});
    EXPECT_TRUE(heard.seen.empty());
    EXPECT_EQ(client.subscribedChannel(), "");
    // The first unsubscribe of a session names no channel; nothing goes out for it.
    const std::size_t sent = script->sent.size();
    ASSERT_TRUE(client.Unsubscribe({""}));
    EXPECT_EQ(script->sent.size(), sent);
}

TEST_F(ChatClientChecks, ARefusedSubscriptionIsReportedAsFailed) {
    ASSERT_TRUE(client.Subscribe("Atlantis"));
    // The refusal names the request but no channel. The client has to supply "Atlantis" from the
    // subscription it is waiting for.
    Report(chat_event::Refused{"ChatSubscribe", "UnknownChannel"});
    EXPECT_EQ(heard.seen, std::vector<std::string>{"subscribed:Atlantis:no"});
    EXPECT_EQ(client.subscribedChannel(), "WORLD") << "the old channel stays until a new one is granted";
}

TEST_F(ChatClientChecks, TooLongTextsAreNotSent) {
    // SetUp has already sent requests, so the check is that this count does not grow.
    const std::size_t sent = script->sent.size();
    EXPECT_FALSE(client.PublishMessage("WORLD", std::string(5000, 'x')));
    // Here the text is short enough and the channel name is what gets refused.
    EXPECT_FALSE(client.PublishMessage("", "hi"));
    EXPECT_FALSE(client.Subscribe(std::string(100, 'c')));
    EXPECT_EQ(script->sent.size(), sent);
}

}  // namespace
}  // namespace rl
