/*
 * Lists the recordings of the replays folder as rows and opens the one that is tapped. RefreshUI
 * reads the folder through ReadFolder, replaces the old rows with one template row per entry and
 * leaves the sizing to FitListToContent, which needs the finished layout. Each row's button shares
 * ownership of its recording, so a tap still reaches OnReplayButton with valid data after entries_
 * has been replaced.
 */
#include "frontend/ReplaysCanvasController.h"

#include <algorithm>
#include <cstring>

#include "economy/XeLibrarySO.h"
#include "frontend/PlayMainStateController.h"
#include "frontend/ReplayItemUI.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "race/replay/ReplayOnRaceScreen.h"

namespace rl {
namespace {

// A best run is kept twice (as a run and as the best of its slot): one race, one row.
bool SameRace(const RaceRecording& a, const RaceRecording& b) {
    // Steps and frames are compared by count alone. The time is compared bit for bit, so even a
    // NaN time matches its own copy, which == would deny.
    return a.header.dateUnixSeconds == b.header.dateUnixSeconds && a.header.kind == b.header.kind &&
           a.header.bike == b.header.bike && a.header.missionIndex == b.header.missionIndex &&
           std::memcmp(&a.result.time, &b.result.time, sizeof(float)) == 0 && a.steps.size() == b.steps.size() &&
           a.frames.size() == b.frames.size();
}

// A negative number, one past the catalogue's end or an empty slot gives an empty name.
std::string BikeName(int32_t bike) {
    auto catalogue = XeLibrarySO::GetLocalFile();
    if (!catalogue || bike < 0 || size_t(bike) >= catalogue->xeInforationSOs.size()) return {};
    const auto& info = catalogue->xeInforationSOs[size_t(bike)];
    return info ? info->xeName : std::string();
}

}  // namespace

std::vector<ReplaysCanvasController::Entry> ReplaysCanvasController::ReadFolder(RecordingLibrary& library) {
    std::vector<Entry> entries;
    for (const std::filesystem::path& file : library.Files()) {
        auto recording = library.Open(file);
        if (!recording) continue;
        // With position 0, rfind can match only at the very start: "best-a" counts, "my-best-a"
        // does not.
        const bool isBest = file.filename().string().rfind("best-", 0) == 0;
        auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return SameRace(*e.recording, *recording); });
        if (same != entries.end()) {
            // The copy read first stays, and the mark is merged, so BEST survives whichever of the
            // two files came first.
            same->isBest = same->isBest || isBest;
            continue;
        }
        entries.push_back({std::make_shared<const RaceRecording>(std::move(*recording)), isBest});
    }
    // Stable, so races with the same date keep the order in which the library gave their files.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.recording->header.dateUnixSeconds > b.recording->header.dateUnixSeconds;
    });
    return entries;
}

void ReplaysCanvasController::RefreshUI() {
    if (!ListContent) return;
    Transform& content = ListContent->transform();
    // Walks a copy of the child list, so destroying rows cannot disturb the loop.
    for (Transform* child : std::vector<Transform*>(content.children())) scene().Destroy(child->gameObject());
    if (!library_) library_.emplace();
    entries_ = ReadFolder(*library_);
    if (EmptyText) EmptyText->SetActive(entries_.empty());
    for (const Entry& entry : entries_) {
        GameObject* row = Templates::Instantiate(scene(), ItemTemplate, &content);
        ReplayItemUI* item = row ? row->GetComponent<ReplayItemUI>() : nullptr;
        if (!item) {
            Log::Error("ReplaysCanvasController: the entry template \"" + ItemTemplate + "\" has no ReplayItemUI");
            return;
        }
        item->SetUI(*entry.recording, BikeName(entry.recording->header.bike), entry.isBest);
        item->SetButtonEvent([this, recording = entry.recording] { OnReplayButton(recording); });
    }
    // Sizes are known once the entries have been laid out: the next frame.
    Invoke(0.f, [this] { FitListToContent(); });
}

void ReplaysCanvasController::FitListToContent() {
    if (!ListContent) return;
    RectTransform* rect = ListContent->GetComponent<RectTransform>();
    if (!rect) return;
    // The height is worked out for the content's present width.
    rect->sizeDelta.y = PreferredSize(*ListContent, 1, rect->size().x);
    rect->anchoredPosition = {0.f, 0.f};  // back to the top of the list
}

void ReplaysCanvasController::OnReplayButton(std::shared_ptr<const RaceRecording> recording) {
    // The viewer's CLOSE goes back to the menu: to this list, not the mode selection.
    PlayMainStateController* menu = PlayMainStateController::Instance;
    // Asked for before the race screen is tried. If that fails, the request is set back to
    // selectMode, so the next visit does not land here.
    if (menu) menu->ReopenOnNextVisit(PlayCanvasShowing::replays);
    if (ShowReplayOnRaceScreen(std::move(recording))) return;
    Log::Error("ReplaysCanvasController: the race screen has no replay viewer");
    if (menu) menu->ReopenOnNextVisit(PlayCanvasShowing::selectMode);
}

RL_REGISTER_COMPONENT(ReplaysCanvasController)

}  // namespace rl
