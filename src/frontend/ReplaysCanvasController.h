#pragma once
// The play menu's REPLAYS screen: the readable recordings of the data folder's replays
// folder, newest race first, each race once (a best run is also kept as a run of its own) and
// marked BEST when it is a mission's or an online distance's best; a damaged file is left out
// and told once in the log. Tapping one opens it in the replay viewer on the race screen;
// its CLOSE comes back to this list.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "race/replay/RaceRecording.h"
#include "race/replay/RecordingLibrary.h"

namespace rl {

class GameObject;

class ReplaysCanvasController : public Component {
    RL_COMPONENT(ReplaysCanvasController)
public:
    GameObject* ListContent = nullptr;
    std::string ItemTemplate;  // template of one list entry
    GameObject* EmptyText = nullptr;

    struct Entry {
        std::shared_ptr<const RaceRecording> recording;
        bool isBest = false;
    };
    // The folder's readable recordings, newest race first, each race once.
    static std::vector<Entry> ReadFolder(RecordingLibrary& library);

    // Reads the folder again and rebuilds the list.
    void RefreshUI();
    // Shows this recording in the replay viewer.
    void OnReplayButton(std::shared_ptr<const RaceRecording> recording);
    size_t entryCount() const { return entries_.size(); }

    template <class V>
    void Fields(V& v) {
        v("ListContent", ListContent);
        v("ItemTemplate", ItemTemplate);
        v("EmptyText", EmptyText);
    }

private:
    void FitListToContent();
    // Kept between openings, so a damaged file is told of once.
    std::optional<RecordingLibrary> library_;
    std::vector<Entry> entries_;
};

}  // namespace rl
