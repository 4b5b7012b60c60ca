// User ids stay bound to the install that first used them: across restarts and crashes of the
// server, however many new ids arrive, and whatever lies in the files it is given.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "server/Crypto.h"
#include "server/Database.h"
#include "server/IdentityFile.h"
#include "server/Identities.h"
#include "server/MemoryBindings.h"
#include "server/SqliteBindings.h"
#include "support/TempFolder.h"

namespace rl::server {
namespace {

using Claim = Identities::Claim;

// The expected digests cover empty, short and long input; 1000 bytes take sixteen blocks of 64
// bytes with the padding. Each is also read back from hex, so HexOf() and DigestFromHex() must
// undo one another.
TEST(Crypto, KnownDigestsAndConstantTimeComparison) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexOf(Sha256(c.in)), c.out) << c.in.size() << " bytes";
        Digest back{};
        ASSERT_TRUE(DigestFromHex(c.out, back));
        EXPECT_TRUE(SameDigest(back, Sha256(c.in)));
    }
    Digest other = Sha256("abc");
    // Flips a single bit in the last of the 32 bytes, so a comparison that stops early would miss
    // it.
    other[31] ^= 1;
    EXPECT_FALSE(SameDigest(other, Sha256("abc")));
    EXPECT_NE(RandomHex(16), RandomHex(16));
    EXPECT_EQ(RandomHex(16).size(), 32u);
}

std::unique_ptr<Database> OpenOrFail(const std::filesystem::path& path) {
    std::string error;
    auto db = Database::Open(path.string(), error);
    EXPECT_TRUE(db) << error;
    return db;
}

// Both stores behave alike: the one in memory (the game's own service) and the database.
class IdentityStores : public ::testing::TestWithParam<bool> {
protected:
    // The database stays with the fixture, because the SqliteBindings built on it is handed to the
    // test and has to find it alive for as long as the test uses it.
    std::unique_ptr<BindingStore> Store(std::size_t capacity) {
        if (!GetParam()) return std::make_unique<MemoryBindings>(capacity);
        db_ = OpenOrFail(folder_.path() / "server.db");
        return std::make_unique<SqliteBindings>(*db_, capacity);
    }
    // Members are destroyed in reverse order, so the database is closed before the folder that
    // holds its file goes.
    test::TempFolder folder_;
    std::unique_ptr<Database> db_;
};

TEST_P(IdentityStores, AFullStoreRefusesNewIdsAndNeverGivesAnOldOneAway) {
    auto store = Store(2);
    // Zeros switch the limit per address off: the claims below succeed although nothing could ever
    // be drawn from it. The capacity of two is the only bound left.
    Identities ids(*store, IdentityLimits{{0, 0}});
    ASSERT_EQ(ids.claim("victim", "token-of-the-victim", "10.0.0.1", 1), Claim::Bound);
    ids.release("victim");  // offline: the binding stays all the same
    ASSERT_EQ(ids.claim("second", "token-of-second-one", "10.0.0.2", 2), Claim::Bound);
    EXPECT_EQ(ids.claim("third", "token-of-third-one-", "10.0.0.3", 3), Claim::Full);
    EXPECT_EQ(ids.claim("victim", "token-of-the-impostor", "10.0.0.9", 4), Claim::Taken);
    EXPECT_EQ(ids.claim("victim", "token-of-the-victim", "10.0.0.1", 5), Claim::Bound) << "the owner still gets in";
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_TRUE(ids.isOnline("victim"));
    EXPECT_EQ(ids.online(), 2u) << "victim and second";
}

