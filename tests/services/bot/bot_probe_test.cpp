// revline-bot against a real revline-server: every probe scenario passes, a short crowd
// streams, and the bot says clearly when something is wrong.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/ServerUnderTest.h"
#include "support/RunProgram.h"

namespace rl {
namespace {

std::pair<int, std::string> RunBot(const std::string& args, const std::string& environment = "") {
    const std::string command =
        (environment.empty() ? "" : "env " + environment + " ") + std::string(REVLINE_BOT_BINARY) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, "cannot start " + command};
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The JSON report in the bot's output, with the failed checks named.
std::string FailedChecks(const std::string& out) {
    const auto start = out.find('{');
    if (start == std::string::npos) return "no report: " + out;
    const auto report = nlohmann::json::parse(out.substr(start, out.rfind('}') - start + 1), nullptr, false);
    if (report.is_discarded()) return "unreadable report: " + out;
    std::string failed;
    for (const auto& c : report["checks"])
        if (!c["ok"].get<bool>()) failed += c["name"].get<std::string>() + " (" + c.value("detail", "") + "); ";
    return failed;
}

class BotAgainstServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
#ifdef REVLINE_SERVER_BINARY
        server_ = new test::ServerUnderTest;
        std::string error;
        if (!server_->Start(REVLINE_SERVER_BINARY, error)) startError_ = error;
#endif
    }
    static void TearDownTestSuite() {
        if (server_) {
            EXPECT_EQ(server_->Stop(), 0) << "revline-server did not stop cleanly on SIGTERM";
            delete server_;
            server_ = nullptr;
        }
    }
    void SetUp() override {
        if (!server_) GTEST_SKIP() << "this build has no revline-server";
        ASSERT_TRUE(startError_.empty()) << startError_;
    }
    static inline test::ServerUnderTest* server_ = nullptr;
    static inline std::string startError_;
};

TEST_F(BotAgainstServer, EveryProbeScenarioPasses) {
    // Smaller crowds than a manual run (the defaults match the full figures); same checks.
    const struct {
        const char* scenario;
        const char* extra;
    } probes[] = {
        {"rooms", ""},
        {"order", "--clients 90"},
        {"chat", "--clients 60"},
        {"abuse", "--clients 30 --round-trips 200"},
    };
    for (const auto& p : probes) {
        SCOPED_TRACE(p.scenario);
        const auto [code, out] =
            RunBot("probe --server " + server_->Address() + " --scenario " + p.scenario + " " + p.extra + " --json");
        EXPECT_EQ(code, 0) << FailedChecks(out);
        EXPECT_TRUE(server_->Running()) << "the server went down during " << p.scenario << ":\n" << server_->Log();
    }
}

// On a server of its own, so that the server's counters afterwards are the probe's alone.
TEST(BotAcl, EveryRefusalIsCountedByTheServer) {
    test::ServerUnderTest server;
    std::string error;
    ASSERT_TRUE(server.Start(REVLINE_SERVER_BINARY, error)) << error;
    const auto [code, out] = RunBot("probe --server " + server.Address() + " --scenario acl --json");
    EXPECT_EQ(code, 0) << FailedChecks(out);
    ASSERT_EQ(server.Stop(), 0);
    const auto stats = nlohmann::json::parse(server.Stats(), nullptr, false);
    ASSERT_TRUE(stats.is_object()) << server.Stats();
    const struct {
        const char* group;
        const char* key;
    } counted[] = {
        {"deniedByCause", "NotAllowed"},    // a master key from the opponent, a start from the opponent
        {"deniedByCause", "NotReady"},      // a start before the opponent is ready
        {"deniedByCause", "AlreadyDone"},   // a second start
        {"deniedByCause", "NotOwner"},      // a call for someone else's object, an id outside our range
        {"deniedByCause", "UnknownTemplate"},
        {"droppedByKind", "StreamState"},   // a stream for someone else's object
        {"droppedByKind", "SyncTransform"},
        {"cutOffByCause", "IdentityTaken"},
        {"deniedByCause", "Kicked"},        // the kicked opponent's rejoin
    };
    for (const auto& c : counted)
        EXPECT_GE(stats[c.group].value(c.key, 0), 1) << c.group << "." << c.key << " in " << stats.dump();
}

