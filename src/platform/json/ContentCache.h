#pragma once
// Content files kept parsed between runs. Every tool and the game read the same few hundred
// kilobytes of settings, templates and scenes at start; parsing that text is most of a short
// run's own work. The cache holds each file's tree in binary form (BinaryJson.h) keyed by the
// file's path and a hash of its text, so a file that changed in any way is parsed again, and a
// cache that is missing, damaged or cut short only costs the parse it would have saved.
//
// One cache file per content folder, in CacheFolder(); written whole to a temporary name and
// renamed, so a reader never sees half of one. Loads go through LoadJsonFile (FieldIO.h).
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace rl {

class ContentCache {
public:
    using Json = nlohmann::ordered_json;

    // Backed by `file` (read on first use); an empty path keeps nothing between runs.
    explicit ContentCache(std::filesystem::path file);

    // The tree of the content file `path` whose text is `text`: from the cache when it holds this
    // very text, else parsed (and kept for SaveChanges). None, with the parse error logged, when
    // the text is not JSON.
    std::optional<Json> Parse(const std::string& path, std::string_view text);

    // Writes the cache file when this run parsed anything it did not hold. False when it could
    // not be written (the next run parses again; nothing else is lost).
    bool SaveChanges();

    int hits() const { return hits_; }
    int misses() const { return misses_; }
    const std::filesystem::path& file() const { return file_; }

    // The process's cache, for the content folder in use when it is first asked for.
    static ContentCache& Shared();
    // Saves the process's cache if anything used it (at the end of a run).
    static void SaveShared();

private:
    struct Entry {
        std::uint64_t textSize = 0;
        std::uint64_t textHash = 0;
        std::uint64_t treeHash = 0;
        std::string_view tree;  // into bytes_ or into an owned_ string
    };

    void Open();
    bool ReadIndex();
    std::optional<Json> Lookup(const std::string& path, std::string_view text, std::uint64_t hash);

    std::filesystem::path file_;
    std::mutex mutex_;
    bool opened_ = false;
    bool changed_ = false;
    std::string bytes_;                   // the cache file as read
    std::deque<std::string> owned_;       // trees parsed in this run (a deque: they never move)
    std::map<std::string, Entry, std::less<>> entries_;
    int hits_ = 0;
    int misses_ = 0;
};

// Where caches live: $REVLINE_CACHE_DIR, else $XDG_CACHE_HOME/revline (only if absolute), else
// $HOME/.cache/revline; empty (nothing cached) when none is set, and always in the browser.
std::filesystem::path CacheFolder();

// A fast 64-bit hash of bytes (not for anything an attacker chooses).
std::uint64_t ContentHash(std::string_view bytes);

}  // namespace rl
