/*
 * Packs a change of several save files into one block of bytes and unpacks it again. The layout is
 * the magic, a count, then a name and a content for each entry, both preceded by their length, and
 * last a checksum over all that comes before it. Decoding checks the checksum first, then walks
 * the entries with a bounds-checked reader, and gives up on the whole journal at the first thing
 * that does not fit.
 */
#include "economy/SaveJournal.h"

#include <algorithm>

#include "economy/SaveFiles.h"

namespace rl {
namespace {

constexpr std::string_view kMagic = "RLJ1";
constexpr std::uint32_t kMaxEntries = 64;

// FNV-1a: enough to tell a whole journal from a damaged one (a torn one never shows, since it
// is renamed into place only once flushed).
std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// Lowest byte first, whatever the machine's own order: 300 in 4 bytes becomes 44, 1, 0, 0.
// Reader::Number reverses this.
void PutNumber(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

// A cursor over bytes it does not own. A read that asks for more than is left fails without
// moving, so the position never passes the end and left() cannot wrap around.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Number(std::uint64_t& value, int bytes) {
        if (left() < std::size_t(bytes)) return false;
        value = 0;
        for (int i = 0; i < bytes; ++i) value |= std::uint64_t(bytes_[at_ + std::size_t(i)]) << (8 * i);
        at_ += std::size_t(bytes);
        return true;
    }
    bool Bytes(std::size_t count, std::span<const std::uint8_t>& out) {
        if (left() < count) return false;
        out = bytes_.subspan(at_, count);
        at_ += count;
        return true;
    }
    std::size_t at() const { return at_; }
    std::size_t left() const { return bytes_.size() - at_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

}  // namespace

std::vector<std::uint8_t> EncodeSaveJournal(std::span<const JournalEntry> entries) {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    PutNumber(out, entries.size(), 4);
    for (const JournalEntry& e : entries) {
        PutNumber(out, e.name.size(), 4);
        out.insert(out.end(), e.name.begin(), e.name.end());
        PutNumber(out, e.bytes.size(), 4);
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    }
    // The checksum is computed before its own 8 bytes are appended. One entry "/data_3" with 10
    // bytes of content gives 4 + 4 + (4 + 7) + (4 + 10) + 8 = 41 bytes.
    PutNumber(out, Checksum(out), 8);
    return out;
}

std::optional<std::vector<JournalEntry>> DecodeSaveJournal(std::span<const std::uint8_t> bytes, std::string& error) {
    // The shortest length let through is 16 bytes: magic, count and checksum. The fixed-size reads
    // of the checksum and the count below rely on it and do not test their results.
    if (bytes.size() < kMagic.size() + 4 + 8 ||
        !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        error = "not a journal of saves";
        return std::nullopt;
    }
    const auto body = bytes.first(bytes.size() - 8);
    Reader tail(bytes.last(8));
    std::uint64_t stored = 0;
    tail.Number(stored, 8);
    if (stored != Checksum(body)) {
        error = "its checksum does not match";
        return std::nullopt;
    }
    Reader in(body.subspan(kMagic.size()));
    std::uint64_t count = 0;
    in.Number(count, 4);
    // An empty journal is refused as well, since it would describe no change.
    if (count == 0 || count > kMaxEntries) {
        error = "it holds " + std::to_string(count) + " files";
        return std::nullopt;
    }
    std::vector<JournalEntry> entries;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t nameSize = 0, size = 0;
        std::span<const std::uint8_t> name, content;
        // Each length is checked against its limit before that many bytes are taken; the order of
        // the tests is the order of the fields.
        if (!in.Number(nameSize, 4) || nameSize > 64 || !in.Bytes(std::size_t(nameSize), name) || !in.Number(size, 4) ||
            size > kMaxSaveFileBytes || !in.Bytes(std::size_t(size), content)) {
            error = "entry " + std::to_string(i + 1) + " is cut short";
            return std::nullopt;
        }
        // The reader only hands out views into the input, so the entry copies them to outlive it.
        JournalEntry entry{std::string(name.begin(), name.end()), std::vector<std::uint8_t>(content.begin(), content.end())};
        // Only the game's own save files, so a journal can never name a path elsewhere.
        if (entry.name.empty() || entry.name[0] != '/' || !IsSaveFileName(std::string_view(entry.name).substr(1))) {
            error = "entry " + std::to_string(i + 1) + " names no save file";
            return std::nullopt;
        }
        entries.push_back(std::move(entry));
    }
    if (in.left() != 0) {
        error = "it has bytes after its last entry";
        return std::nullopt;
    }
    return entries;
}

}  // namespace rl
