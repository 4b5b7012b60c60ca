// The codec: every message survives a round trip, and malformed bytes are refused with the right
// error instead of being misread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "protocol/Codec.h"
#include "protocol/Limits.h"

namespace rl::proto {
namespace {

// One sample for each alternative of the Message variant, shared by the round-trip, prefix and
// channel tests. A new kind needs exactly one entry here, because the round-trip test compares the
// number of samples with the number of alternatives. The tests take each sample by itself, so the
// order of the list does not matter to them.
std::vector<Message> Samples() {
    Pose pose{{1.5f, -2.0f, 300.25f}, {0.0f, 0.7071f, 0.0f, 0.7071f}};
    return {
        Hello{kProtocolVersion, "revline", "1.0", "eu", "12.3.999.0", "token-abc"},
        Ping{0xDEADBEEF},
        JoinLobby{},
        LeaveLobby{},
        CreateRoom{R"({"Nt":3,"Na":"A \"q\" \\","xeInd":2,"XeNa":"NULL"})", true, 2},
        JoinRoom{"123456"},
        JoinWithTicket{"123456", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"},
        LeaveRoom{},
        SetProperties{{{"Bets", 500}, {"InRoom_IsOcReady", false}, {"Master_NetworkPackageData", std::string("{}")}}},
        CallRpc{7, "OnReceivedDoneSignal", RpcTarget::Others, {std::string(R"({"speed":1})")}},
        Instantiate{2001, "Game Play Object/Network Player Object", pose, 0},
        Destroy{2001},
        StreamState{2001, {true, false, 0.5f, false, 0.9f, 120.0f, 1.0f, 0.25f}},
        SyncTransform{2001, pose},
        ChatSubscribe{"WORLD", 10},
        ChatUnsubscribe{"Japan"},
        ChatPublish{"WORLD", "hello"},
        Welcome{"12.3.999.0", 42, 7},
        Pong{1},
        Goodbye{Cause::Shutdown},
        Denied{Kind::SetProperties, Cause::NotAllowed},
        Counts{3, 1},
        LobbyJoined{},
        RoomList{{{"room a", 1, 2}, {"room b", 2, 2}}},
        CreateFailed{Cause::NameTaken},
        JoinFailed{Cause::RoomFull},
        RoomJoined{"654321", false, true, 2, 1, 1, 9, {{1, "a"}, {2, "b"}}, {{"Bets", 0}},
                   {{2001, 2, "Game Play Object/Network Player Object", pose, 0}}},
        LeftRoom{Cause::None},
        PlayerEntered{{2, "b"}},
        PlayerLeft{2},
        PropertiesChanged{10, 1, {{"DistanceIndex", 1}}},
        RpcCalled{1, 5, "ReceiveStartMatchSignal", RpcTarget::AllViaServer, {}},
        Instantiated{{1001, 1, "Game Play Object/Falldown Xe Object", pose, 0}},
        Destroyed{1001},
        StreamUpdate{1, 1001, {60.0f, 4000.0f}},
        TransformUpdate{1, 1001, pose},
        ChatSubscribed{"WORLD", {{"u1", "one"}, {"u2", "two"}}},
        ChatUnsubscribed{"WORLD"},
        ChatMessage{"Japan", {"u1", "konnichiwa"}},
        ChatUserSubscribed{"WORLD", "u1"},
        ChatUserUnsubscribed{"WORLD", "u1"},
        JoinRedirect{"10.0.0.2:7351", "123456", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"},
        ChatMessages{"WORLD", {{"u1", "one"}, {"u2", "two"}, {"u1", "three"}}},
        QueueQuickMatch{2500, "Ann", 3},
        LeaveQuickMatch{},
        GetBoard{BoardKind::Time, 1, 2, -1, true},
        GetLeague{},
        GrantPaid{"0f1e2d3c4b5a697887"},
        QuickMatchStatus{true, 1524, Cause::None},
        RatingChanged{RaceOutcome::Win, 1500, 1524, 10},
        Board{BoardKind::Rating, 0, 0, 3, false, {{1, "u1", "Ann", 3, 1624.f}, {2, "u2", "Bob", 3, 1500.f}}, true,
              {154, "me", "Me", 3, 1432.f}},
        League{2, 7, 86400, {{1, "u1", "Ann", 0, 120.f}}, false, {}},
        GrantOffered{"0f1e2d3c4b5a697887", "u1", 2956, 1, 2, 3000, 3},
    };
}

TEST(ProtocolCodec, EveryKindRoundTrips) {
    const auto samples = Samples();
    // Asserted before the loop, so a kind added without a sample stops the test instead of going
    // untested.
    ASSERT_EQ(samples.size(), std::variant_size_v<Message>) << "a kind has no sample";
    for (const Message& m : samples) {
        const auto bytes = Encode(m);
        DecodeError error{};
        const auto back = Decode(bytes, &error);
        // An assertion and not an expectation, since the comparison below dereferences the result.
        ASSERT_TRUE(back) << KindName(KindOf(m)) << ": " << DecodeErrorName(error);
        EXPECT_EQ(*back, m) << KindName(KindOf(m));
    }
}

// Cuts each encoded sample at every length from 0 up to one byte short of whole. This holds the
// format to having no optional tail: a field that may be absent at the end would make some prefix
// decode. The Hello sample carries the current version, so it must be complete too.
TEST(ProtocolCodec, EveryShorterPrefixIsRefused) {
    for (const Message& m : Samples()) {
        const auto bytes = Encode(m);
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            // The span ends at n while the rest of the message still lies behind it in the buffer.
            // A decoder that read past the length it was given would find the right bytes there
            // and succeed, which this test would catch.
            const std::span<const std::uint8_t> prefix(bytes.data(), n);
            EXPECT_FALSE(Decode(prefix)) << KindName(KindOf(m)) << " cut to " << n << " bytes";
        }
    }
}

TEST(ProtocolCodec, TrailingBytesAreRefused) {
    auto bytes = Encode(Ping{5});
    bytes.push_back(0);
    DecodeError error{};
    EXPECT_FALSE(Decode(bytes, &error));
    EXPECT_EQ(error, DecodeError::TrailingBytes);
}

// Hand-made byte sequences that must each be refused with a given error.
TEST(ProtocolCodec, MalformedInputIsRefusedWithItsError) {
    // Overwrites bytes 5 to 8 of an encoded SyncTransform: one byte of kind and four of object id
    // come first.
    auto withFloat = [](float f) {
        auto b = Encode(SyncTransform{3, {}});
        std::memcpy(b.data() + 1 + 4, &f, 4);  // the first position component
        return b;
    };
    // The caller picks the length, so the same helper makes a name one byte over the bound, which
    // is refused, and one exactly at the bound, which is read at the end of the test.
    auto overLong = [](std::size_t n) { return Encode(JoinRoom{std::string(n, 'x')}); };
    auto badBool = Encode(CreateRoom{"r", true, 2});
    // Byte 4: the kind, a two-byte length and the single character "r" come before it. A bool may
    // only be 0 or 1 on the wire.
    badBool[1 + 2 + 1] = 2;  // the visible flag
    auto badValueTag = Encode(SetProperties{{{"Bets", 1}}});
    // Byte 9, the type tag of the value: one byte of kind, two of change count, two of key length
    // and the four of "Bets" come before it.
    badValueTag[1 + 2 + 2 + 4] = 9;
    auto badTarget = Encode(CallRpc{1, "m", RpcTarget::Others, {}});
    // Byte 8, after the kind, the four-byte id, the two-byte length and "m". Another method name
    // would move it.
    badTarget[1 + 4 + 2 + 1] = 3;
    auto badCause = Encode(Goodbye{Cause::Shutdown});
    // The cause directly follows the kind.
    badCause[1] = 200;
    // The count is two bytes, low byte first, and no changes follow it. The cast keeps only the
    // low byte, so the input says what it means only while the bound plus one fits in 255.
    std::vector<std::uint8_t> tooManyChanges{static_cast<std::uint8_t>(Kind::SetProperties),
                                             static_cast<std::uint8_t>(kMaxBatch + 1), 0};
    // After the kind and a zero object id, the count claims 65535 values and none follow.
    std::vector<std::uint8_t> hugeCount{static_cast<std::uint8_t>(Kind::StreamState), 0, 0, 0, 0, 0xFF, 0xFF};
    // The first two zeros are the length of an empty channel name; the count comes after them, low
    // byte first.
    std::vector<std::uint8_t> tooManyLines{static_cast<std::uint8_t>(Kind::ChatMessages), 0, 0,
                                           static_cast<std::uint8_t>(kMaxChatBatch + 1), 0};
    // One byte over the size bound. The zeros would read as empty strings with bytes left over, so
    // getting TooLarge shows that the size is judged before the fields.
    std::vector<std::uint8_t> oversize(kMaxMessageBytes + 1, 0);
    oversize[0] = static_cast<std::uint8_t>(Kind::ChatPublish);

    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        DecodeError error;
    } cases[] = {
        {"empty", {}, DecodeError::Empty},
        {"unknown kind 0", {0}, DecodeError::UnknownKind},
        {"unknown kind 63", {63, 1, 2}, DecodeError::UnknownKind},
        {"unknown kind 255", {255}, DecodeError::UnknownKind},
        {"NaN position", withFloat(std::numeric_limits<float>::quiet_NaN()), DecodeError::BadField},
        {"infinite position", withFloat(std::numeric_limits<float>::infinity()), DecodeError::BadField},
        {"room name over its bound", overLong(kMaxRoomNameBytes + 1), DecodeError::BadField},
        {"bool of 2", badBool, DecodeError::BadField},
        {"value of unknown type", badValueTag, DecodeError::BadField},
        {"call target 3", badTarget, DecodeError::BadField},
        {"unknown cause", badCause, DecodeError::BadField},
        {"batch over its bound", tooManyChanges, DecodeError::BadField},
        {"chat lines over their bound", tooManyLines, DecodeError::BadField},
        {"list count past the end", hugeCount, DecodeError::BadField},
        {"client message over the size bound", oversize, DecodeError::TooLarge},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so an error left by the case before cannot pass for this one's.
        DecodeError error{};
        EXPECT_FALSE(Decode(c.bytes, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what << ": got " << DecodeErrorName(error);
    }
    // The longest name that is allowed still reads.
    EXPECT_TRUE(Decode(overLong(kMaxRoomNameBytes)));
}

TEST(ProtocolCodec, HelloOfAnotherVersionReadsItsVersionOnly) {
    // A future client's Hello may hold fields we do not know; the version must still come through
    // so the server can answer with the version cause.
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(Kind::Hello), 99, 0, 'x', 'y', 'z'};
    // The version bytes 99, 0 are low byte first. Read as a string length, 'x' and 'y' would be
    // 31096 with one byte left, so decoding succeeds only if the decoder stops after the version.
    const auto m = Decode(bytes);
    ASSERT_TRUE(m);
    EXPECT_EQ(std::get<Hello>(*m).protocolVersion, 99);
}

// The counterpart of the test above: from the oldest served version to the current one, both
// included, the Hello has the same fields and all of them must be read. The encoder must also
// write the version it is given, not the current one, or the comparison fails.
TEST(ProtocolCodec, HelloOfEveryServedVersionReadsWhole) {
    for (std::uint16_t v = kMinProtocolVersion; v <= kProtocolVersion; ++v) {
        const Hello hello{v, "revline", "1.0", "eu", "12.3.999.0", "token-abc"};
        const auto m = Decode(Encode(hello));
        ASSERT_TRUE(m) << "version " << v;
        EXPECT_EQ(std::get<Hello>(*m), hello) << "version " << v;
    }
}

TEST(ProtocolCodec, StreamsTravelSequencedAndEverythingElseReliable) {
    for (const Message& m : Samples()) {
        const Kind k = KindOf(m);
        // The sequenced kinds are spelled out here, so a new kind is expected to be Reliable until
        // it is added to this list.
        const bool stream = k == Kind::StreamState || k == Kind::SyncTransform || k == Kind::StreamUpdate ||
                            k == Kind::TransformUpdate;
        EXPECT_EQ(ChannelOf(m), stream ? Channel::Sequenced : Channel::Reliable) << KindName(k);
    }
}

}  // namespace
}  // namespace rl::proto
