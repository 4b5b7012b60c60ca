// The token buckets, the figures the room rules give them, and how they hold up for many honest
// players behind one carrier address while still cutting a storm from one.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "CoreFixture.h"
#include "support/TempFolder.h"

namespace rl::server::test {
namespace {

using proto::Cause;

// Makes all its tries at the same moment, so nothing refills between them and the result is what
// the bucket held.
int Takes(TokenBucket& bucket, double now, int tries) {
    int got = 0;
    for (int i = 0; i < tries; ++i) got += bucket.take(now);
    return got;
}

TEST(TokenBuckets, ABurstGoesAtOnceThenTheRateRefillsIt) {
    TokenBucket bucket(20, 100);
    EXPECT_EQ(Takes(bucket, 10.0, 150), 100) << "the whole burst at once, nothing more";
    EXPECT_EQ(Takes(bucket, 10.5, 50), 10) << "half a second at 20 per second";
    EXPECT_EQ(Takes(bucket, 11.0, 50), 10);
    // 989 seconds at 20 per second would be 19780 tokens, and the burst cuts that to 100.
    EXPECT_EQ(Takes(bucket, 1000.0, 500), 100) << "a long pause refills only up to the burst";
    EXPECT_EQ(Takes(bucket, 999.0, 5), 0) << "a clock that steps back adds nothing";
    bucket.refund();
    // Also shows that the step back to 999 did not move the bucket's own clock. If it had, the
    // second from 999 to 1000 would have added 20 tokens to the refunded one.
    EXPECT_EQ(Takes(bucket, 1000.0, 5), 1) << "a refund is one token";
}

TEST(TokenBuckets, ASlowBucketRefillsInFractions) {
    // One token every six seconds, with ten to begin with.
    TokenBucket guesses(1.0 / 6.0, 10);
    EXPECT_EQ(Takes(guesses, 0.0, 20), 10);
    EXPECT_EQ(Takes(guesses, 5.0, 1), 0) << "five sixths of a token is not a token";
    // The failed try at 5.0 must not throw away the fraction saved so far: 6.5 / 6 is about 1.08,
    // enough for one token. About 0.08 stays, and by 7.0 it has grown to only 0.17.
    EXPECT_EQ(Takes(guesses, 6.5, 1), 1);
    EXPECT_TRUE(!guesses.available(7.0));
}

TEST(TokenBuckets, OnlyWorkBeyondOneRoomCountsPerAddress) {
    const struct {
        proto::Kind kind;
        bool perAddress;
    } cases[] = {
        {proto::Kind::ChatPublish, true},  {proto::Kind::ChatSubscribe, true}, {proto::Kind::CreateRoom, true},
        {proto::Kind::JoinRoom, true},     {proto::Kind::JoinLobby, true},     {proto::Kind::SetProperties, false},
        {proto::Kind::CallRpc, false},     {proto::Kind::StreamState, false},  {proto::Kind::SyncTransform, false},
        {proto::Kind::Instantiate, false}, {proto::Kind::Ping, false},
    };
    for (const auto& c : cases) {
        const auto rateClass = RateClassOf(c.kind);
        // Every kind in this table has a rate class; the check comes first because the next line
        // dereferences it.
        ASSERT_TRUE(rateClass) << proto::KindName(c.kind);
        EXPECT_EQ(CountsPerAddress(*rateClass), c.perAddress) << proto::KindName(c.kind);
    }
}

// The shipped figures: what the rest of these tests and the docs rely on.
TEST(ClientLimitFigures, TheShippedRulesFitPlayersBehindOneAddress) {
    const ClientLimits limits = GameRules().limits;
    EXPECT_GE(limits.maxConnectionsPerAddress, 500) << "hundreds of players, two connections each";
    EXPECT_GE(limits.newConnectionsPerAddress.burst, 100) << "an address's players reconnecting after a restart";
    EXPECT_LE(limits.newConnectionsPerAddress.burst, 150) << "the abuse probe's storm wave must still exceed it";
    EXPECT_GT(limits.failedJoinsPerAddress.burst, limits.failedJoinsPerConnection.burst);
    EXPECT_GE(limits.sharedAddressFactor, 8);
    // The limits per connection are an array indexed by the rate class, hence the cast.
    const RateLimit streams = limits.perConnection[static_cast<std::size_t>(RateClass::Streams)];
    EXPECT_GE(streams.perSecond, 3 * 20) << "a rider and two crash objects at 20 Hz";
}

// The shipped rules with one change, in a content folder of their own beside the real settings.
std::optional<RoomRules> LoadWith(const std::function<void(nlohmann::json&)>& change, std::string& error) {
    rl::test::TempFolder folder;
    std::ifstream in(std::filesystem::path(REVLINE_DEFAULT_CONTENT_DIR) / "server" / "room-rules.json");
        // Parsed anew on each call, so one test's change cannot reach the next.
        nlohmann::json rules = nlohmann::json::parse(in);
        change(rules);
        folder.Write("server/room-rules.json", rules.dump(2));
        // Only the rules file is rewritten. The resources are linked from the real content folder,
        // so a refusal comes from the changed rules and not from missing content.
        std::filesystem::create_directory_symlink(std::filesystem::path(REVLINE_DEFAULT_CONTENT_DIR) / "resources",
                                                  folder.path() / "resources");
        return RoomRules::Load(folder.path().string(), error);
}

TEST(ClientLimitFiles, EveryFigureIsReadFromTheRules) {
    std::string error;
    auto rules = LoadWith(
        [](nlohmann::json& j) {
            auto& limits = j["clientLimits"];
            limits["perConnection"]["chat"] = {{"perSecond", 1}, {"burst", 3}};
            limits["maxConnectionsPerAddress"] = 7;
            limits["newConnectionsPerAddress"] = {{"perSecond", 4}, {"burst", 9}};
            j["kick"]["rejoinBarSeconds"] = 30;
        },
        error);
    ASSERT_TRUE(rules) << error;
    // Chat sits at index 0 of the array, so this reads back the figures set under "chat" above.
    EXPECT_EQ(rules->limits.perConnection[0].perSecond, 1);
    EXPECT_EQ(rules->limits.perConnection[0].burst, 3);
    EXPECT_EQ(rules->limits.maxConnectionsPerAddress, 7);
    EXPECT_EQ(rules->limits.newConnectionsPerAddress.burst, 9);
    EXPECT_EQ(rules->kick.rejoinBarSeconds, 30);
    EXPECT_EQ(rules->kick.leaveGraceSeconds, GameRules().kick.leaveGraceSeconds) << "untouched figures stay";
}

TEST(ClientLimitFiles, ABadFigureIsRefusedWithItsName) {
    using Change = std::function<void(nlohmann::json&)>;
    const struct {
        const char* what;
        Change change;
        const char* named;
    } cases[] = {
        {"negative rate", [](auto& j) { j["clientLimits"]["perConnection"]["chat"]["perSecond"] = -1; }, "perSecond"},
        {"burst below one", [](auto& j) { j["clientLimits"]["newConnectionsPerAddress"]["burst"] = 0.5; }, "burst"},
        {"unknown class", [](auto& j) { j["clientLimits"]["perConnection"]["gossip"] = {{"perSecond", 1}}; }, "gossip"},
        {"a rate as a number", [](auto& j) { j["clientLimits"]["failedJoinsPerAddress"] = 3; }, "failedJoinsPerAddress"},
        {"text for a figure", [](auto& j) { j["kick"]["leaveGraceSeconds"] = "2"; }, "leaveGraceSeconds"},
        {"negative bar", [](auto& j) { j["kick"]["rejoinBarSeconds"] = -60; }, "rejoinBarSeconds"},
        {"limits not an object", [](auto& j) { j["clientLimits"] = 5; }, "clientLimits"},
    };
    for (const auto& c : cases) {
        // A fresh string for each row, so a name left over from an earlier failure cannot satisfy
        // the search.
        std::string error;
        EXPECT_FALSE(LoadWith(c.change, error)) << c.what;
        // The message has to contain the key as it is spelled in the rules, so that whoever edits
        // the file can find it.
        EXPECT_NE(error.find(c.named), std::string::npos) << c.what << ": " << error;
    }
}

using ServerAddressLimits = CoreFixture;

TEST_F(ServerAddressLimits, ManyPlayersBehindOneAddressEachGetTheirOwnRoomRates) {
    // Thirty pairs behind one carrier address, every one writing its whole burst at once.
    const std::string carrier = "100.64.0.1";
    // Taken from the shipped rules, so the test follows the figure when it is changed.
    const int burst = int(GameRules().limits.perConnection[static_cast<std::size_t>(RateClass::Writes)].burst);
    std::vector<std::pair<ConnId, ConnId>> pairs;
    for (int i = 0; i < 30; ++i) {
        const ConnId m = Connect("m" + std::to_string(i), carrier), o = Connect("o" + std::to_string(i), carrier);
        Send(m, proto::CreateRoom{"nat-" + std::to_string(i), true, 2});
        Send(o, proto::JoinRoom{"nat-" + std::to_string(i)});
        pairs.emplace_back(m, o);
    }
    Clear();
    // The clock never moves during the writes, so no bucket refills and each master spends exactly
    // its burst.
    for (const auto& [m, o] : pairs)
        for (int k = 0; k < burst; ++k) Send(m, proto::SetProperties{{{"Bets", k}}});
    for (const auto& [m, o] : pairs) {
        EXPECT_EQ(LastDenied(m), Cause::None);
        // Together with the absence of a denial this shows that all thirty masters got their full
        // burst, though they share one address.
        EXPECT_EQ(Got<proto::PropertiesChanged>(o).size(), std::size_t(burst));
    }
}

TEST_F(ServerAddressLimits, ChatFromOneAddressIsStillBoundAsAWhole) {
    const std::string carrier = "100.64.0.2";
    const ClientLimits limits = GameRules().limits;
    const double chatBurst = limits.perConnection[static_cast<std::size_t>(RateClass::Chat)].burst;
    // The address as a whole may send this many: one connection's burst times the shared factor.
    const double shared = chatBurst * limits.sharedAddressFactor;
    // The reader connects without the carrier address, so listening takes nothing from the share
    // under test.
    const ConnId reader = Connect("reader");
    Send(reader, proto::ChatSubscribe{"WORLD", 0});
    std::vector<ConnId> talkers;
    // Twice as many talkers as the factor, each within its own burst, add up to double the share.
    // With a factor of 8, sixteen talkers send sixteen bursts and eight get through.
    for (int i = 0; i < int(limits.sharedAddressFactor) * 2; ++i) {
        talkers.push_back(Connect("talker" + std::to_string(i), carrier));
        Send(talkers.back(), proto::ChatSubscribe{"WORLD", 0});
    }
    Clear();
    for (ConnId t : talkers)
        for (int k = 0; k < int(chatBurst); ++k) Send(t, proto::ChatPublish{"WORLD", "hi"});
    EXPECT_EQ(Got<proto::ChatMessage>(reader).size(), std::size_t(shared))
        << "twice the address's share was sent; its share went through";
}

TEST_F(ServerAddressLimits, AConnectWaveWithinTheBurstIsTakenAStormBeyondItIsNot) {
    const RateLimit wave = GameRules().limits.newConnectionsPerAddress;
    const std::string address = "198.51.100.7";
    int refused = 0;
    // All connections come at the same moment under different user ids, so the burst is used up
    // exactly and the 50 beyond it are refused.
    for (int i = 0; i < int(wave.burst) + 50; ++i)
        refused += Closed(Connect("w" + std::to_string(i), address), Cause::AddressLimit);
    EXPECT_EQ(refused, 50);

    Advance(1.0);
    refused = 0;
    // The 50 refusals above must leave no debt: one second brings the full rate back, and only the
    // 10 tries beyond it fail.
    for (int i = 0; i < int(wave.perSecond) + 10; ++i)
        refused += Closed(Connect("v" + std::to_string(i), address), Cause::AddressLimit);
    EXPECT_EQ(refused, 10) << "a second later the rate's worth more";
}

TEST_F(ServerAddressLimits, OnePlayersMistypedIdsDoNotLockOutTheOthersAtItsAddress) {
    const ClientLimits limits = GameRules().limits;
    const std::string carrier = "100.64.0.3";
    const ConnId host = Connect("host");
    Send(host, proto::CreateRoom{"654321", false, 2});
    // Each guess on a fresh connection from the carrier address until the address runs out;
    // joins are spaced for the join rate, far too quick for the guesses to refill.
    auto guess = [&](ConnId who, int i, double wait = 0.6) {
        Send(who, proto::JoinRoom{std::to_string(100000 + i)});
        Advance(wait);
        return Last<proto::JoinFailed>(who).cause;
    };
    const ConnId clumsy = Connect("clumsy", carrier);
    // Five guesses more than the connection's own burst, so it is surely spent before the check
    // below.
    for (int i = 0; i < int(limits.failedJoinsPerConnection.burst) + 5; ++i) guess(clumsy, i);
    EXPECT_EQ(guess(clumsy, 99), Cause::TooManyGuesses) << "one player's own guesses run out";

    const ConnId friendOfHost = Connect("friend", carrier);
    // A new connection brings a guess allowance of its own, and the address's larger one still has
    // some left after the clumsy player's guesses.
    Send(friendOfHost, proto::JoinRoom{"654321"});
    EXPECT_EQ(Got<proto::RoomJoined>(friendOfHost).size(), 1u) << "another player at that address still gets in";

    // A guesser that keeps opening connections (each with join rate of its own) still meets the
    // address's bound.
    int notFound = 0, refused = 0;
    for (int i = 0; i < int(limits.failedJoinsPerAddress.burst) + 20; ++i) {
        // Every guess uses a fresh connection, so the limit per connection never applies and only
        // the address can stop it. The short wait of 0.05 s keeps the refill small.
        const Cause cause = guess(Connect("g" + std::to_string(i), carrier), 200 + i, 0.05);
        notFound += cause == Cause::NotFound;
        refused += cause == Cause::TooManyGuesses;
    }
    // The slack of 5 leaves room for tokens that refill while the loop runs. Of burst + 20 guesses
    // at least 15 must then go without a NotFound, and the next check wants 10 or more refused as
    // too many.
    EXPECT_LE(notFound, int(limits.failedJoinsPerAddress.burst) + 5);
    EXPECT_GE(refused, 10);
}

}  // namespace
}  // namespace rl::server::test
