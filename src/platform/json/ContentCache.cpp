/*
 * Keeps parsed content trees in memory and in one cache file, and hands them back while the source
 * text is unchanged. Parse opens the file on first use, looks the path up, and otherwise parses
 * the text and records its encoded tree; SaveChanges then writes all entries out. Entries hold
 * views, not copies, so bytes_ and the strings in owned_ must outlive them unmoved. One mutex
 * covers Parse and SaveChanges, and the private methods rely on Parse holding it.
 */
#include "platform/json/ContentCache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/TextFile.h"
#include "platform/json/BinaryJson.h"
#include "platform/json/FieldIO.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// "RLCC", then the layout's version: a cache of another version is ignored and rewritten.
constexpr char kMagic[4] = {'R', 'L', 'C', 'C'};
constexpr std::uint32_t kVersion = 1;
// Far above all the content there is; a larger file is not ours.
constexpr std::size_t kMaxCacheBytes = std::size_t(64) << 20;

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;

// n must lie between 1 and 63, since a shift by 64 is undefined.
constexpr std::uint64_t Rotl(std::uint64_t x, int n) { return (x << n) | (x >> (64 - n)); }
std::uint64_t Load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
constexpr std::uint64_t Mix(std::uint64_t acc, std::uint64_t in) { return Rotl(acc + in * kPrime2, 31) * kPrime1; }

template <class T>
void Put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void PutBytes(std::string& out, std::string_view bytes) {
    Put(out, std::uint32_t(bytes.size()));
    out.append(bytes);
}

std::string Hex(std::uint64_t v) {
    // Sixteen hex digits and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// A variable set to an empty string counts as unset, so CacheFolder moves on to its next choice.
fs::path Environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? fs::path(value) : fs::path();
}

// Stays null until Shared is first called, so SaveShared does not create a cache just to save it.
ContentCache* shared = nullptr;

}  // namespace

