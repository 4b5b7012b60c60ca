/*
 * Gives each interface sound its own audio source and plays it on request. Awake copies the clip
 * names from the sound settings into the sources and may have the clips made ahead of time; after
 * that the play methods just start their source. The transition sound and the theme music go
 * through coroutines that wait first, and the theme is picked from the main state only once the
 * wait is over.
 */
#include "frontend/UI_FXsound.h"

#include <string>
#include <utility>
#include <vector>

#include "frontend/CanvasManager.h"
#include "frontend/MusicSoundSO.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioDevice.h"
#include "platform/json/FieldIO.h"

namespace rl {
namespace {

// An unassigned source makes its sound silent instead of failing, so callers need no check of
// their own.
void PlaySource(AudioSource* source) {
    if (source) source->Play();
}

}  // namespace

void UI_FXsound::Awake() {
    // Pairs each source with the settings field that names its clip, through pointers to members.
    // A new sound needs a row here, or its source keeps the clip the scene gave it.
    const std::pair<AudioSource*, std::string MusicSoundSO::*> table[] = {
        {TranssisionSlide_Source, &MusicSoundSO::TranssisionSlideClip},
        {Play_Source, &MusicSoundSO::PlayButtonClip},
        {CanvasButtonFX_Source, &MusicSoundSO::CanvasButtonButtonClip},
        {TabButtonFX_Source, &MusicSoundSO::TabButtonClip},
        {ItemButtonFX_Source, &MusicSoundSO::ItemButtonClip},
        {Select_Source, &MusicSoundSO::SelectButtonClip},
        {Equipment_Source, &MusicSoundSO::EquipmentButtonClip},
        {UnEquipment_Source, &MusicSoundSO::UnEquipmentButtonClip},
        {AddAbility_Source, &MusicSoundSO::AddAbilityClip},
        {RecoverAbility_Source, &MusicSoundSO::RecoverAbilityClip},
        {FullAbility_Source, &MusicSoundSO::FullAbilityClip},
        {OkMessengerButton_Source, &MusicSoundSO::OKmessengerButtonClip},
        {CancelMessengerButton_Source, &MusicSoundSO::CANCELmessengerButtonClip},
        {SingleLabel_Source, &MusicSoundSO::SingleLabelClip},
        {Popup_Source, &MusicSoundSO::PopupClip},
        {Congratulations_Source, &MusicSoundSO::CongratulationsClip},
        {Notification_Source, &MusicSoundSO::NotificationClip},
        {Question_Source, &MusicSoundSO::QuestionClip},
        {Error_Source, &MusicSoundSO::ErrorClip},
        {Warning_Source, &MusicSoundSO::WarningClip},
        {PlayStateTheme_Source, &MusicSoundSO::PlayStateThemeClip},
        {GarageStateTheme_Source, &MusicSoundSO::GarageStateThemeClip},
        {RacerCustomStateTheme_Source, &MusicSoundSO::RacerCustomThemeClip},
        {InRoomTheme_Source, &MusicSoundSO::InRoomThemeClip},
    };
    // One lookup: a missing asset is reported once, and the sources keep the clips the scene
    // gave them.
    const std::shared_ptr<MusicSoundSO> settings = MusicSoundSO::GetLocalFile();
    // Leaves before the prefetch as well, so without settings no clip is prepared ahead.
    if (!settings) return;
    std::vector<std::string> clips;
    for (const auto& [source, field] : table) {
        // Clips of unassigned sources are left out of the prefetch list, as nothing here could
        // play them.
        if (!source) continue;
        source->clip = (*settings).*field;
        clips.push_back(source->clip);
    }
    // Made in the background now, so that the first press or theme does not wait for it. A
    // frame-clocked (headless, screenshot) run makes a clip when it is first played instead:
    // those runs wait for nothing, and most of them never play a theme.
    const AudioDevice* device = AudioDevice::Current();
    // With no audio device at all, nothing is prefetched either.
    if (device && !device->frameClocked()) AudioClip::Prefetch(clips);
}

void UI_FXsound::PlayStartButtonSound() { PlaySource(Play_Source); }
void UI_FXsound::PlayCanvasButtonSound() { PlaySource(CanvasButtonFX_Source); }
void UI_FXsound::PlayTabButtonSound() { PlaySource(TabButtonFX_Source); }
void UI_FXsound::PlayItemButtonSound() { PlaySource(ItemButtonFX_Source); }
void UI_FXsound::PlaySelectButtonSound() { PlaySource(Select_Source); }
void UI_FXsound::PlayEquipmentButtonSound() { PlaySource(Equipment_Source); }
void UI_FXsound::PlayUnEquipmentButtonSound() { PlaySource(UnEquipment_Source); }
void UI_FXsound::PlayAddAbilityButtonSound() { PlaySource(AddAbility_Source); }
void UI_FXsound::PlayRecoverAbilityButtonSound() { PlaySource(RecoverAbility_Source); }
void UI_FXsound::PlayFullAbilityButtonSound() { PlaySource(FullAbility_Source); }
void UI_FXsound::Play_OKmessengerButton() { PlaySource(OkMessengerButton_Source); }
void UI_FXsound::Play_CANCELmessengerButton() { PlaySource(CancelMessengerButton_Source); }
void UI_FXsound::Play_SingleLabelSound() { PlaySource(SingleLabel_Source); }

void UI_FXsound::PlayPopupSound() { PlaySource(Popup_Source); }
void UI_FXsound::PlayCongratulationsSound() { PlaySource(Congratulations_Source); }
void UI_FXsound::PlayNotificationSound() { PlaySource(Notification_Source); }
void UI_FXsound::PlayQuestionSound() { PlaySource(Question_Source); }
void UI_FXsound::PlayErrorSound() { PlaySource(Error_Source); }
void UI_FXsound::PlayWarningSound() { PlaySource(Warning_Source); }

// Maps a message's type to its sound. There is no default case, so a value outside the list plays
// nothing.
void UI_FXsound::PlayMessengerTypeSound(MessengerType messengerType) {
    switch (messengerType) {
        case MessengerType::Popup: PlayPopupSound(); break;
        case MessengerType::Notification: PlayNotificationSound(); break;
        case MessengerType::Congratulations: PlayCongratulationsSound(); break;
        case MessengerType::Question: PlayQuestionSound(); break;
        case MessengerType::Error: PlayErrorSound(); break;
        case MessengerType::Warning: PlayWarningSound(); break;
    }
}

// Returns without waiting; the coroutine carries the delay.
void UI_FXsound::PlayTranssisionSlideSound(float delayTime) { StartRoutine(DelayedTransition(delayTime)); }

// The delay is taken by value, so it is copied into the coroutine and stays valid after the caller
// has returned.
Routine UI_FXsound::DelayedTransition(float delayTime) {
    co_await WaitForSeconds{delayTime};
    PlaySource(TranssisionSlide_Source);
}

// Stops the four themes only; button and message sounds are not touched.
void UI_FXsound::TurnOffThemeMusic() {
    for (AudioSource* s : {PlayStateTheme_Source, GarageStateTheme_Source, RacerCustomStateTheme_Source,
                           InRoomTheme_Source})
        if (s) s->Stop();
}

// Takes no theme as an argument, because the choice is made when the delay ends.
void UI_FXsound::TurnOnThemeMusic(float delayTime) { StartRoutine(DelayedTheme(delayTime)); }

Routine UI_FXsound::DelayedTheme(float delayTime) {
    co_await WaitForSeconds{delayTime};
    // Read after the wait, not before: if the player moves from the garage to the play menu during
    // the delay, the play menu's theme starts. Without a canvas manager the state counts as none
    // and nothing plays.
    const MainState state = CanvasManager::Instance ? CanvasManager::Instance->mainState : MainState::none;
    switch (state) {
        // Only starts a theme and does not stop another one that is playing; that is the job of
        // TurnOffThemeMusic.
        case MainState::PlayState: PlaySource(PlayStateTheme_Source); break;
        case MainState::InRoomState: PlaySource(InRoomTheme_Source); break;
        case MainState::GarageState: PlaySource(GarageStateTheme_Source); break;
        case MainState::RacerCustomState: PlaySource(RacerCustomStateTheme_Source); break;
        // These states have no theme here, so a request that ends in one of them stays silent.
        case MainState::none:
        case MainState::GamePlayState: break;
    }
}

RL_REGISTER_COMPONENT(UI_FXsound)

}  // namespace rl
