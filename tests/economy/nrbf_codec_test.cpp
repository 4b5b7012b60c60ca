// The save files' byte format: exact bytes of the three files, both forms of the profile,
// old tails after the end record, and a reader that refuses everything else without crashing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "economy/NrbfCodec.h"

namespace rl {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Lays bytes out by hand, the way the expected files are described.
class Hand {
public:
    // Appends one byte and returns the object itself, as the other writers here do, so a chain of
    // calls reads in file order.
    Hand& u8(std::uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    // Least significant byte first: 12 becomes 0C 00 00 00 and -1 becomes FF FF FF FF. The cast to
    // unsigned comes first so that the shifts bring in zeros for negative values too.
    Hand& i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        return u8(u & 0xFF).u8((u >> 8) & 0xFF).u8((u >> 16) & 0xFF).u8(u >> 24);
    }
    // A LengthPrefixedString shorter than 128 bytes: one length byte.
    Hand& text(std::string_view s) {
        // From 128 up, the high bit of this byte would announce a further length byte, so longer
        // texts cannot be laid out with this method. The library name, the longest text in the
        // expected files, has 67 characters.
        u8(static_cast<std::uint8_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Hand& raw(std::initializer_list<std::uint8_t> list) {
        bytes.insert(bytes.end(), list);
        return *this;
    }
    Bytes bytes;
};

// The expected files are compared byte for byte, so this must match the writer's library text
// exactly; one changed character fails all of those comparisons.
constexpr std::string_view kLibrary = "RevLine.Game, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Header (root 1, header id -1, version 1.0) and the library record, id 2.
Hand Start() {
    Hand h;
    h.u8(0x00).i32(1).i32(-1).i32(1).i32(0);
    // The class records that follow close their type information with this id, 2, so it is taken
    // and objects other than the root number from 3.
    h.u8(0x0C).i32(2).text(kLibrary);
    return h;
}

// The PlayerData record up to its member values.
Hand& PlayerDataClass(Hand& h) {
    // The object id 1 is the root id named in the header, and 6 is the member count. All the names
    // come first, then one type byte per member, then the extra type data.
    h.u8(0x05).i32(1).text("PlayerData").i32(6);
    h.text("AuthValues").text("PlayerName").text("NationIndex").text("coinArray").text("medalArray").text("XeDangChon");
    h.raw({0x01, 0x01, 0x00, 0x07, 0x07, 0x00});  // String, String, Primitive, PrimitiveArray x2, Primitive
    // Only four bytes for six members: a String needs no extra type data, while a primitive or an
    // array of primitives names its element type.
    h.raw({0x08, 0x08, 0x08, 0x08});              // Int32 for NationIndex, coinArray, medalArray, XeDangChon
    return h.i32(2);                              // library
}

// The two array records that the profile's references point to. The ids are parameters because
// they shift with the number of texts stored before them. The lengths are fixed at 12 and 5, so
// the lists passed in must hold exactly that many digits, or the bytes after them no longer line
// up.
Hand& DigitArrays(Hand& h, std::int32_t coinsId, std::initializer_list<std::int32_t> coins, std::int32_t medalsId,
                  std::initializer_list<std::int32_t> medals) {
    h.u8(0x0F).i32(coinsId).i32(12).u8(0x08);  // ArraySinglePrimitive of Int32
    for (std::int32_t d : coins) h.i32(d);
    h.u8(0x0F).i32(medalsId).i32(5).u8(0x08);
    for (std::int32_t d : medals) h.i32(d);
    return h;
}

// Coins 1,234,567, 50 medals, nation 7, chosen bike 2.
Bytes ExpectedProfile(std::string_view auth = "12.345.6.789", std::string_view name = "Rider") {
    Hand h = Start();
    PlayerDataClass(h);
    // Ids follow the order of appearance: root 1, library 2, these two texts 3 and 4, which leaves
    // 5 and 6 for the arrays.
    h.u8(0x06).i32(3).text(auth);  // AuthValues: a text in place, id 3
    h.u8(0x06).i32(4).text(name);  // PlayerName: id 4
    h.i32(7);                      // NationIndex
    // A class record holds its arrays only as references; the arrays themselves come after its
    // last member value, in the order they were referred to.
    h.u8(0x09).i32(5);             // coinArray -> 5
    h.u8(0x09).i32(6);             // medalArray -> 6
    h.i32(2);                      // XeDangChon
    // One decimal digit per element, highest first and padded with zeros: 000001234567 is
    // 1,234,567 coins and 00050 is 50 medals.
    DigitArrays(h, 5, {0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7}, 6, {0, 0, 0, 5, 0});
    h.u8(0x0B);
    return h.bytes;
}

// A brand-new profile: one empty text behind both names, so the arrays are 4 and 5.
Bytes ExpectedNewProfile() {
    Hand h = Start();
    PlayerDataClass(h);
    h.u8(0x06).i32(3).text("");  // AuthValues: the empty text, id 3
    h.u8(0x09).i32(3);           // PlayerName: the same text
    h.i32(0);                    // NationIndex
    h.u8(0x09).i32(4);           // coinArray -> 4
    h.u8(0x09).i32(5);           // medalArray -> 5
    h.i32(0);                    // XeDangChon
    // The 1 at index 7 of 12 has four digits after it, so the new profile starts with 10,000
    // coins; the medals read 50.
    DigitArrays(h, 4, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 5, {0, 0, 0, 5, 0});
    h.u8(0x0B);
    return h.bytes;
}

// The same profile as ExpectedProfile() with its default arguments, as a record instead of bytes.
// Change the two together, since the writer and reader tests set one against the other.
nrbf::ProfileRecord KnownProfile() {
    nrbf::ProfileRecord r;
    r.AuthValues = "12.345.6.789";
    r.PlayerName = "Rider";
    r.NationIndex = 7;
    r.coinArray = {0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
    r.medalArray = {0, 0, 0, 5, 0};
    r.XeDangChon = 2;
    return r;
}

// Bought, skin 3, slots 4 0 9 0 1, stored levels 6 9 4 10, 21 unspent (stored).
Bytes ExpectedBike() {
    Hand h = Start();
    // Ids in this file: the bike 1, the library 2, the equipment object 3, the ability object 4
    // and the slot list 5.
    h.u8(0x05).i32(1).text("ChosenBikeInformation").i32(5);
    h.text("_isPurchased").text("_skinIndex").text("_xeEquipmentItems").text("_abilityVarible").text("notUsed_AP");
    // The extra type data then follows in member order and differs in shape: one byte for a
    // primitive, but a class name and its library id for a class member.
    h.raw({0x00, 0x00, 0x04, 0x04, 0x00});  // Primitive, Primitive, Class, Class, Primitive
    h.u8(0x01);                             // Boolean
    h.u8(0x08);                             // Int32
    h.text("XeEquipmentItems").i32(2);      // class in library 2
    h.text("AbilityVarible").i32(2);
    h.u8(0x08);  // Int32
    h.i32(2);    // library
    h.u8(0x01);  // purchased
    h.i32(3);    // skin
    h.u8(0x09).i32(3);  // -> XeEquipmentItems
    h.u8(0x09).i32(4);  // -> AbilityVarible
    h.i32(21);          // notUsed_AP

    // The nested objects are complete class records of their own, written after the bike's values
    // in the order it refers to them.
    h.u8(0x05).i32(3).text("XeEquipmentItems").i32(2);
    h.text("_PointerIndexLists").text("virtualPointerIndexLists");
    h.raw({0x07, 0x07, 0x08, 0x08}).i32(2);  // PrimitiveArray x2 of Int32, library 2
    // One list written once and referred to twice, so both fields carry id 5 and a single array
    // record follows.
    h.u8(0x09).i32(5).u8(0x09).i32(5);       // both fields: the same list

    h.u8(0x05).i32(4).text("AbilityVarible").i32(4);
    h.text("_forceStep").text("_maxspeedStep").text("_overflowDurationStep").text("_cluthSentivityStep");
    h.raw({0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x08, 0x08}).i32(2);
    h.i32(6).i32(9).i32(4).i32(10);

    // The first 5 is the list's id, the second its length.
    h.u8(0x0F).i32(5).i32(5).u8(0x08);
    h.i32(4).i32(0).i32(9).i32(0).i32(1);
    h.u8(0x0B);
    return h.bytes;
}

// The record form of ExpectedBike(). The steps are the levels as stored, and the one slot list
// stands for both fields of the equipment object.
nrbf::BikeRecord KnownBike() {
    nrbf::BikeRecord r;
    r.isPurchased = true;
    r.skinIndex = 3;
    r.pointerIndexLists = {4, 0, 9, 0, 1};
    r.forceStep = 6;
    r.maxspeedStep = 9;
    r.overflowDurationStep = 4;
    r.cluthSentivityStep = 10;
    r.notUsedAP = 21;
    return r;
}

// Five integers and no references, so the end record follows the values directly. All five values
// differ, so two swapped fields would show.
Bytes ExpectedRider() {
    Hand h = Start();
    h.u8(0x05).i32(1).text("RacerSkinInformation").i32(5);
    h.text("HelmetIndex").text("HandIndex").text("ShirtIndex").text("PantIndex").text("ShoesIndex");
    h.raw({0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x08, 0x08, 0x08, 0x08}).i32(2);
    h.i32(1).i32(0).i32(4).i32(2).i32(3);
    h.u8(0x0B);
    return h.bytes;
}

// Names the first differing byte rather than printing two long arrays.
::testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected) {
    // Compares the common length first, so a content difference is reported before a size
    // difference.
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure() << "byte " << i << " is " << int(actual[i]) << ", expected "
                                                 << int(expected[i]);
    // Reached only when the shorter sequence is a prefix of the longer one.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size();
    return ::testing::AssertionSuccess();
}

TEST(NrbfWriter, WritesEachFileRecordByRecord) {
    EXPECT_TRUE(SameBytes(nrbf::WriteProfile(KnownProfile()), ExpectedProfile()));
    EXPECT_TRUE(SameBytes(nrbf::WriteBike(KnownBike()), ExpectedBike()));
    EXPECT_TRUE(SameBytes(nrbf::WriteRider({1, 0, 4, 2, 3}), ExpectedRider()));

    nrbf::ProfileRecord fresh;
    fresh.AuthValues = "";
    fresh.PlayerName = "";
    // Asks the writer to store the name as a reference to the identity text; without it the two
    // equal empty texts would not be known to be one object.
    fresh.nameIsAuthText = true;
    fresh.coinArray = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    fresh.medalArray = {0, 0, 0, 5, 0};
    EXPECT_TRUE(SameBytes(nrbf::WriteProfile(fresh), ExpectedNewProfile()));
}

// The flag alone is not enough: the identity text and "Rider" differ, so the output must equal the
// file written with the flag off. Following the flag blindly would save the identity text as the
// name.
TEST(NrbfWriter, SharesATextOnlyWhenBothNamesHoldIt) {
    nrbf::ProfileRecord r = KnownProfile();
    r.nameIsAuthText = true;  // but the name was changed since: two texts
    EXPECT_TRUE(SameBytes(nrbf::WriteProfile(r), ExpectedProfile()));
}

// The length is stored in groups of seven bits, lowest first, with the high bit set on every byte
// but the last. For 300, the low seven bits are 44 (0x2C), stored as 0xAC, and the remaining 2
// ends it. 127 and 128 straddle the step to two bytes, and 16384 is the first length to need
// three.
TEST(NrbfWriter, LongTextsTakeSevenBitLengthGroups) {
    struct Case {
        std::size_t length;
        Bytes prefix;
    };
    for (const Case& c : {Case{127, {0x7F}}, Case{128, {0x80, 0x01}}, Case{300, {0xAC, 0x02}},
                          Case{16384, {0x80, 0x80, 0x01}}}) {
        nrbf::ProfileRecord r = KnownProfile();
        r.PlayerName = std::string(c.length, 'x');
        const Bytes bytes = nrbf::WriteProfile(r);
        // The name's length follows its record byte and id, after the identity text.
        const Bytes before = ExpectedProfile();
        // Only the name differs between the two files, so its offset in the known file holds for
        // the long one as well. Stepping back one byte from "Rider" lands on its length, which
        // takes a single byte there.
        const std::size_t at =
            std::string_view(reinterpret_cast<const char*>(before.data()), before.size()).find("Rider") - 1;
        // Fatal, because the iterators below would run past the end of a shorter file.
        ASSERT_GT(bytes.size(), at + c.prefix.size());
        EXPECT_EQ(Bytes(bytes.begin() + at, bytes.begin() + at + c.prefix.size()), c.prefix) << c.length;
        std::string error;
        auto back = nrbf::ReadProfile(bytes, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->PlayerName, r.PlayerName);
    }
}

// The input is the hand-made bytes, not the writer's output, so an error shared by writer and
// reader cannot cancel itself out.
TEST(NrbfReader, ReadsEveryFileItWrites) {
    std::string error;
    auto profile = nrbf::ReadProfile(ExpectedProfile(), error);
    ASSERT_TRUE(profile) << error;
    EXPECT_EQ(profile->AuthValues, "12.345.6.789");
    EXPECT_EQ(profile->PlayerName, "Rider");
    EXPECT_FALSE(profile->nameIsAuthText);
    EXPECT_EQ(profile->NationIndex, 7);
    EXPECT_EQ(profile->coinArray, KnownProfile().coinArray);
    EXPECT_EQ(profile->medalArray, KnownProfile().medalArray);
    EXPECT_EQ(profile->XeDangChon, 2);

    auto fresh = nrbf::ReadProfile(ExpectedNewProfile(), error);
    ASSERT_TRUE(fresh) << error;
    EXPECT_EQ(fresh->AuthValues, "");
    EXPECT_EQ(fresh->PlayerName, "");
    // Recovered from the name being a reference to the identity text rather than from the two
    // texts being equal, so saving again can keep the shared form.
    EXPECT_TRUE(fresh->nameIsAuthText);
    EXPECT_EQ(fresh->coinArray[7], 1);

    auto bike = nrbf::ReadBike(ExpectedBike(), error);
    ASSERT_TRUE(bike) << error;
    EXPECT_TRUE(bike->isPurchased);
    EXPECT_EQ(bike->skinIndex, 3);
    EXPECT_EQ(bike->pointerIndexLists, (std::vector<std::int32_t>{4, 0, 9, 0, 1}));
    EXPECT_EQ(bike->forceStep, 6);
    EXPECT_EQ(bike->maxspeedStep, 9);
    EXPECT_EQ(bike->overflowDurationStep, 4);
    EXPECT_EQ(bike->cluthSentivityStep, 10);
    EXPECT_EQ(bike->notUsedAP, 21);

    auto rider = nrbf::ReadRider(ExpectedRider(), error);
    ASSERT_TRUE(rider) << error;
    EXPECT_EQ(rider->HelmetIndex, 1);
    EXPECT_EQ(rider->ShirtIndex, 4);
    EXPECT_EQ(rider->PantIndex, 2);
    EXPECT_EQ(rider->ShoesIndex, 3);
}

TEST(NrbfReader, IgnoresAnOlderSavesTailAfterTheEndRecord) {
    // A shorter name written over a longer save without shortening the file.
    Bytes file = ExpectedProfile("12.345.6.789", "A much longer rider name");
    const Bytes shorter = ExpectedProfile("12.345.6.789", "Al");
    ASSERT_LT(shorter.size(), file.size());
    // Overwrites the front only. The new name is 22 characters shorter (2 against 24), so the last
    // 22 bytes of the old save remain behind the new end record.
    std::copy(shorter.begin(), shorter.end(), file.begin());
    std::string error;
    auto back = nrbf::ReadProfile(file, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->PlayerName, "Al");
}

TEST(NrbfReader, AcceptsAbsentTextsAndSeparateSlotLists) {
    Hand h = Start();
    PlayerDataClass(h);
    // A null takes one byte and uses up no id, so the name gets 3 and the arrays 4 and 5. The
    // reader must report it as absent, which is not the same as an empty text.
    h.u8(0x0A);                          // AuthValues: ObjectNull
    h.u8(0x06).i32(3).text("Solo");      // PlayerName
    h.i32(0).u8(0x09).i32(4).u8(0x09).i32(5).i32(0);
    DigitArrays(h, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}, 5, {0, 0, 0, 0, 1});
    h.u8(0x0B);
    std::string error;
    auto profile = nrbf::ReadProfile(h.bytes, error);
    ASSERT_TRUE(profile) << error;
    EXPECT_FALSE(profile->AuthValues);
    EXPECT_EQ(profile->PlayerName, "Solo");

    // An XeEquipmentItems whose public field is a list of its own: the private list counts.
    nrbf::Graph g;
    // Appends a node and returns a reference to it by index, which stays valid when the vector
    // grows.
    auto node = [&g](nrbf::Node n) {
        g.nodes.push_back(std::move(n));
        return nrbf::Value::Ref(int(g.nodes.size()) - 1);
    };
    // Holds index 0 for the root, which can be filled in only once the nodes it refers to have
    // their indexes.
    g.nodes.emplace_back();
    const auto slots = node({nrbf::Node::Kind::Int32Array, {}, {1, 2, 3, 4, 5}, {}, {}});
    const auto other = node({nrbf::Node::Kind::Int32Array, {}, {9, 9}, {}, {}});
    const auto items = node({nrbf::Node::Kind::Object, {}, {}, "XeEquipmentItems", {slots, other}});
    const auto levels = node({nrbf::Node::Kind::Object, {}, {}, "AbilityVarible",
                              {nrbf::Value::Int(1), nrbf::Value::Int(2), nrbf::Value::Int(3), nrbf::Value::Int(4)}});
    g.nodes[0] = {nrbf::Node::Kind::Object, {}, {}, "ChosenBikeInformation",
                  {nrbf::Value::Bool(false), nrbf::Value::Int(0), items, levels, nrbf::Value::Int(0)}};
    // Built as a graph so that the two fields can point at different lists. Taking the second one
    // would give {9, 9}.
    auto bike = nrbf::ReadBike(nrbf::WriteGraph(g), error);
    ASSERT_TRUE(bike) << error;
    EXPECT_EQ(bike->pointerIndexLists, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
}

// Replaces `count` bytes at the first occurrence of `find` (or inserts when count is 0).
Bytes Patched(Bytes bytes, std::string_view find, std::size_t skip, std::size_t count, Bytes with) {
    // `skip` counts from the start of the match, so a pattern can locate a field that follows it:
    // "PlayerData" with skip 10 and count 4 replaces the member count after the name. The
    // replacement may have another length than what it replaces.
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t at = view.find(find);
    // A fatal assertion needs a void function, so a pattern that is not found is recorded as a
    // failure and the bytes go back unchanged.
    EXPECT_NE(at, std::string_view::npos) << find;
    if (at == std::string_view::npos) return bytes;
    auto first = bytes.begin() + std::ptrdiff_t(at + skip);
    // erase invalidates the old iterator, so the insertion must use the one it returns.
    first = bytes.erase(first, first + std::ptrdiff_t(count));
    bytes.insert(first, with.begin(), with.end());
    return bytes;
}

// The four bytes of an integer in file order, as Hand::i32 lays them out, for use as a patch.
Bytes Le(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)};
}

TEST(NrbfReader, RefusesWhatIsNotASaveOfTheExpectedClass) {
    const Bytes profile = ExpectedProfile();
    // The length is given explicitly because the pattern contains zero bytes, which would end it
    // early. Kind and id fill offsets 0 to 4, the array length 5 to 8 and the element type 9, so
    // the digits start at 10.
    const std::string coins("\x0F\x05\x00\x00\x00\x0C", 6);  // the coin array record, length 12
    Bytes unknownKind = profile;
    // Goes in just before the closing end record, so the reader meets it while it still expects
    // records.
    unknownKind.insert(unknownKind.end() - 1, 0x01);  // ClassWithId, which the saves never use
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;
    };
    // After the ten letters of "XeDangChon", the last member name, six type bytes fill offsets 10
    // to 15 and the element types start at 16, so 17 is the coin array's. The short coin array has
    // its length set to 11 and one digit removed, so its records still line up and only the count
    // of 12 is broken. Text length FF FF FF FF 07 is 2147483647, the largest 31-bit value; ending
    // in 0F it needs 32 bits.
    const Case cases[] = {
        {"empty", {}, "empty"},
        {"another format", {'{', '"', 'a', '"', ':', '1', '}'}, "no serialization header"},
        {"format version 2", Patched(profile, std::string("\xFF\xFF\xFF\xFF", 4), 4, 4, Le(2)), "version"},
        {"root id 0", Patched(profile, std::string("\x00\x01\x00", 3), 1, 4, Le(0)), "root id"},
        {"a class of another name", Patched(profile, "PlayerData", 0, 10, {'P', 'l', 'a', 'y', 'e', 'r', 'D', 'a', 't', 'b'}),
         "unexpected class \"PlayerDatb\""},
        {"a member of another name", Patched(profile, "XeDangChon", 0, 1, {'Y'}), "unexpected member \"YeDangChon\""},
        {"one member fewer", Patched(profile, "PlayerData", 10, 4, Le(5)), "has 5 members"},
        {"an absurd member count", Patched(profile, "PlayerData", 10, 4, Le(0x7FFFFFFF)), "members"},
        {"a member of another type", Patched(profile, "XeDangChon", 10, 1, {0x02}), "wrong type"},
        {"an array of bytes", Patched(profile, "XeDangChon", 17, 1, {0x02}), "wrong primitive type"},
        {"an unknown record kind", unknownKind, "unexpected record kind 0x01"},
        {"an absurd text length", Patched(profile, "\x05Rider", 0, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}), "bad text"},
        {"a text length past 31 bits", Patched(profile, "\x05Rider", 0, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), "bad text"},
        {"an absurd array length", Patched(profile, coins, 5, 4, Le(0x7FFFFFFF)), "array length"},
        {"a negative array length", Patched(profile, coins, 5, 4, Le(-1)), "array length"},
        {"a short coin array", Patched(Patched(profile, coins, 5, 4, Le(11)), coins.substr(0, 5) + '\x0B', 10, 4, {}),
         "coinArray holds 11 numbers"},
        {"a reference to nothing", Patched(profile, std::string("\x09\x05\x00", 3), 1, 4, Le(42)), "missing object 42"},
        {"a reference of the wrong kind", Patched(profile, std::string("\x09\x05\x00", 3), 1, 4, Le(3)), "wrong kind"},
        {"an id used twice", Patched(profile, std::string("\x06\x04\x00", 3), 1, 4, Le(3)), "used twice"},
        {"a library that is not there", Patched(profile, std::string("\x08\x08\x08\x08\x02", 5), 4, 4, Le(9)),
         "names library 9"},
        {"no end record", Bytes(profile.begin(), profile.end() - 1), "ends before"},
        {"the rider's file", ExpectedRider(), "unexpected class \"RacerSkinInformation\""},
        {"a bike's file", ExpectedBike(), "unexpected class \"ChosenBikeInformation\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(nrbf::ReadProfile(c.bytes, error)) << c.what;
        // The message must contain the expected fragment, so a file refused for a different reason
        // fails the test.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }

    // A bike's boolean is 0 or 1; a profile read as a bike is refused.
    std::string error;
    // Offset 4 is the flag itself; the bytes around it make the pattern specific enough to find
    // that one place.
    const std::string purchased("\x02\x00\x00\x00\x01\x03", 6);  // library 2, then the flag and skin 3
    EXPECT_FALSE(nrbf::ReadBike(Patched(ExpectedBike(), purchased, 4, 1, {0x02}), error));
    EXPECT_NE(error.find("not a boolean"), std::string::npos) << error;
    EXPECT_FALSE(nrbf::ReadBike(profile, error));
    EXPECT_FALSE(nrbf::ReadRider(profile, error));
}

// Tries every proper prefix, from no bytes up to all but the end record, so cuts fall inside
// numbers, texts and records as well as between them. Each must fail with a message.
TEST(NrbfReader, RefusesEveryCutOffFile) {
    for (const Bytes& whole : {ExpectedProfile(), ExpectedNewProfile(), ExpectedBike(), ExpectedRider()}) {
        for (std::size_t n = 0; n < whole.size(); ++n) {
            const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
            std::string error;
            EXPECT_FALSE(nrbf::ReadGraph(cut, "", error)) << n;
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(NrbfReader, RefusesAnEndlessStreamOfRecords) {
    Hand h = Start();
    // Valid empty arrays of ten bytes each, five more than kMaxRecords. The ids are all different
    // and start above 1 and 2, so a repeated id cannot be what stops the reader.
    for (int id = 10; id < 10 + nrbf::kMaxRecords + 5; ++id) h.u8(0x0F).i32(id).i32(0).u8(0x08);
    h.u8(0x0B);
    std::string error;
    EXPECT_FALSE(nrbf::ReadGraph(h.bytes, "", error));
    EXPECT_NE(error.find("too many records"), std::string::npos) << error;
}

}  // namespace
}  // namespace rl