TEST_P(IdentityStores, NewIdsPerAddressAreBoundedAndRefill) {
    auto store = Store(1000);
    // The three at once are spent at second 0. At second 1 only 1/60 of a claim has come back, so
    // flood-3 is refused; at second 61 it is 61/60, which is enough for one. Known ids draw
    // nothing from it, or flood-0 would be refused at second 1 too.
    Identities ids(*store, IdentityLimits{{1.0 / 60.0, 3}});  // one a minute, three at once
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ids.claim("flood-" + std::to_string(i), "token-of-the-flood", "10.0.0.1", 0), Claim::Bound);
    EXPECT_EQ(ids.claim("flood-3", "token-of-the-flood", "10.0.0.1", 1), Claim::TooMany);
    EXPECT_EQ(ids.claim("flood-0", "token-of-the-flood", "10.0.0.1", 1), Claim::Bound) << "a known id is no new one";
    EXPECT_EQ(ids.claim("honest", "token-of-the-honest", "10.0.0.2", 1), Claim::Bound) << "another address";
    EXPECT_EQ(ids.claim("flood-3", "token-of-the-flood", "10.0.0.1", 61), Claim::Bound) << "a minute later";
}

INSTANTIATE_TEST_SUITE_P(MemoryAndDatabase, IdentityStores, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Database" : "Memory"; });

TEST(IdentityDatabase, BindingsOutliveARestartAndAnImportTakesOlderFiles) {
    test::TempFolder folder;
    const auto path = folder.path() / "server.db";
    {
        // The braces close the first database before the file is opened again further down, which
        // is what makes it a restart.
        auto db = OpenOrFail(path);
        SqliteBindings store(*db, 100);
        Identities ids(store);
        ASSERT_EQ(ids.claim("1.2.3.4", "token-of-install-a", "10.0.0.1", 0), Claim::Bound);
    }
    // An older server's file: its bindings come in, one already bound here keeps the database's.
    const auto file = folder.Write("ids.txt", "1.2.3.4\t" + HexOf(Sha256("someone-else-token")) + "\nold-user\t" +
                                                  HexOf(Sha256("token-of-the-old-one")) + "\n\n");
    BindingList old;
    std::string error;
    ASSERT_TRUE(ReadIdentityFile(file.string(), old, error)) << error;
    auto db = OpenOrFail(path);
    SqliteBindings store(*db, 100);
    EXPECT_EQ(store.import(old), std::optional<std::size_t>(1));
    Identities ids(store);
    EXPECT_EQ(ids.claim("1.2.3.4", "token-of-install-b", "10.0.0.9", 5), Claim::Taken);
    EXPECT_EQ(ids.claim("1.2.3.4", "token-of-install-a", "10.0.0.1", 5), Claim::Bound);
    EXPECT_EQ(ids.claim("old-user", "token-of-the-old-one", "10.0.0.3", 5), Claim::Bound);
    EXPECT_EQ(store.size(), 2u);
    std::ifstream text(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(text)), {});
    EXPECT_EQ(bytes.find("token-of-install-a"), std::string::npos) << "tokens are never written";
}

// What the server is given but cannot trust is refused, and left as it was.
TEST(IdentityDatabase, UnreadableOrForeignFilesAreRefusedAndLeftAlone) {
    test::TempFolder folder;
    const std::string garbage = std::string("\x13\x37 not a database at all ") + std::string(5000, '\xAB');
    const auto garbageDb = folder.Write("garbage.db", garbage);
    const auto folderDb = folder.path() / "a-folder.db";
    std::filesystem::create_directories(folderDb);
    {
        auto newer = OpenOrFail(folder.path() / "newer.db");
        ASSERT_TRUE(newer->exec("PRAGMA user_version=999"));
    }
    // To SQLite an empty file is simply an empty database, so what refuses this one is the missing
    // read permission and not its content.
    const auto unreadable = folder.Write("unreadable.db", "");
    ::chmod(unreadable.c_str(), 0);
    const struct {
        std::filesystem::path path;
        const char* says;
    } cases[] = {
        {garbageDb, "not a readable database"},
        {folderDb, "not a regular file"},
        {folder.path() / "newer.db", "schema version 999"},
        {unreadable, "unable to open"},
    };
    for (const auto& c : cases) {
        if (c.path == unreadable && ::geteuid() == 0) continue;  // root reads everything
        std::string error;
        EXPECT_FALSE(Database::Open(c.path.string(), error)) << c.path;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
    }
    std::ifstream in(garbageDb, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), garbage) << "never replaced";

    const auto fifo = folder.path() / "fifo";
    // Opening a FIFO for reading normally waits until someone opens it for writing, so the reader
    // has to look at the kind of file first, or this test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::filesystem::path path;
        const char* says;
    } files[] = {
        {folder.Write("bad-line.txt", "user\t" + HexOf(Sha256("x")) + "\nnot a binding\n"), "line 2"},
        {folder.Write("short-digest.txt", "user\tabcdef\n"), "line 1"},
        {folder.path(), "it is a folder"},
        {fifo, "FIFO"},
    };
    for (const auto& f : files) {
        BindingList into;
        std::string error;
        EXPECT_FALSE(ReadIdentityFile(f.path.string(), into, error)) << f.path;
        EXPECT_NE(error.find(f.says), std::string::npos) << f.path << ": " << error;
    }
    BindingList none;
    std::string error;
    // A missing file counts as an empty list, unlike one that exists and cannot be read.
    EXPECT_TRUE(ReadIdentityFile((folder.path() / "missing.txt").string(), none, error)) << "a first start";
    EXPECT_TRUE(none.empty());
}

