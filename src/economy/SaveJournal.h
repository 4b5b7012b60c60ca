#pragma once
// A change that spans several save files (a purchase: the bike and the profile) lands whole or
// not at all. Every file of the change is first written into one journal, made durable the way
// every save is (temporary file, flush, rename); then each save file is replaced; then the
// journal goes. A start that finds a journal finishes it before anything is read, so a kill at
// any moment leaves either the old files or the new ones. The save files keep their format:
// the journal is a file of its own beside them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

// Appended, like the save names, to the data folder.
inline constexpr std::string_view kSaveJournalName = "/SaveChanges.journal";

// One file of a change: its save name ("/data_3", kPlayerSaveName, ...) and its whole content.
struct JournalEntry {
    std::string name;
    std::vector<std::uint8_t> bytes;

    bool operator==(const JournalEntry&) const = default;
};

std::vector<std::uint8_t> EncodeSaveJournal(std::span<const JournalEntry> entries);

// None (with the reason) unless the bytes are a whole journal whose every entry names one of
// the game's save files; a journal is never taken in part.
std::optional<std::vector<JournalEntry>> DecodeSaveJournal(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace rl
