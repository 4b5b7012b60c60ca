#pragma once
// The game's message boxes over the menus: a busy label with a cancel button, a box with OK,
// a box with OK and Cancel, and a short banner at the top. Each opening plays the sound of
// its kind and replaces the actions an earlier opening put on the same buttons.
#include <functional>
#include <string>
#include <vector>

#include "frontend/MessengerType.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class Button;
class GameObject;
class Text;

class MessengerManager : public Component, public SceneInstance<MessengerManager> {
    RL_COMPONENT(MessengerManager)
public:
    using Action = std::function<void()>;

    GameObject* SingleLabelMessengerPannel = nullptr;
    Text* SingleLabelMessengerText = nullptr;
    Button* SingleLabelCancelButton = nullptr;
    GameObject* SingleOkMessengerPannel = nullptr;
    Text* SingleOkMessengerHeaderLabel = nullptr;
    Text* SingleOkMessengerText = nullptr;
    Button* SingleOKMessengerOKbutton = nullptr;
    GameObject* OkCancelMessengerPannel = nullptr;
    Text* OkCancelMessengerHeaderLabel = nullptr;
    Text* OkCancelMessengerText = nullptr;
    Button* OkCancelMessengerOkButton = nullptr;
    Button* OkCancelMessengerCancelButton = nullptr;
    GameObject* TopLiteMessengerPannel = nullptr;
    Text* TopLiteMessengerText = nullptr;

    void Open_SingleLabel_UImessenger(const std::string& mesengerText, Action action = {});
    void Close_SingleLabel_UImessenger();
    void Open_SingleOk_UImessenger(MessengerType messengerType, const std::string& headerText,
                                   const std::string& messengerText, Action action = {});
    void Close_SingleOk_UImessenger();
    void Open_OkCancel_UImessenger(MessengerType messengerType, const std::string& headerText,
                                   const std::string& messengerText, Action onOkAction = {}, Action onCancelAction = {});
    void Close_OkCancel_UImessenger();
    // Takes the top notice away before its time (what it said no longer fits the screen).
    void Close_TopLite_UImessenger();
    void Open_TopLite_UImessenger(MessengerType messengerType, const std::string& messengerText);
    void Disable_All_UImessenger();

    // A save that could not be written is told to the player once a run: whether it failed
    // before the menus were up or later.
    void Start() override;
    void OnDestroy() override;
    static constexpr const char* kSaveFailedHeader = "ERROR!";
    static std::string SaveFailedMessage(const std::string& reason);

    template <class V>
    void Fields(V& v) {
        v("SingleLabelMessengerPannel", SingleLabelMessengerPannel);
        v("SingleLabelMessengerText", SingleLabelMessengerText);
        v("SingleLabelCancelButton", SingleLabelCancelButton);
        v("SingleOkMessengerPannel", SingleOkMessengerPannel);
        v("SingleOkMessengerHeaderLabel", SingleOkMessengerHeaderLabel);
        v("SingleOkMessengerText", SingleOkMessengerText);
        v("SingleOKMessengerOKbutton", SingleOKMessengerOKbutton);
        v("OkCancelMessengerPannel", OkCancelMessengerPannel);
        v("OkCancelMessengerHeaderLabel", OkCancelMessengerHeaderLabel);
        v("OkCancelMessengerText", OkCancelMessengerText);
        v("OkCancelMessengerOkButton", OkCancelMessengerOkButton);
        v("OkCancelMessengerCancelButton", OkCancelMessengerCancelButton);
        v("TopLiteMessengerPannel", TopLiteMessengerPannel);
        v("TopLiteMessengerText", TopLiteMessengerText);
    }

private:
    // The listeners this manager put on a button, so the next opening removes exactly those
    // and leaves the scene's own (a click sound, say).
    struct Wiring {
        Button* button = nullptr;
        std::vector<Event<>::Id> ids;
    };
    void Rewire(Button* button, std::vector<Action> listeners);
    void TellSaveFailure();
    std::vector<Wiring> wirings_;
    bool saveFailureTold_ = false;
    Event<>::Id saveFailedListener_{};
    bool listening_ = false;
};

}  // namespace rl