// A child binds ids as fast as it can and reports each one once the database has it; killed at
// a random moment, it leaves a database that opens and holds every id it reported.
TEST(IdentityDatabase, AKillDuringWritesLeavesEveryAcknowledgedBinding) {
    test::TempFolder folder;
    const std::string path = (folder.path() / "server.db").string();
    std::size_t acknowledged = 0;
    for (int round = 0; round < 6; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        // No database is open in the parent at this point, since each round closes its own at the
        // end of the loop body; an SQLite connection must not be carried across a fork. The child
        // ends only through _exit or the kill, so it does not run the destructors of what it
        // shares with the parent, such as the folder's.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            std::string error;
            auto db = Database::Open(path, error);
            if (!db) ::_exit(3);
            SqliteBindings store(*db, 1u << 30);
            // Starts at the first id the database does not hold yet, because anything but Bound
            // ends the child with 4. That is why the parent takes the next start from store.size()
            // and not from the last number it read.
            for (std::size_t i = acknowledged;; ++i) {
                if (store.add("user-" + std::to_string(i), Sha256(std::to_string(i)), "10.0.0.1") !=
                    BindingStore::Added::Bound)
                    ::_exit(4);
                // A count, not an index: after user-0 it is 1, so the parent can expect all ids
                // below it.
                const std::uint32_t n = static_cast<std::uint32_t>(i + 1);
                if (::write(pipeFds[1], &n, sizeof n) != sizeof n) ::_exit(5);
            }
        }
        ::close(pipeFds[1]);
        // Keeps the last number read. The rounds take up to 50, 87 and so on to 235 numbers before
        // the kill.
        std::uint32_t n = 0;
        // Let it write a varying number of ids, then kill it in the middle of the next.
        for (int reads = 0; reads < 50 + round * 37 && ::read(pipeFds[0], &n, sizeof n) == sizeof n; ++reads) {
        }
        ::kill(child, SIGKILL);
        // Ids reported before the kill still count, so the pipe is emptied. The loop ends because
        // the parent has closed its own writing end and the child's goes with the child.
        while (::read(pipeFds[0], &n, sizeof n) == sizeof n) {
        }
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child has no good way to finish by itself: 3 means the database did not open, 4 that
        // an add failed, 5 that writing to the pipe did.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);
        acknowledged = std::max<std::size_t>(acknowledged, n);

        std::string error;
        auto db = Database::Open(path, error);
        ASSERT_TRUE(db) << "round " << round << ": " << error;
        SqliteBindings store(*db, 1u << 30);
        // More is allowed: the kill may fall between an add that the database has kept and the
        // report of it.
        ASSERT_GE(store.size(), acknowledged) << "round " << round;
        for (std::size_t i = 0; i < acknowledged; i += 7) {
            const auto held = store.find("user-" + std::to_string(i));
            ASSERT_TRUE(held && SameDigest(*held, Sha256(std::to_string(i)))) << "user-" << i << " in round " << round;
        }
        acknowledged = store.size();  // the next child carries on from what is there
    }
}

}  // namespace
}  // namespace rl::server
