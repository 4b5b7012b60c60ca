// User ids stay bound to the install that first used them, also across a restart of the server.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "server/Identities.h"
#include "server/Sha256.h"

namespace rl::server {
namespace {

// Writes each byte as two lowercase digits. The buffer holds those two and the terminating zero,
// and the comma joins printing and appending into one loop body.
std::string Hex(const std::array<std::uint8_t, 32>& d) {
    std::string s;
    char buf[3];
    for (auto b : d) std::snprintf(buf, sizeof buf, "%02x", b), s += buf;
    return s;
}

// The lengths are 0, 3, 56 and 1000 bytes. SHA-256 works in blocks of 64, and at 56 bytes the
// padding and length no longer fit, so a second block is needed.
TEST(Sha256, KnownDigests) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const auto& c : cases) EXPECT_EQ(Hex(Sha256(c.in)), c.out) << c.in.size() << " bytes";
}

TEST(Identities, BindingsOutliveASaveAndLoad) {
    Identities first;
    ASSERT_TRUE(first.claim("1.2.3.4", "token-of-install-a", 0));
    EXPECT_TRUE(first.claim("1.2.3.4", "token-of-install-a", 1)) << "the same install again";
    EXPECT_FALSE(first.claim("1.2.3.4", "token-of-install-b", 1));
    const std::string saved = first.Save();
    EXPECT_EQ(saved.find("token-of-install-a"), std::string::npos) << "tokens are never written";

    Identities restarted;
    // Three broken lines follow the saved one. Load skips them and counts only the binding it
    // restored.
    EXPECT_EQ(restarted.Load(saved + "garbage line\n\tno user\n9.9.9.9\tnot-hex\n"), 1u);
    // The saved text does not hold the token, yet it must still tell the right one from a wrong
    // one.
    EXPECT_FALSE(restarted.claim("1.2.3.4", "token-of-install-b", 5));
    EXPECT_TRUE(restarted.claim("1.2.3.4", "token-of-install-a", 5));
}

TEST(Identities, AFullTableGivesUpTheLongestUnseenOfflineBinding) {
    Identities table(2);
    ASSERT_TRUE(table.claim("old", "token-old-0000000", 1));
    // Released, so this binding is offline and may be evicted; the other two are never released.
    table.release("old", 1);
    ASSERT_TRUE(table.claim("online", "token-online-0000", 2));
    ASSERT_TRUE(table.claim("new", "token-new-0000000", 3));
    EXPECT_EQ(table.size(), 2u);
    EXPECT_FALSE(table.claim("online", "someone-else-0000", 4)) << "an online binding is never given up";
    // A different token is accepted, so the old binding is really gone. Both places are held by
    // online ids at this point, and the claim still succeeds.
    EXPECT_TRUE(table.claim("old", "someone-else-0000", 4)) << "the evicted id is free again";
}

}  // namespace
}  // namespace rl::server
