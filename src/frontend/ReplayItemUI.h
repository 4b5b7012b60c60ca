#pragma once
// One entry of the REPLAYS list: what was raced and over which distance, the time, the bike
// and the date, and a BEST mark for a mission's (or online distance's) best run.
#include <functional>
#include <string>

#include "platform/core/Component.h"

namespace rl {

class GameObject;
class Text;
struct RaceRecording;

class ReplayItemUI : public Component {
    RL_COMPONENT(ReplayItemUI)
public:
    Text* TitleLabel = nullptr;
    Text* TimeLabel = nullptr;
    Text* DetailLabel = nullptr;
    GameObject* BestMark = nullptr;

    // `bikeName` is the catalogue's name of the recorded bike (empty when unknown).
    void SetUI(const RaceRecording& recording, const std::string& bikeName, bool isBest);
    void SetButtonEvent(std::function<void()> action);

    // "Wheelie training 2 - 402.3m", "Online race - 804.7m".
    static std::string TitleOf(const RaceRecording& recording);
    // The recording's date in this device's time zone, "2027-01-03 18:04".
    static std::string DateOf(const RaceRecording& recording);

    template <class V>
    void Fields(V& v) {
        v("TitleLabel", TitleLabel);
        v("TimeLabel", TimeLabel);
        v("DetailLabel", DetailLabel);
        v("BestMark", BestMark);
    }
};

}  // namespace rl
