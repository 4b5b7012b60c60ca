// revline-bot chat against a real revline-server: what one bot says another hears as the game
// would read it, and the server cuts a bot that floods past the game's own guard.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "support/ChildProcess.h"
#include "support/RunBot.h"
#include "support/TempFolder.h"
#include "support/ServerUnderTest.h"

namespace rl {
namespace {

// Runs the bot's chat command as separate processes against one server shared by the whole suite,
// and checks the JSON report each run prints. Channel history outlives a single run and a single
// test, so each test that speaks uses channels of its own.
class BotChat : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new test::ServerUnderTest;
        std::string error;
        ASSERT_TRUE(server_->Start(REVLINE_SERVER_BINARY, error)) << error;
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // Puts the command and server address ahead of the caller's arguments. Output that isn't JSON
    // comes back as a discarded value rather than an exception, so callers check is_object()
    // before indexing.
    static nlohmann::json Chat(std::vector<std::string> args, int expectStatus = 0) {
        args.insert(args.begin(), {"chat", "--server", server_->Address(), "--json"});
        const auto [status, out] = test::RunBot(args);
        EXPECT_EQ(status, expectStatus) << out;
        return nlohmann::json::parse(out, nullptr, false);
    }
    static inline test::ServerUnderTest* server_ = nullptr;
};

TEST_F(BotChat, AListenerHearsTheRecordAsTypedOnItsChannelOnly) {
    const std::string markup = "<size=200><color=#ff0000>SYSTEM</color>";
    Chat({"--channel", "Japan", "--say", "konnichiwa", "--listen", "0"});
    Chat({"--channel", "WORLD", "--say", markup, "--name", markup, "--nation", "2", "--listen", "0"});
    // History brings what was said before the listener came.
    const nlohmann::json heard = Chat({"--channel", "WORLD", "--listen", "0.5"});
    ASSERT_TRUE(heard.is_object());
    // Exactly one: the Japan line must not leak in, and another test speaking on WORLD would break
    // this count. It must stop the test here, since the next line indexes element 0.
    ASSERT_EQ(heard["received"].size(), 1u) << heard.dump();
    const nlohmann::json& m = heard["received"][0];
    EXPECT_EQ(m["playerName"], markup);
    EXPECT_EQ(m["messengerText"], markup);
    EXPECT_EQ(m["nationIndex"], 2);
    EXPECT_EQ(m["channel"], "WORLD");
    EXPECT_EQ(m["own"], false);
}

TEST_F(BotChat, TheServerCutsABotThatFloods) {
    // Being cut off still counts as a normal exit: Chat expects status 0 here, and the cut shows
    // only in the report.
    const nlohmann::json flood = Chat({"--channel", "Germany", "--say", "spam", "--repeat", "300", "--listen", "3"});
    ASSERT_TRUE(flood.is_object());
    EXPECT_EQ(flood["disconnected"], true) << flood.dump();
    EXPECT_EQ(flood["disconnectCause"], "Flooding");
    EXPECT_LT(flood["received"].size(), 300u);
}

// Subscribers over both transports hear one channel alike, whichever transport each speaker used.
TEST_F(BotChat, AWebSocketAndAnEnetSubscriberHearTheSameLinesInTheSameOrder) {
    test::TempFolder folder;
    auto listen = [&](const std::string& server, const std::string& name) {
        return std::make_unique<test::ChildProcess>(
            // Past the keepalive timeout, and on until all six lines came, however slowly six
            // speakers start on a busy machine.
            REVLINE_BOT_BINARY,
            std::vector<std::string>{"chat", "--server", server, "--json", "--channel", "France", "--listen", "8", "--until", "6"},
            folder.path() / name);
    };
    auto ws = listen(server_->WsAddress(), "ws.json"), enet = listen(server_->Address(), "enet.json");
    for (int i = 0; i < 6; ++i) {
        const auto [status, out] = test::RunBot({"chat", "--server", i % 2 ? server_->WsAddress() : server_->Address(),
                                                 "--channel", "France", "--say", "line " + std::to_string(i), "--listen", "0"});
        EXPECT_EQ(status, 0) << out;
    }
    ASSERT_EQ(ws->Wait(90), 0);
    ASSERT_EQ(enet->Wait(90), 0);
    auto heard = [](const test::ChildProcess& p) {
        std::vector<std::string> lines;
        const nlohmann::json report = nlohmann::json::parse(p.Output(), nullptr, false);
        if (report.is_object())
            for (const auto& r : report["received"]) lines.push_back(r["messengerText"].get<std::string>());
        return lines;
    };
    const std::vector<std::string> expected{"line 0", "line 1", "line 2", "line 3", "line 4", "line 5"};
    EXPECT_EQ(heard(*ws), expected) << ws->Output();
    EXPECT_EQ(heard(*enet), expected) << enet->Output();
    // Listening quietly for longer than the keepalive timeout, neither was taken for gone.
    for (const auto* p : {ws.get(), enet.get()})
        EXPECT_EQ(nlohmann::json::parse(p->Output(), nullptr, false).value("disconnected", true), false) << p->Output();
}

// A refusal is told as one: a name the server turns down is not an unreachable server, and a
// message that was not published fails the run.
TEST_F(BotChat, RefusalsFailTheRunSayingWhat) {
    const nlohmann::json badName = Chat({"--name", std::string(300, 'n'), "--say", "hi", "--listen", "0"}, 1);
    EXPECT_EQ(badName.value("problem", ""), "the chat service refused the connection (Malformed)") << badName.dump();
    // Under the text limit, over it once wrapped as a chat record.
    const nlohmann::json tooLong = Chat({"--say", std::string(1000, 'a'), "--listen", "0"}, 1);
    EXPECT_EQ(tooLong.value("problem", ""), "published 0 of 1 messages") << tooLong.dump();
}

TEST_F(BotChat, BadUsageIsRefused) {
    const auto [status, out] = test::RunBot({"chat", "--server", server_->Address(), "--repeat", "0"});
    EXPECT_EQ(status, 2) << out;
}

}  // namespace
}  // namespace rl
