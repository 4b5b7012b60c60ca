#pragma once
// What the online race needs from the race screen: its buttons, messages and the result
// panel. The race screen (GamePlayCanvasManager) implements it; tools and tests may put
// their own in its place (NetworkGameController::raceScreen).
#include <string>

#include "frontend/MessengerType.h"

namespace rl {

class NetworkRaceScreen {
public:
    virtual ~NetworkRaceScreen() = default;

    virtual void Close_All_GamePlayMessenger() = 0;
    // The riders are on the line: the master's fight button stays hidden, the opponent gets
    // its get-ready button.
    virtual void OnReadyToPlayCalled() = 0;
    // The master's fight button shows exactly when the opponent is ready; the opponent's
    // get-ready button exactly when it is not.
    virtual void UpdateReadyStatus(bool isReady) = 0;
    virtual void Open_GamePlay_BottomMessengerText(MessengerType messengerType, const std::string& messengerText) = 0;
    virtual void Close_GamePlay_BottomMessengerText() = 0;
    // Bottom message and fight button hidden.
    virtual void OnFightCalled() = 0;
    virtual void Open_GamePlay_FightLight() = 0;
    virtual void Open_GamePlay_WaitForOcDone() = 0;
    virtual void Set_GamePlay_WaitForOcDone_Time(float time) = 0;
    virtual void Open_GamePlay_TopMessenger(MessengerType messengerType, const std::string& messengerText) = 0;
    virtual void Open_GamePlay_DebaFailed() = 0;
    virtual void Close_GamePlay_WheelieCombo() = 0;
    // Both results are in: the online result panel opens (its RefreshUI settles the stake).
    virtual void OnNetworkPlayCaculatedRaceResult() = 0;
};

}  // namespace rl
