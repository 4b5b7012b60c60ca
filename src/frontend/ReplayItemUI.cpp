/*
 * Turns one race recording into the texts of a replay list entry: a title, the race time and a
 * detail line with bike, date and, for wheelie training, points. Labels the entry lacks are
 * skipped.
 */
#include "frontend/ReplayItemUI.h"

#include <ctime>

#include "platform/core/GameObject.h"
#include "platform/core/NumberText.h"
#include "platform/json/FieldIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "race/replay/RaceRecording.h"

namespace rl {

std::string ReplayItemUI::TitleOf(const RaceRecording& recording) {
    const RecordingHeader& h = recording.header;
    std::string title;
    switch (h.kind) {
        case RecordedRaceKind::BattleRace: title = "Battle race"; break;
        case RecordedRaceKind::WheelieTraining: title = "Wheelie training"; break;
        case RecordedRaceKind::Online: title = "Online race"; break;
    }
    // Mission indexes count from 0, so 2 gives "Battle race 3". A negative index adds no number,
    // and neither does an online race.
    if (h.kind != RecordedRaceKind::Online && h.missionIndex >= 0) title += " " + std::to_string(h.missionIndex + 1);
    return title + " - " + FormatFixed(h.distanceMeters, 1) + "m";
}

std::string ReplayItemUI::DateOf(const RaceRecording& recording) {
    const std::time_t when = std::time_t(recording.header.dateUnixSeconds);
    std::tm local{};
    // A time that cannot be converted gives an empty date.
    if (!localtime_r(&when, &local)) return {};
    char text[32];
    // strftime returns 0 when the text does not fit, and the buffer must not be read then. A
    // four-digit year needs 16 characters of the 32.
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) ? text : std::string();
}

void ReplayItemUI::SetUI(const RaceRecording& recording, const std::string& bikeName, bool isBest) {
    if (TitleLabel) TitleLabel->text = TitleOf(recording);
    if (TimeLabel) TimeLabel->text = FormatFixed(recording.result.time, 2) + " s";
    if (DetailLabel) {
        // An unnamed bike is numbered from 1, so bike 0 reads "Bike 1".
        std::string detail = bikeName.empty() ? "Bike " + std::to_string(recording.header.bike + 1) : bikeName;
        detail += "  -  " + DateOf(recording);
        if (recording.header.kind == RecordedRaceKind::WheelieTraining)
            detail += "  -  " + FormatFixed(recording.result.points, 0) + " pts";
        DetailLabel->text = detail;
    }
    if (BestMark) BestMark->SetActive(isBest);
}

void ReplayItemUI::SetButtonEvent(std::function<void()> action) {
    // The button sits on the entry's own object. Listeners add up, so a second call would make one
    // press run both actions.
    if (Button* button = GetComponent<Button>(); button && action) button->onClick.AddListener(std::move(action));
}

RL_REGISTER_COMPONENT(ReplayItemUI)

}  // namespace rl
