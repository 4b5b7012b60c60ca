#pragma once
// The track list ("GAME SETTINGS/TRACK SO"). Each entry names a track template in the
// track-template folder ("Tracks/" under the templates); the match refers to tracks by index.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ScriptableObject.h"

namespace rl {

struct TrackItem {
    std::string TrackName;  // display name
    std::string TrackIcon;  // image path
    std::string fileName;   // template name inside the track-template folder

    // "Tracks/<fileName>", the template path to load.
    std::string templatePath() const;

    template <class V>
    void Fields(V& v) {
        v("TrackName", TrackName);
        v("TrackIcon", TrackIcon);
        v("fileName", fileName);
    }
};

class TrackSO : public ScriptableObject {
    RL_RESOURCE(TrackSO)

public:
    static constexpr const char* kPath = "GAME SETTINGS/TRACK SO";
    static constexpr const char* kTrackTemplateFolder = "Tracks";

    static std::shared_ptr<TrackSO> GetLocalFile();

    std::vector<TrackItem> TrackItems;

    int Length() const { return int(TrackItems.size()); }
    // The entry at index; the last one at or beyond the end (the first below 0); none only
    // for an empty list.
    const TrackItem* getTrackItem(int index) const;
    // Any track, uniformly; 0 for an empty list.
    int getRandomTrackIndex() const;

    template <class V>
    void Fields(V& v) {
        v("TrackItems", TrackItems);
    }
};

}  // namespace rl