// Takes 32-byte blocks through four lanes, then 8-byte words, then single bytes: 45 bytes are one
// block, one word and five bytes. The results are stored in cache files and in their names, so
// changing any step makes existing entries miss.
std::uint64_t ContentHash(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    std::uint64_t lane[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    for (; n >= 32; p += 32, n -= 32)
        for (int i = 0; i < 4; ++i) lane[i] = Mix(lane[i], Load64(p + 8 * i));
    std::uint64_t h = Rotl(lane[0], 1) + Rotl(lane[1], 7) + Rotl(lane[2], 12) + Rotl(lane[3], 18) + bytes.size();
    for (; n >= 8; p += 8, n -= 8) h = Rotl(h ^ Mix(0, Load64(p)), 27) * kPrime1 + kPrime3;
    for (; n > 0; ++p, --n) h = Rotl(h ^ (std::uint64_t(std::uint8_t(*p)) * kPrime3), 11) * kPrime1;
    // These last shifts and multiplications spread the late input over the whole result.
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    return h ^ (h >> 32);
}

fs::path CacheFolder() {
#ifdef __EMSCRIPTEN__
    return {};  // the page's files vanish with it; its content comes parsed from the JSON
#else
    if (fs::path own = Environment("REVLINE_CACHE_DIR"); !own.empty()) return own;
    if (fs::path xdg = Environment("XDG_CACHE_HOME"); xdg.is_absolute()) return xdg / "revline";
    if (fs::path home = Environment("HOME"); !home.empty()) return home / ".cache" / "revline";
    return {};
#endif
}

ContentCache::ContentCache(fs::path file) : file_(std::move(file)) {}

ContentCache& ContentCache::Shared() {
    static ContentCache cache = [] {
        const fs::path folder = CacheFolder();
        // The content folder's hash is part of the name, which gives different folders their own
        // files. With no cache folder the path stays empty and nothing is kept.
        return ContentCache(folder.empty() ? fs::path()
                                           : folder / ("content-" + Hex(ContentHash(ContentFolder().string())) + ".bin"));
    }();
    shared = &cache;
    return cache;
}

void ContentCache::SaveShared() {
    if (shared) shared->SaveChanges();
}

void ContentCache::Open() {
    // Set before reading, so a missing file is tried once and not again at each Parse.
    opened_ = true;
    if (file_.empty()) return;
    std::string error;
    if (!ReadTextFile(file_, kMaxCacheBytes, bytes_, error)) return;  // none yet: the first run makes it
    if (!ReadIndex()) {
        Log::Info(file_.string() + ": the content cache is damaged; the content is parsed again");
        // ReadIndex may have added entries before it failed, and their trees point into bytes_, so
        // they go before the buffer does. A file of another version also ends up here.
        entries_.clear();
        bytes_.clear();
        changed_ = true;  // written anew at the end of the run
    }
}

// Fills entries_ with views into bytes_, which must not change afterwards. Tree hashes are only
// read here; Lookup checks a tree when it is asked for, so one damaged tree does not cost the
// others.
bool ContentCache::ReadIndex() {
    // A header, then entries: path, text size and hash, tree hash and tree.
    binary_json::ByteReader in(bytes_);
    char magic[4];
    std::uint32_t version = 0, count = 0;
    if (!in.Get(magic) || std::memcmp(magic, kMagic, 4) != 0 || !in.Get(version) || version != kVersion ||
        !in.Get(count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view path;
        Entry entry;
        if (!in.Bytes(path) || !in.Get(entry.textSize) || !in.Get(entry.textHash) || !in.Get(entry.treeHash) ||
            !in.Bytes(entry.tree))
            return false;
        entries_.insert_or_assign(std::string(path), entry);
    }
    return in.done();
}

std::optional<ContentCache::Json> ContentCache::Lookup(const std::string& path, std::string_view text,
                                                       std::uint64_t hash) {
    auto it = entries_.find(path);
    if (it == entries_.end()) return std::nullopt;
    const Entry& entry = it->second;
    // The sizes are compared as well as the hashes, so texts of different length cannot match
    // through a hash collision.
    if (entry.textSize != text.size() || entry.textHash != hash) return std::nullopt;  // the file changed
    // A tree whose bytes were damaged on disk is parsed again, never half-used.
    if (ContentHash(entry.tree) != entry.treeHash) return std::nullopt;
    return binary_json::Decode(entry.tree);
}

std::optional<ContentCache::Json> ContentCache::Parse(const std::string& path, std::string_view text) {
    // Held through the parse as well, so calls from several threads run one after another.
    std::lock_guard lock(mutex_);
    if (!opened_) Open();
    const std::uint64_t hash = ContentHash(text);
    if (std::optional<Json> cached = Lookup(path, text, hash)) {
        ++hits_;
        return cached;
    }
    ++misses_;
    std::optional<Json> parsed = ParseJson(text, path);
    // Failed parses are not recorded, so the same bad text logs its error again on the next call.
    if (!parsed || file_.empty()) return parsed;
    std::vector<std::uint8_t> tree;
    if (!binary_json::Encode(*parsed, tree)) return parsed;
    // The entry's view needs bytes that stay put: the tree is copied into owned_ first, and both
    // the hash and the view are taken from that copy.
    std::string& kept = owned_.emplace_back(tree.begin(), tree.end());
    entries_.insert_or_assign(path, Entry{text.size(), hash, ContentHash(kept), kept});
    changed_ = true;
    return parsed;
}

bool ContentCache::SaveChanges() {
    std::lock_guard lock(mutex_);
    if (!changed_ || file_.empty()) return true;
    // The order of fields here must match ReadIndex; a change of layout needs a new kVersion.
    std::string out(kMagic, sizeof kMagic);
    Put(out, kVersion);
    Put(out, std::uint32_t(entries_.size()));
    // Entries loaded from the old file are written too, used in this run or not, since the new
    // file replaces it whole.
    for (const auto& [path, entry] : entries_) {
        PutBytes(out, path);
        Put(out, entry.textSize);
        Put(out, entry.textHash);
        Put(out, entry.treeHash);
        PutBytes(out, entry.tree);
    }
    // The same limit is given to ReadTextFile in Open, so a larger file is not worth writing.
    if (out.size() > kMaxCacheBytes) return false;
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    // Written beside the cache under a name of this process, then put in its place at once.
    const fs::path temporary = file_.string() + "." + std::to_string(::getpid()) + ".tmp";
    {
        // The enclosing block closes the stream before the rename.
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream.write(out.data(), std::streamsize(out.size()));
        // Buffered write errors, such as a full disk, can show up only at the flush, so it is
        // checked before the old cache is replaced.
        if (!stream.flush()) {
            stream.close();
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, file_, ec);
    if (ec) {
        // changed_ stays true on this path, so a later call tries again.
        fs::remove(temporary, ec);
        return false;
    }
    changed_ = false;
    return true;
}

}  // namespace rl
