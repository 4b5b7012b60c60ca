#pragma once
// The single player of the interface sounds and menu themes: one audio source per sound, each
// given its clip from the music and sound settings when the component is created. Button
// sounds are one-shots on their own sources (playing again restarts them); each menu state
// has a looping theme, stopped on every state change and started by the entered state after a
// delay, for the state current when the delay ends.
#include "frontend/MainState.h"
#include "frontend/MessengerType.h"
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace rl {

class AudioSource;

class UI_FXsound : public Component, public SceneInstance<UI_FXsound> {
    RL_COMPONENT(UI_FXsound)
public:
    AudioSource* TranssisionSlide_Source = nullptr;
    AudioSource* Play_Source = nullptr;
    AudioSource* CanvasButtonFX_Source = nullptr;
    AudioSource* TabButtonFX_Source = nullptr;
    AudioSource* ItemButtonFX_Source = nullptr;
    AudioSource* Select_Source = nullptr;
    AudioSource* Equipment_Source = nullptr;
    AudioSource* UnEquipment_Source = nullptr;
    AudioSource* AddAbility_Source = nullptr;
    AudioSource* RecoverAbility_Source = nullptr;
    AudioSource* FullAbility_Source = nullptr;
    AudioSource* OkMessengerButton_Source = nullptr;
    AudioSource* CancelMessengerButton_Source = nullptr;
    AudioSource* SingleLabel_Source = nullptr;
    AudioSource* Popup_Source = nullptr;
    AudioSource* Congratulations_Source = nullptr;
    AudioSource* Notification_Source = nullptr;
    AudioSource* Question_Source = nullptr;
    AudioSource* Error_Source = nullptr;
    AudioSource* Warning_Source = nullptr;
    AudioSource* PlayStateTheme_Source = nullptr;
    AudioSource* GarageStateTheme_Source = nullptr;
    AudioSource* RacerCustomStateTheme_Source = nullptr;
    AudioSource* InRoomTheme_Source = nullptr;

    void Awake() override;

    void PlayStartButtonSound();
    void PlayCanvasButtonSound();
    void PlayTabButtonSound();
    void PlayItemButtonSound();
    void PlaySelectButtonSound();
    void PlayEquipmentButtonSound();
    void PlayUnEquipmentButtonSound();
    void PlayAddAbilityButtonSound();
    void PlayRecoverAbilityButtonSound();
    void PlayFullAbilityButtonSound();
    void Play_OKmessengerButton();
    void Play_CANCELmessengerButton();
    void Play_SingleLabelSound();

    // The sound of a message kind; a value outside the six kinds plays nothing.
    void PlayMessengerTypeSound(MessengerType messengerType);
    // The transition whoosh after delayTime seconds.
    void PlayTranssisionSlideSound(float delayTime);
    void TurnOffThemeMusic();
    // After delayTime seconds, the theme of the main state current then (none in `none` and
    // GamePlayState). Other themes are left alone: the state change already stopped them.
    void TurnOnThemeMusic(float delayTime);

    template <class V>
    void Fields(V& v) {
        v("TranssisionSlide_Source", TranssisionSlide_Source);
        v("Play_Source", Play_Source);
        v("CanvasButtonFX_Source", CanvasButtonFX_Source);
        v("TabButtonFX_Source", TabButtonFX_Source);
        v("ItemButtonFX_Source", ItemButtonFX_Source);
        v("Select_Source", Select_Source);
        v("Equipment_Source", Equipment_Source);
        v("UnEquipment_Source", UnEquipment_Source);
        v("AddAbility_Source", AddAbility_Source);
        v("RecoverAbility_Source", RecoverAbility_Source);
        v("FullAbility_Source", FullAbility_Source);
        v("OkMessengerButton_Source", OkMessengerButton_Source);
        v("CancelMessengerButton_Source", CancelMessengerButton_Source);
        v("SingleLabel_Source", SingleLabel_Source);
        v("Popup_Source", Popup_Source);
        v("Congratulations_Source", Congratulations_Source);
        v("Notification_Source", Notification_Source);
        v("Question_Source", Question_Source);
        v("Error_Source", Error_Source);
        v("Warning_Source", Warning_Source);
        v("PlayStateTheme_Source", PlayStateTheme_Source);
        v("GarageStateTheme_Source", GarageStateTheme_Source);
        v("RacerCustomStateTheme_Source", RacerCustomStateTheme_Source);
        v("InRoomTheme_Source", InRoomTheme_Source);
    }

private:
    void PlayPopupSound();
    void PlayCongratulationsSound();
    void PlayNotificationSound();
    void PlayQuestionSound();
    void PlayErrorSound();
    void PlayWarningSound();
    Routine DelayedTransition(float delayTime);
    Routine DelayedTheme(float delayTime);
};

}  // namespace rl
