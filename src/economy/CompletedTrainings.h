#pragma once
// The wheelie trainings the player has completed (reached the points they ask for), kept in
// a small file of its own beside the saves ("CompletedTrainings.txt", one "bike<I>-wheelie<M>"
// key a line), written the way saves are. The save files keep their layout; the replays
// folder is no place for it, since its best run is the fastest one, completed or not, and a
// player may empty that folder.
#include <filesystem>
#include <set>
#include <string>

namespace rl {

class CompletedTrainings {
public:
    static constexpr const char* kFileName = "CompletedTrainings.txt";

    // The file in the data folder.
    static std::filesystem::path DefaultFile();
    explicit CompletedTrainings(std::filesystem::path file = DefaultFile());

    // "bike3-wheelie1": the catalogue bike and the index in its list of trainings.
    static std::string Key(int bike, int missionIndex);

    bool IsDone(int bike, int missionIndex) const;
    // Notes the training and writes the file when it was not noted yet; false (with the
    // reason) when the file could not be written.
    bool MarkDone(int bike, int missionIndex, std::string& error);

private:
    std::filesystem::path file_;
    std::set<std::string> keys_;
};

}  // namespace rl
