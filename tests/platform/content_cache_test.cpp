// The content cache: what it hands back is the tree the JSON text parses to, a changed file is
// parsed again, and a damaged cache file costs a parse, never a wrong game or a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/TextFile.h"
#include "platform/json/BinaryJson.h"
#include "platform/json/ContentCache.h"
#include "platform/json/FieldIO.h"
#include "support/TempFolder.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// The text form shows every difference that matters: key order, and 1 against 1.0.
std::string Text(const std::optional<Json>& j) { return j ? j->dump() : "<none>"; }

// EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so do not
// compile in a function that returns a string. A failed read therefore marks the test as failed
// but lets it go on with whatever `text` holds.
std::string ReadAll(const fs::path& file) {
    std::string text, error;
    EXPECT_TRUE(ReadTextFile(file, kMaxContentFileBytes, text, error)) << file << ": " << error;
    return text;
}

// Two passes over the real content: the first instance parses every file and saves, the second
// starts from the saved file alone. Its results are compared with a direct ParseJson, so the
// expected value never passes through the cache.
TEST(ContentCache, EveryContentFileComesBackFromTheCacheAsItsJsonParses) {
    test::TempFolder folder;
    const fs::path cacheFile = folder.path() / "content.bin";
    std::vector<std::pair<std::string, std::string>> files;  // path, text
    for (const auto& entry : fs::recursive_directory_iterator(ContentFolder()))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.emplace_back(entry.path().string(), ReadAll(entry.path()));
    // Without this bound an empty or misplaced content folder would pass: the loops would do
    // nothing and the counts would match at 0.
    ASSERT_GT(files.size(), 50u);
    {
        ContentCache first(cacheFile);
        for (const auto& [path, text] : files) ASSERT_TRUE(first.Parse(path, text)) << path;
        EXPECT_EQ(first.misses(), int(files.size()));
        ASSERT_TRUE(first.SaveChanges());
    }
    ContentCache second(cacheFile);
    for (const auto& [path, text] : files) EXPECT_EQ(Text(second.Parse(path, text)), Text(ParseJson(text, path))) << path;
    // Equal text alone would not prove caching, since a cache that parsed everything again would
    // give it too. The counters show that each answer came from the saved entries.
    EXPECT_EQ(second.hits(), int(files.size()));
    EXPECT_EQ(second.misses(), 0);
}

TEST(ContentCache, KeepsKindsOfNumberKeyOrderAndEveryValue) {
    // The numbers sit at the edges of their kinds: 18446744073709551615 is 2^64 - 1 and fits only
    // an unsigned 64-bit integer, while -9223372036854775808 is the lowest signed one. `z` comes
    // before `a` so that sorted keys would show.
    const std::string text =
        R"({"z":1,"a":1.0,"neg":-3,"big":18446744073709551615,"low":-9223372036854775808,"tiny":1e-300,)"
        R"("s":"caf\u00e9 \"q\"","e":"","list":[true,false,null,[],{}],"nested":{"b":[0.1,2],"a":{"x":"y"}}})";
    const std::optional<Json> parsed = ParseJson(text, "fixture");
    ASSERT_TRUE(parsed);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(binary_json::Encode(*parsed, bytes));
    // The view does not own its data, so `bytes` has to outlive the call.
    const std::optional<Json> back = binary_json::Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->dump(), parsed->dump());
    EXPECT_TRUE((*back)["z"].is_number_unsigned());
    EXPECT_TRUE((*back)["a"].is_number_float());
    // is_number_integer is also true for unsigned values, so the second half is needed to pin the
    // signed kind.
    EXPECT_TRUE((*back)["neg"].is_number_integer() && !(*back)["neg"].is_number_unsigned());
    EXPECT_EQ(back->begin().key(), "z");
}

TEST(ContentCache, AChangedFileIsParsedAgain) {
    test::TempFolder folder;
    const fs::path cacheFile = folder.path() / "content.bin";
    const std::string path = (folder.path() / "asset.json").string();
    {
        ContentCache cache(cacheFile);
        ASSERT_TRUE(cache.Parse(path, R"({"rate":1})"));
        ASSERT_TRUE(cache.SaveChanges());
    }
    // Same length, other value; then another length.
    for (const std::string changed : {R"({"rate":2})", R"({"rate":2.5,"more":[1]})"}) {
        // Each round opens the file the round before left behind, so the second text meets an
        // entry for `{"rate":2}`. In the first round old and new text are both 10 characters long,
        // so a comparison of lengths alone would wrongly hit.
        ContentCache cache(cacheFile);
        EXPECT_EQ(Text(cache.Parse(path, changed)), Text(ParseJson(changed, path)));
        EXPECT_EQ(cache.hits(), 0) << changed;
        ASSERT_TRUE(cache.SaveChanges());
        // A new instance sees only what SaveChanges wrote, so a hit here means the entry on disk
        // now matches the changed text.
        ContentCache after(cacheFile);
        EXPECT_EQ(Text(after.Parse(path, changed)), Text(ParseJson(changed, path)));
        EXPECT_EQ(after.hits(), 1) << changed;
    }
}

