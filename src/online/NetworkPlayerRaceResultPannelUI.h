#pragma once
// One rider's card on the online result panel: name, nation and flag, and time, speed and
// wheelie points, or the time-up panel for a rider who did not finish; the frame coloured by
// win or loss. One card is set up for the master, one for the opponent.
//
// Names come from the other player: they are shown as typed, never read as markup.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Types.h"

namespace rl {

class GameObject;
class Text;
class UiImage;

class NetworkPlayerRaceResultPannelUI : public Component {
    RL_COMPONENT(NetworkPlayerRaceResultPannelUI)
public:
    bool isMaster = false;  // this card shows the room's master
    Vec4 WinBodderColor{0.2f, 0.85f, 0.3f, 1.f};
    Vec4 LoseBoderColor{0.85f, 0.2f, 0.2f, 1.f};
    Vec4 DrawBorderColor{0.95f, 0.7f, 0.2f, 1.f};  // equal times: neither won
    UiImage* frameImage = nullptr;  // the card's frame, coloured by the result
    Text* playerNameLabel = nullptr;
    Text* nationLabel = nullptr;
    UiImage* nationIcon = nullptr;
    GameObject* timeField = nullptr;
    Text* timeValueLabel = nullptr;
    GameObject* speedField = nullptr;
    Text* speedValueLabel = nullptr;
    GameObject* wheeliePointField = nullptr;
    Text* wheeliePointValueLabel = nullptr;
    GameObject* timeUpPannel = nullptr;
    Text* timeUpLabel = nullptr;  // why there are no values: out of time, left, or no race
    Text* betRewardValueLabel = nullptr;

    struct Shown {
        std::string name, nation, flag, time, speed, wheeliePoint;
        std::string timeUpText;  // the time-up panel's words
        bool timeUp = true;
        bool win = false;
        bool draw = false;
    };
    const Shown& shown() const { return shown_; }

    // Shown again every time the card appears.
    void OnEnable() override;
    void RefreshUI();

    template <class V>
    void Fields(V& v) {
        v("isMaster", isMaster);
        v("WinBodderColor", WinBodderColor);
        v("LoseBoderColor", LoseBoderColor);
        v("DrawBorderColor", DrawBorderColor);
        v("frameImage", frameImage);
        v("playerNameLabel", playerNameLabel);
        v("nationLabel", nationLabel);
        v("nationIcon", nationIcon);
        v("timeField", timeField);
        v("timeValueLabel", timeValueLabel);
        v("speedField", speedField);
        v("speedValueLabel", speedValueLabel);
        v("wheeliePointField", wheeliePointField);
        v("wheeliePointValueLabel", wheeliePointValueLabel);
        v("timeUpPannel", timeUpPannel);
        v("timeUpLabel", timeUpLabel);
        v("betRewardValueLabel", betRewardValueLabel);
    }

private:
    Shown shown_;
};

}  // namespace rl