TEST_F(BotAgainstServer, ACrowdStreamsAndReportsItsRates) {
    const auto [code, out] = RunBot("crowd --server " + server_->Address() + " --rooms 3 --hz 20 --seconds 1 --json");
    ASSERT_EQ(code, 0) << FailedChecks(out);
    const auto report = nlohmann::json::parse(out.substr(out.find('{')));
    for (const char* metric : {"deliveredPerSecond", "relayMsP50", "relayMsP99", "roundTripMsP50", "roundTripMsP99"})
        EXPECT_TRUE(report["metrics"].contains(metric)) << metric;
    EXPECT_GT(report["metrics"]["streamsDelivered"].get<long long>(), 0);
}

TEST_F(BotAgainstServer, TheServerCanComeFromTheEnvironment) {
    const auto [code, out] = RunBot("probe --scenario order --clients 6 --json", "REVLINE_SERVER=" + server_->Address());
    EXPECT_EQ(code, 0) << FailedChecks(out);
}

TEST(BotUsage, BadUsageAndAMissingServerAreReportedClearly) {
    const struct {
        std::string args;
        int code;
        const char* says;
    } cases[] = {
        {"probe --scenario nonsense --server 127.0.0.1:9", 2, "no scenario named nonsense"},
        {"probe --server 127.0.0.1:9", 2, "probe needs --scenario"},
        {"probe --scenario rooms --server nowhere", 2, "--server must be host:port"},
        {"crowd --rooms 0 --server 127.0.0.1:9", 2, "--rooms from 1 to"},
        // Every number is bounded: past it a run would exhaust memory or never end.
        {"probe --scenario rooms --server 127.0.0.1:9 --clients 2147483647", 2, "--clients from 0 to 10000"},
        {"probe --scenario abuse --server 127.0.0.1:9 --round-trips 2000000", 2, "--round-trips from 0 to 1000000"},
        {"probe --scenario rooms --server 127.0.0.1:9 --wait 1e300", 2, "--wait from 0 to 600"},
        {"crowd --seconds 1e300 --server 127.0.0.1:9", 2, "at most 3600"},
        {"play --host public --timeout 1e300 --server 127.0.0.1:9", 2, "--timeout above 0"},
        {"play --host public --timeout 100 --leave-after 200 --server 127.0.0.1:9", 2, "--leave-after below 0"},
        // A save folder that takes no saves, a stray word, an empty value: told at once.
        {"play --host public --data-dir /dev/null --server 127.0.0.1:9", 2, "is not a folder"},
        {"play --host public --data-dir '' --server 127.0.0.1:9", 2, "--data-dir needs a value"},
        {"probe stray --scenario rooms --server 127.0.0.1:9", 2, "unexpected argument 'stray'"},
        {"play --host public --name " + std::string(17, 'n') + " --server 127.0.0.1:9", 2, "--name of at most 16"},
        {"chat --server 127.0.0.1:9 --say " + std::string(1100, 'a'), 2, "a chat message takes at most 1024"},
        {"dance --server 127.0.0.1:9", 2, "unknown command dance"},
        // Nothing listens on the discard port of loopback.
        {"probe --scenario rooms --server 127.0.0.1:9 --wait 1", 1, "FAIL browser connects"},
    };
    for (const auto& c : cases) {
        const auto [code, out] = RunBot(c.args);
        EXPECT_EQ(code, c.code) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
    }
    const auto [code, out] = RunBot("--help");
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("--scenario"), std::string::npos);
}

}  // namespace
}  // namespace rl