// Appends the object's raw bytes in the machine's own byte order. The width comes from the deduced
// type, so callers cast to fixed-width integers: a bare size() would write a size_t and shift
// every later field where that is 8 bytes.
template <class T>
void Put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A cache file of one entry holding `tree` for `text`, its hashes right.
std::string OneEntry(const std::string& path, const std::string& text, const std::string& tree) {
    // Four bytes of mark put the version at offset 4 and the entry count at offset 8, the same
    // offsets the damage test below patches.
    std::string out = "RLCC";
    Put(out, std::uint32_t(1));  // version
    Put(out, std::uint32_t(1));  // entries
    Put(out, std::uint32_t(path.size()));
    out += path;
    Put(out, std::uint64_t(text.size()));
    Put(out, ContentHash(text));
    // Taken over the given bytes even when they are no valid tree, so a hash mismatch cannot be
    // what rejects the entry and the decoding itself is put to the test.
    Put(out, ContentHash(tree));
    Put(out, std::uint32_t(tree.size()));
    return out + tree;
}

TEST(ContentCache, ADamagedCacheFileFallsBackToTheJsonAndIsWrittenAnew) {
    test::TempFolder folder;
    const fs::path cacheFile = folder.path() / "content.bin";
    const std::string path = (folder.path() / "asset.json").string();
    const std::string text = R"({"name":"Sport 600","gears":[2.8,1.9,1.5],"power":{"peak":9500,"curve":[0,1,0.5]}})";
    {
        ContentCache cache(cacheFile);
        ASSERT_TRUE(cache.Parse(path, text));
        ASSERT_TRUE(cache.SaveChanges());
    }
    const std::string good = ReadAll(cacheFile);
    struct Damage {
        const char* what;
        std::string bytes;
    };
    std::string flipped = good;
    // The tree is the last field of the only entry, so counting back from the end lands in it. XOR
    // with a nonzero value always changes the byte.
    flipped[good.size() - 10] ^= 0x5a;  // inside the tree
    std::string longer = good;
    // Four equal bytes read as 2139062143 in either byte order.
    longer.replace(8, 4, "\x7f\x7f\x7f\x7f");  // more entries than the file holds
    std::string version = good;
    version[4] ^= 1;
    // Each case starts from its own bytes, not from the file the last case repaired. The two zero
    // bytes need their explicit length, as a plain literal would end at the first zero and give an
    // empty tree.
    for (const Damage& d : {Damage{"empty", ""}, Damage{"cut to 3 bytes", good.substr(0, 3)},
                            Damage{"cut in half", good.substr(0, good.size() / 2)},
                            Damage{"cut by one byte", good.substr(0, good.size() - 1)},
                            Damage{"a byte of the tree flipped", flipped}, Damage{"a count too large", longer},
                            Damage{"another version", version}, Damage{"not a cache", std::string(300, '\xff')},
                            // Whole and hashed as written, but not a tree: a list longer than the
                            // bytes, an unknown kind, a value with bytes after it.
                            Damage{"a list past the end", OneEntry(path, text, std::string("\x07\xff\xff\xff\x7f", 5))},
                            Damage{"an unknown kind", OneEntry(path, text, "\x63")},
                            Damage{"bytes after the tree", OneEntry(path, text, std::string("\x00\x00", 2))}}) {
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the cache opens it. Binary mode keeps newline bytes from being translated.
        std::ofstream(cacheFile, std::ios::binary | std::ios::trunc) << d.bytes;
        // Created before the cache so that messages logged while it is constructed count too.
        LogCapture log;
        ContentCache cache(cacheFile);
        EXPECT_EQ(Text(cache.Parse(path, text)), Text(ParseJson(text, path))) << d.what;
        EXPECT_EQ(cache.hits(), 0) << d.what;
        EXPECT_EQ(log.errorCount(), 0) << d.what;
        ASSERT_TRUE(cache.SaveChanges()) << d.what;
        ContentCache repaired(cacheFile);
        EXPECT_EQ(Text(repaired.Parse(path, text)), Text(ParseJson(text, path))) << d.what;
        EXPECT_EQ(repaired.hits(), 1) << d.what;
    }
}

TEST(ContentCache, TextThatIsNotJsonIsReportedAndNeverKept) {
    test::TempFolder folder;
    const fs::path cacheFile = folder.path() / "content.bin";
    const std::string path = (folder.path() / "broken.json").string();
    // The second run opens the cache after the first has had its chance to save. Had the failed
    // text been stored as a result, this run could answer without reporting `broken.json` again.
    for (int run = 0; run < 2; ++run) {
        LogCapture log;
        ContentCache cache(cacheFile);
        EXPECT_FALSE(cache.Parse(path, R"({"rate":)"));
        EXPECT_TRUE(log.contains("broken.json")) << run;
        cache.SaveChanges();
    }
}

}  // namespace
}  // namespace rl
