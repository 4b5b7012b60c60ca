/*
 * Holds the finished trainings as a set of text keys and mirrors that set to a small file. The
 * constructor reads the file once; from then on IsDone answers from the set alone, while MarkDone
 * adds a key and rewrites the whole file from the set. A file that is unreadable or over the save
 * size limit leaves the set empty.
 */
#include "economy/CompletedTrainings.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "economy/SaveFiles.h"
#include "platform/core/DataFolder.h"

namespace rl {
namespace {

// A line is a key as Key() makes it; anything else (a hand edit, a torn line) is left out.
bool LooksLikeKey(const std::string& line) {
    if (line.size() > 64 || line.rfind("bike", 0) != 0) return false;
    for (char c : line)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return line.find("-wheelie") != std::string::npos;
}

}  // namespace

std::filesystem::path CompletedTrainings::DefaultFile() { return DataFolder() / kFileName; }

CompletedTrainings::CompletedTrainings(std::filesystem::path file) : file_(std::move(file)) {
    const SaveFileContent content = ReadSaveFile(file_);
    if (!content.readable || content.bytes.size() > kMaxSaveFileBytes) return;
    std::istringstream in(std::string(content.bytes.begin(), content.bytes.end()));
    for (std::string line; std::getline(in, line);) {
        // getline removes only the newline, so without this a file with Windows line endings would
        // keep a carriage return that LooksLikeKey refuses.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (LooksLikeKey(line)) keys_.insert(line);
    }
}

std::string CompletedTrainings::Key(int bike, int missionIndex) {
    return "bike" + std::to_string(bike) + "-wheelie" + std::to_string(missionIndex);
}

bool CompletedTrainings::IsDone(int bike, int missionIndex) const {
    return bike >= 0 && missionIndex >= 0 && keys_.count(Key(bike, missionIndex)) > 0;
}

bool CompletedTrainings::MarkDone(int bike, int missionIndex, std::string& error) {
    if (bike < 0 || missionIndex < 0) return true;
    // insert reports false for a key already in the set, so repeating a training causes no write.
    if (!keys_.insert(Key(bike, missionIndex)).second) return true;
    std::string text;
    for (const std::string& key : keys_) text += key + "\n";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    return ReplaceFile(file_, bytes, error);
}

}  // namespace rl
